/*
 * Reads a workbook's sheet by searching its XML for literal tags rather than parsing it.
 * ReadWorkbookCells unzips the file, lists the shared texts in file order, then scans the sheet
 * and looks text cells up by index in that list. Both scans advance a position that Between moves
 * past each match and sets to npos when nothing more is found. TextGrid builds the same kind of
 * map from literals, so expected and read cells compare directly.
 */
#include "tests/support/Workbookcells.h"

#include "tests/support/TempDir.h"
#include "tests/support/Zipreader.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace testsupport {
namespace {

// One pass from left to right, and a decoded character is not looked at again: "&amp;lt;" gives
// "&lt;", not "<". An unknown entity is copied as it stands.
std::string Decoded(const std::string& text) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                out += c;
                i += std::char_traits<char>::length(entity);
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// The text between the first open (from pos) and the close after it; npos in
// pos when there is none.
std::string Between(const std::string& xml, const std::string& open, const std::string& close,
                    std::size_t& pos) {
    const std::size_t start = xml.find(open, pos);
    if (start == std::string::npos) return pos = std::string::npos, std::string();
    const std::size_t end = xml.find(close, start + open.size());
    if (end == std::string::npos) return pos = std::string::npos, std::string();
    // For "<v>12</v>" from 0, start is 0 and end is 5, so pos becomes 9 and two characters from 3
    // are returned. An empty result can be a real match, so callers test pos instead.
    pos = end + close.size();
    return xml.substr(start + open.size(), end - start - open.size());
}

// The texts of <t ...>...</t> pieces in one <si>.
std::string JoinedTexts(const std::string& si) {
    std::string text;
    std::size_t pos = 0;
    while (true) {
        const std::size_t start = si.find("<t", pos);
        if (start == std::string::npos) break;
        const std::size_t open = si.find('>', start);
        if (open == std::string::npos) break;
        if (si[open - 1] == '/') { // <t/>
            pos = open + 1;
            continue;
        }
        const std::size_t end = si.find("</t>", open);
        if (end == std::string::npos) break;
        text += si.substr(open + 1, end - open - 1);
        pos = end + 4;
    }
    // Decoding waits until the pieces are joined, so markup is searched for while "<" in a text is
    // still escaped.
    return Decoded(text);
}

std::string Attribute(const std::string& tag, const std::string& name) {
    // The leading space keeps "r" from matching the tail of a longer attribute name. A missing
    // attribute gives an empty string.
    const std::string key = " " + name + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const std::size_t pos = at + key.size();
    return tag.substr(pos, tag.find('"', pos) - pos);
}

} // namespace

bool ReadWorkbookCells(const std::string& path, WorkbookCells& cells) {
    cells.clear();
    std::map<std::string, std::string> entries;
    if (!ReadZipEntries(ReadWholeFile(path), entries)) return false;
    const auto sheet = entries.find("xl/worksheets/sheet1.xml");
    if (sheet == entries.end()) return false;
    std::vector<std::string> shared;
    // A workbook without shared texts is accepted; a cell that then refers to one fails the index
    // check below.
    if (const auto strings = entries.find("xl/sharedStrings.xml"); strings != entries.end()) {
        for (std::size_t pos = 0;;) {
            const std::string si = Between(strings->second, "<si>", "</si>", pos);
            if (pos == std::string::npos) break;
            // A text that is empty still takes its place, or later indexes would shift.
            shared.push_back(JoinedTexts(si));
        }
    }
    const std::string& xml = sheet->second;
    for (std::size_t pos = 0;;) {
        const std::size_t start = xml.find("<c ", pos);
        if (start == std::string::npos) break;
        const std::size_t tagEnd = xml.find('>', start);
        if (tagEnd == std::string::npos) return false;
        const std::string tag = xml.substr(start, tagEnd - start);
        pos = tagEnd + 1;
        // The tag was cut before its ">", so a self-closing cell ends in "/".
        if (tag.back() == '/') continue; // a cell with a format only
        std::size_t inner = pos;
        const std::string value = Between(xml, "<v>", "</v>", inner);
        if (inner == std::string::npos) return false;
        pos = inner;
        WorkbookCell cell;
        if (Attribute(tag, "t") == "s") {
            const std::size_t index = std::strtoul(value.c_str(), nullptr, 10);
            if (index >= shared.size()) return false;
            cell.text = shared[index];
        } else {
            cell.text = value;
            cell.number = true;
        }
        cells[Attribute(tag, "r")] = cell;
    }
    return true;
}

WorkbookCells TextGrid(std::initializer_list<std::initializer_list<const char*>> rows) {
    WorkbookCells cells;
    int row = 1;
    for (const auto& texts : rows) {
        char column = 'A';
        for (const char* text : texts) {
            // An empty text still advances the column: {"a", "", "b"} in the first row fills A1
            // and C1.
            if (*text) {
                std::string name(1, column);
                name += std::to_string(row);
                cells[name] = TextCell(text);
            }
            ++column;
        }
        ++row;
    }
    return cells;
}

WorkbookCells WorkbookCellsOf(const std::string& path) {
    WorkbookCells cells;
    // EXPECT_TRUE does not stop the test, so the caller still receives whatever cells were read
    // before the failure.
    EXPECT_TRUE(ReadWorkbookCells(path, cells)) << path;
    return cells;
}

} // namespace testsupport
