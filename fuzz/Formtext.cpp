// The form text of component definitions, imported from a file as the
// definition directives import it, then written out as XML and read back.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "fuzz/Fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quilbase::clsString path(
        fuzzing::WriteTemp("input.dfm", {reinterpret_cast<const char*>(data), size}));
    quilbase::clsXML document;
    document.ImportFormText(path);
    quilbase::clsXML again;
    again.Parse(document.ToXmlText());
    return 0;
}
