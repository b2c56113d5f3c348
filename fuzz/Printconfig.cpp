// A printer configuration (its styles included) as the print engine reads
// it: the XML text parsed, the first Module's configuration loaded into a
// grid under its own name, a row of cells written in each style it made,
// and the first pages drawn to an image; option bit 0 also prints every page
// to a PDF file. The engine must draw or refuse whatever the text held. The
// Qt application (offscreen) is made once for the process: fonts need it.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsxml.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Offscreen.h"
#include "platform/pdf/Wppdf.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Forms.h"
#include "print/Quilgrid.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace {

bool MakeApplication() {
    fuzzing::MakeOffscreenApplication();
    quilbase::PrintSettings print = quilbase::GetPrintSettings();
    print.pdfResolution = 72;
    quilbase::SetPrintSettings(print);
    return true;
}

constexpr int kMaxStyledRows = 12;
constexpr int kMaxDrawnPages = 2;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool made = MakeApplication();
    (void)made;
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    quilbase::clsXML document;
    if (document.Parse(quilbase::clsString(input.Rest())) <= 0) return 0;
    const quilbase::clsXML* module = document.FindPath("Module");
    if (!module) return 0;

    TQuilGrid grid(nullptr);
    if (!grid.LoadConfiguration(&document, module->Attribute("Name"))) return 0;
    grid.SetColumnsWidthDmm(3, 400);
    const int styled = std::min(grid.GetStylesCount(), kMaxStyledRows);
    for (int row = 0; row < std::max(styled, 1); ++row) {
        grid.AddRow("Acqua;12,50;#PAGE#", ';');
        for (int column = 0; column < 3 && row < styled; ++column)
            grid.SetCell(row, column, column == 1 ? "1.234,56" : "Consumo", row);
    }

    QImage image(210, 297, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.SetDevice(&image, 25);
    for (int page = 0; page < kMaxDrawnPages; ++page)
        if (!grid.DrawPage(&canvas, page, image.width(), image.height())) break;
    canvas.Release();

    if (options & 1) {
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(AnsiString((fuzzing::TempFolder() + "/page.pdf").c_str()));
        try {
            grid.PrintAll(&pdf, 0, {}, nullptr, nullptr);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
