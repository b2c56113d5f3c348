// The module text of a print template turned into XML text, which the print
// engine then reads as a document.
#include "QuilBase/Moduletext.h"

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "fuzz/Fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quilbase::clsString text(std::string_view(reinterpret_cast<const char*>(data), size));
    quilbase::ModuleTextToXml(text);
    quilbase::clsXML document;
    document.Parse(text);
    return 0;
}
