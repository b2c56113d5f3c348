// XML text read into a node tree, then written out and read back: a tree the
// reader built must survive its own writer.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "fuzz/Fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quilbase::clsString text(std::string_view(reinterpret_cast<const char*>(data), size));
    // No folders: the definition directives read no files.
    quilbase::clsXML document;
    if (document.Parse(text) < 0) return 0;
    for (const bool compact : {false, true}) {
        quilbase::clsXML again;
        again.Parse(document.ToXmlText(quilbase::clsString(), compact));
    }
    quilbase::clsXML json;
    json.ParseJson(document.ToJsonText());
    return 0;
}
