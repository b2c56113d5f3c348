// A draw script (DrawScript, Utilitiesgrafiche's pages of lines: fonts, pens,
// text boxes, lines, boxes, pictures, page ends) drawn page after page onto a
// bitmap's canvas, as the print engine draws one. A picture line's file is
// looked for in the process's temporary folder, where a BMP and a JPEG lie
// ("foto.bmp", "foto.jpg"): the harness puts the folder in front of the name
// (a "/" in it read as "_"), so no file elsewhere is read. One that does not
// load raises the layer's error, caught as the caller catches it. The Qt
// application (offscreen) is made once for the process: fonts need it.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Offscreen.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Jpeg.h"
#include "utilities/gui/Drawscript.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The pages drawn of one input at most.
constexpr int kMaxPages = 8;

bool MakeApplication() {
    fuzzing::MakeOffscreenApplication();
    const std::string folder = fuzzing::TempFolder() + "/";
    TBitmap picture;
    picture.SetSize(8, 6);
    picture.Canvas()->Rectangle(1, 1, 6, 5);
    picture.SaveToFile((folder + "foto.bmp").c_str());
    TJPEGImage jpeg;
    jpeg.Assign(&picture);
    jpeg.SaveToFile((folder + "foto.jpg").c_str());
    return true;
}

// The script's lines, a picture line's file name inside the temporary
// folder.
quilbase::clsCStrings Lines(std::string_view text) {
    quilbase::clsCStrings lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string line(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.size() > 1 && (line[0] == 'I' || line[0] == 'i') && line[1] == ',') {
            // The name is what follows the fifth comma.
            std::size_t at = 0;
            for (int comma = 0; comma < 5 && at != std::string::npos; ++comma)
                at = line.find(',', at + (comma > 0 ? 1 : 0));
            if (at != std::string::npos) {
                std::string name = line.substr(at + 1);
                std::replace(name.begin(), name.end(), '/', '_');
                if (!name.empty())
                    line = line.substr(0, at + 1) + fuzzing::TempFolder() + "/" + name;
            }
        }
        lines.AddValue(quilbase::clsString(std::string_view(line)), 1);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = MakeApplication();
    if (!made) return 0;
    const quilbase::clsCStrings lines =
        Lines(std::string_view(reinterpret_cast<const char*>(data), size));
    TBitmap page;
    page.SetSize(210, 297);
    TJPEGImage jpeg;
    int next = 0;
    for (int drawn = 0; drawn < kMaxPages && next >= 0; ++drawn) {
        try {
            next = DrawScript(page.Canvas(), lines, next, &jpeg);
        } catch (const std::exception&) {
            break;
        }
    }
    return 0;
}
