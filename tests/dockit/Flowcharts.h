// Flowcharts: flowchart text as plain lines for the flowchart tests, and the
// nested-group texts that the loading limits are tested with.
#pragma once

#include "dockit/Clsgraf.h"

#include <string>
#include <vector>

namespace flowtest {

using Lines = std::vector<std::string>;

inline quilgrafica::clsConfig ToConfig(const Lines& lines) {
    quilgrafica::clsConfig config;
    for (const std::string& line : lines)
        config.AddValue(quilbase::clsString(line.c_str()), 1);
    return config;
}

inline Lines ToLines(const quilgrafica::clsConfig& config) {
    Lines lines;
    for (int i = 0; i < config.Count(); ++i)
        lines.push_back(config.ValueAt(i).c_str());
    return lines;
}

inline Lines Saved(const quilgrafica::clsGraf& graf) {
    quilgrafica::clsConfig config;
    graf.Save(config);
    return ToLines(config);
}

// A graph text holding `depth` groups, each inside the one before, the
// innermost holding one rectangle.
inline Lines NestedGroups(int depth) {
    Lines lines;
    for (int level = 0; level < depth; ++level) {
        lines.insert(lines.end(), {"{", "clsGraf=", "Title=", "clsBox.Type=clsBoxGroup", "{", "{",
                                   "Name=G" + std::to_string(level + 1), "Graf="});
    }
    lines.insert(lines.end(), {"{", "clsGraf=", "Title=", "clsBox.Type=clsBoxRectangle", "{",
                               "Name=leaf", "}", "}"});
    for (int level = 0; level < depth; ++level)
        lines.insert(lines.end(), {"}", "}", "}"});
    return lines;
}

} // namespace flowtest
