// Flowchart text: the lines of a graph read into a graph; a text that loads
// is saved, loaded again and must save the same lines, and its boxes answer
// hit tests. A text refused for its nesting raises the loader's error.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "dockit/Clsgraf.h"
#include "fuzz/Fuzzing.h"
#include "platform/vcl/core/Sysutils.h"

#include <cstdlib>

namespace {

quilgrafica::clsConfig LinesOf(const quilbase::clsString& text) {
    quilbase::clsCStrings cut(text);
    quilgrafica::clsConfig lines;
    for (int i = 0; i < cut.Count(); ++i)
        lines.AddValue(cut.ValueAt(i), 1);
    return lines;
}

bool SameLines(const quilgrafica::clsConfig& a, const quilgrafica::clsConfig& b) {
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!(a.ValueAt(i) == b.ValueAt(i))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilgrafica::RegisterBoxKinds();
    const quilbase::clsString text(std::string_view(reinterpret_cast<const char*>(data), size));
    quilgrafica::clsGraf graf(nullptr);
    try {
        graf.Load(LinesOf(text));
    } catch (const Exception&) {
        if (graf.GetBoxCount() != 0) std::abort(); // a refused text changes nothing
        return 0;
    }
    for (int i = 0; i < graf.GetBoxCount(); ++i) {
        const TRect& f = graf.GetBox(i)->Frame;
        graf.FindBoxAt(f.Left, f.Top);
    }
    quilgrafica::clsConfig saved;
    graf.Save(saved);
    quilgrafica::clsGraf again(nullptr);
    again.Load(saved);
    quilgrafica::clsConfig resaved;
    again.Save(resaved);
    if (!SameLines(saved, resaved)) std::abort();
    return 0;
}
