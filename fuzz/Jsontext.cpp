// JSON text read into a node tree, then written as JSON and as XML and read
// back.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "fuzz/Fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quilbase::clsString text(std::string_view(reinterpret_cast<const char*>(data), size));
    quilbase::clsXML document;
    if (!document.ParseJson(text)) return 0;
    for (const bool compact : {false, true}) {
        quilbase::clsXML again;
        again.ParseJson(document.ToJsonText(quilbase::clsString(), compact));
    }
    quilbase::clsXML xml;
    xml.Parse(document.ToXmlText());
    return 0;
}
