// Flowchart text loading: a graph of 5,000 boxes, each linked to the next,
// read back from its key=value lines, beside a yardstick that parses the same
// lines into a hash map and resolves the links through it. Links are
// resolved by a linear lookup of names in the graph, so that is the cost to
// watch as graphs grow; the ratio counter is ours / yardstick. And 8,000
// boxes in groups nested 256 deep beside the same boxes one level deep.
#include "bench/Timing.h"
#include "dockit/Clsgraf.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kBoxes = 5000;
constexpr int kNestedBoxes = 8000;

const quilgrafica::clsConfig& ChainText() {
    static const quilgrafica::clsConfig text = [] {
        quilgrafica::RegisterBoxKinds();
        quilgrafica::clsGraf graf(nullptr);
        quilgrafica::clsBox* previous = nullptr;
        for (int i = 0; i < kBoxes; ++i) {
            quilgrafica::clsBox* box = quilgrafica::CreateBoxOfKind(&graf, "clsBoxRectangle");
            box->Name = quilbase::clsString("box") + i;
            box->Frame = TRect(i, i, i + 50, i + 30);
            graf.AddBox(box);
            if (previous) previous->Connect(box);
            previous = box;
        }
        quilgrafica::clsConfig lines;
        graf.Save(lines);
        return lines;
    }();
    return text;
}

// The yardstick: every key=value line into a map per box, names into one
// hash map, links resolved through it.
int ParseIntoHashMaps(const quilgrafica::clsConfig& lines) {
    std::vector<std::unordered_map<std::string, std::string>> boxes;
    std::unordered_map<std::string, int> byName;
    std::vector<std::pair<int, std::string>> links;
    for (int i = 0; i < lines.Count(); ++i) {
        const quilbase::clsString* line = lines.Get(i);
        std::string_view text = line->View();
        size_t at = text.find('=');
        std::string key(text.substr(0, at));
        std::string value(at == std::string_view::npos ? std::string_view() : text.substr(at + 1));
        if (key == "clsBox.Type") {
            boxes.emplace_back();
        } else if (!boxes.empty()) {
            if (key == "Link")
                links.emplace_back(static_cast<int>(boxes.size()) - 1, value);
            else if (key == "Name")
                byName.emplace(value, static_cast<int>(boxes.size()) - 1);
            boxes.back()[key] = value;
        }
    }
    int resolved = 0;
    for (const auto& [from, name] : links)
        if (byName.count(name)) ++resolved;
    return resolved;
}

void BM_FlowchartLoadChain(benchmark::State& state) {
    const quilgrafica::clsConfig& text = ChainText();
    quilgrafica::clsGraf graf(nullptr);
    double oursNs = 0, yardstickNs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        graf.Load(text);
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ParseIntoHashMaps(text));
        const auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        yardstickNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    if (graf.GetBoxCount() != kBoxes || graf.GetBox(0)->Links.Count() != 1)
        state.SkipWithError("the chain did not load");
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "load_ns", oursNs,
                                  "hashmap_ns", yardstickNs);
}
BENCHMARK(BM_FlowchartLoadChain)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rectangles in groups nested `depth` deep, shared out over the
// levels; depth 1 puts them all in one group.
quilgrafica::clsConfig NestedText(int depth) {
    quilgrafica::RegisterBoxKinds();
    quilgrafica::clsGraf top(nullptr);
    quilgrafica::clsGraf* level = &top;
    int placed = 0;
    for (int d = 0; d < depth; ++d) {
        auto* group = static_cast<quilgrafica::clsBoxGroup*>(
            quilgrafica::CreateBoxOfKind(level, "clsBoxGroup"));
        group->Name = quilbase::clsString("group") + d;
        level->AddBox(group);
        level = group->Graf;
        for (const int share = placed + (kNestedBoxes - placed) / (depth - d); placed < share;
             ++placed) {
            quilgrafica::clsBox* box = quilgrafica::CreateBoxOfKind(level, "clsBoxRectangle");
            box->Name = quilbase::clsString("box") + placed;
            box->Frame = TRect(placed, placed, placed + 50, placed + 30);
            level->AddBox(box);
        }
    }
    quilgrafica::clsConfig lines;
    top.Save(lines);
    return lines;
}

// Groups nested as deep as a text may hold them beside the same boxes one
// level deep: finding each block's end by walking it made the load grow
// with depth x lines; the ratio counter is deep / flat, near 1 when the
// load is linear in the text.
void BM_FlowchartLoadDeepNesting(benchmark::State& state) {
    static const quilgrafica::clsConfig deep = NestedText(quilgrafica::clsBoxGroup::kMaxNesting);
    static const quilgrafica::clsConfig flat = NestedText(1);
    quilgrafica::clsGraf graf(nullptr);
    double deepNs = 0, flatNs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        graf.Load(deep);
        const auto t1 = Clock::now();
        graf.Load(flat);
        const auto t2 = Clock::now();
        deepNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        flatNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    graf.Load(deep);
    int depth = 0;
    for (const quilgrafica::clsGraf* level = &graf; level; ++depth) {
        const quilgrafica::clsGraf* inner = nullptr;
        for (int i = 0; i < level->GetBoxCount() && !inner; ++i)
            if (const auto* group = dynamic_cast<const quilgrafica::clsBoxGroup*>(level->GetBox(i)))
                inner = group->Graf;
        level = inner;
    }
    if (depth != quilgrafica::clsBoxGroup::kMaxNesting + 1)
        state.SkipWithError("the nested groups did not load");
    benchsupport::SetPairCounters(state, static_cast<double>(state.iterations()), "deep_ns", deepNs,
                                  "flat_ns", flatNs);
}
BENCHMARK(BM_FlowchartLoadDeepNesting)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
