#include "platform/pdf/Wppdf.h"

#include "QuilBase/Basesettings.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

} // namespace

// A4 at 600 dpi is 4961 x 7016 pixels: the page is the sheet, no margins,
// and the canvas draws at the component's resolution from BeginDoc on.
TEST(Wppdf, PagesOfTheGivenSizeAtTheResolution) {
    TempDir dir;
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(AnsiString(dir.File("a.pdf").c_str()));
    EXPECT_EQ(pdf.Resolution(), 600);
    pdf.BeginDoc();
    EXPECT_TRUE(pdf.Printing());
    EXPECT_EQ(GetDeviceCaps(pdf.Canvas()->Handle(), LOGPIXELSX), 600);
    pdf.StartPage(4961, 7016, 600, 600, 0);
    pdf.Canvas()->TextOut(100, 100, "primo foglio");
    pdf.EndPage();
    pdf.StartPage(7016, 4961, 600, 600, 0);
    RECT clip{};
    GetClipBox(pdf.Canvas()->Handle(), &clip);
    // Qt keeps page sizes in points: a pixel either way.
    EXPECT_NEAR(clip.Right - clip.Left, 7016, 1);
    pdf.Canvas()->TextOut(100, 100, "secondo foglio");
    pdf.EndPage();
    pdf.EndDoc();
    EXPECT_FALSE(pdf.Printing());
    const std::string file = dir.File("a.pdf");
    EXPECT_EQ(testsupport::PdfPageCount(file), 2);
    EXPECT_EQ(testsupport::PdfPageSize(file), std::make_pair(595, 842));
    const std::string text = testsupport::PdfText(file);
    EXPECT_NE(text.find("primo foglio"), std::string::npos);
    EXPECT_NE(text.find("secondo foglio"), std::string::npos);
}

TEST(Wppdf, ResolutionComesFromTheSetting) {
    const quilbase::PrintSettings saved = quilbase::GetPrintSettings();
    quilbase::SetPrintSettings({300});
    TWPPDFPrinter pdf(nullptr);
    EXPECT_EQ(pdf.Resolution(), 300);
    quilbase::SetPrintSettings(saved);
}

// A file that cannot be created raises at once and leaves nothing open.
TEST(Wppdf, BeginDocRaisesWhenTheFileCannotBeCreated) {
    TempDir dir;
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(AnsiString(dir.File("missing/a.pdf").c_str()));
    EXPECT_THROW(pdf.BeginDoc(), EPrinter);
    EXPECT_FALSE(pdf.Printing());
    pdf.SetFileName("");
    EXPECT_THROW(pdf.BeginDoc(), EPrinter);
    // The component works afterwards.
    pdf.SetFileName(AnsiString(dir.File("b.pdf").c_str()));
    pdf.BeginDoc();
    pdf.StartPage(100, 100, 600, 600, 0);
    pdf.EndDoc();
    EXPECT_EQ(testsupport::PdfPageCount(dir.File("b.pdf")), 1);
}

// Abort, and a component freed while printing, leave no file behind.
TEST(Wppdf, AbortDeletesTheFile) {
    TempDir dir;
    {
        TWPPDFPrinter pdf(nullptr);
        pdf.SetFileName(AnsiString(dir.File("a.pdf").c_str()));
        pdf.BeginDoc();
        pdf.StartPage(4961, 7016, 600, 600, 0);
        pdf.Canvas()->TextOut(10, 10, "x");
        pdf.Abort();
        EXPECT_FALSE(pdf.Printing());
        EXPECT_FALSE(Exists(dir.File("a.pdf")));
        pdf.SetFileName(AnsiString(dir.File("b.pdf").c_str()));
        pdf.BeginDoc();
        pdf.StartPage(4961, 7016, 600, 600, 0);
    }
    EXPECT_FALSE(Exists(dir.File("b.pdf")));
}
