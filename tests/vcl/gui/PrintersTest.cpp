#include "platform/vcl/gui/Printers.h"

#include "tests/support/Fileprinter.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using testsupport::FilePrinter;
using testsupport::TempDir;

TEST(Printers, NoPrinterRaisesAndStaysIdle) {
    std::unique_ptr<TPrinter> none = testsupport::NoPrinter();
    EXPECT_FALSE(none->HasPrinter());
    try {
        none->BeginDoc();
        ADD_FAILURE() << "BeginDoc without a printer";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "Nessuna stampante disponibile.");
    }
    EXPECT_FALSE(none->Printing());
}

// A 10 mm border that the device cannot print on: the canvas starts at the
// printable area's corner, its clip box is that area and the device caps
// tell where it lies on the paper.
TEST(Printers, CanvasIsThePrintableAreaAtThePrinterResolution) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 300, QPageSize::A4, QPageLayout::Portrait, 10);
    TPrinter* p = Printer();
    ASSERT_EQ(p, file.Printer());
    HDC dc = p->Handle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 190);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 277);
    // Qt rounds the paper and the area each on its own: a pixel either way.
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALOFFSETX), MulDiv(100, 300, 254), 1);
    RECT clip{};
    GetClipBox(dc, &clip);
    EXPECT_EQ(clip.Left, 0);
    EXPECT_EQ(clip.Right, p->PageWidth());
    EXPECT_NEAR(p->PageWidth(), MulDiv(1900, 300, 254), 1);
}

TEST(Printers, DocumentOfPagesAndAbort) {
    TempDir dir;
    FilePrinter file(dir.File("p.pdf"), 150);
    TPrinter* p = file.Printer();
    p->SetTitle("Prova");
    p->SetOrientation(poLandscape);
    EXPECT_EQ(p->Orientation(), poLandscape);
    p->BeginDoc();
    EXPECT_TRUE(p->Printing());
    p->Canvas()->TextOut(10, 10, "uno");
    p->NewPage();
    p->Canvas()->TextOut(10, 10, "due");
    p->EndDoc();
    EXPECT_FALSE(p->Printing());
    EXPECT_EQ(testsupport::PdfPageCount(file.Path()), 2);
    EXPECT_EQ(testsupport::PdfPageSize(file.Path()), std::make_pair(842, 595));

    p->BeginDoc();
    p->Canvas()->TextOut(10, 10, "tre");
    p->Abort();
    EXPECT_TRUE(p->Aborted());
    EXPECT_FALSE(p->Printing());
    EXPECT_FALSE(std::filesystem::exists(file.Path()));
}

TEST(Printers, SetPrinterAnswersThePreviousOne) {
    std::unique_ptr<TPrinter> none = testsupport::NoPrinter();
    TPrinter* before = SetPrinter(none.get());
    EXPECT_EQ(Printer(), none.get());
    EXPECT_EQ(SetPrinter(before), none.get());
}
