/*
 * Checks a document component from two sides: what it owns, and what it prints. The first test
 * hangs a counting child on the document object and reads the counter once the component has gone
 * out of scope. The second sets up a page, styles and linked cells, prints them through a PDF
 * printer, then reads the file back as text and as pictures.
 */
#include "print/Quildocument.h"

#include "platform/pdf/Wppdf.h"
#include "tests/print/Printers.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

class TPart : public quildocument::clsDocObject {
public:
    // The counter belongs to the caller and must outlive the part, since the destructor writes
    // through this pointer.
    explicit TPart(int* freed) : freed_(freed) {}
    ~TPart() override { ++*freed_; }
    bool Prepare() override { return false; }
    bool Release() override { return false; }

private:
    int* freed_;
};

} // namespace

TEST(Quildocument, HoldsADocumentObject) {
    int freed = 0;
    {
        TQuilDocument d(nullptr);
        quildocument::clsDocument* doc = d.Document();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->Id, 0);
        EXPECT_EQ(doc->Rect, TRect());
        // Asked before any child is added, so the part's own false answers play no role here.
        EXPECT_TRUE(doc->Prepare());
        EXPECT_TRUE(doc->Release());
        doc->Children.Set("parte", new TPart(&freed));
        doc->Metafiles.Set("pagina", new TMetafile());
        EXPECT_EQ(doc->Children.Count(), 1);
        d.SetAlign(alClient);
        EXPECT_EQ(d.Align(), alClient);
    }
    // Exactly one: 0 would mean the part leaked, 2 that it was deleted twice.
    EXPECT_EQ(freed, 1);
}

// A three-page cell document on A4 printed to PDF: a framed title and a
// footer "Pagina n/3" on every page, a body text flowing over the pages.
// The pages go to the shots folder as pictures.
TEST(Quildocument, ThreePageDocumentToPdf) {
    TQuilDocument d(nullptr);
    d.SetPageWidthDmm(2100);
    d.SetPageHeightDmm(2970);
    d.SetPageLeftMargin(150);
    d.SetPageRightMargin(150);
    d.SetPageTopMargin(150);
    d.SetPageBottomMargin(150);
    const int title = d.CreateStyle("Titolo", "Arial", 16, 340 | 0x800, TFontStyles({fsBold}),
                                    clNavy, 3, clNavy, 0xF0E0D0, bsSolid, 0);
    const int body = d.CreateStyle("Corpo", "Arial", 11, 0x400, TFontStyles(), clBlack, 1, clBlack,
                                   clWhite, bsSolid, 0);
    const int footer = d.CreateStyle("Piede", "Arial", 9, 0x004 | 0x1000, TFontStyles(), clGray, 1,
                                     clGray, clWhite, bsSolid, 0);
    d.AddCell("Riparto dell'acqua - Condominio Via Roma 1", title, TRect(0, 0, 100, 150),
              {.flags = 0x04 | 0x0080 | 0x0200 | 0x1000});
    d.AddCell("Pagina #N#", footer, TRect(0, 0, 100, 80), {.flags = 0x8000 | 0x42A4});
    // Spans the width between the margins: 150 to 2100 - 150 = 1950.
    clsCell* frame = d.AddCell("", body, TRect(150, 350, 1950, 2700), {});
    clsCell* previous = d.AddCell("Letture e consumi per interno", body, TRect(150, 350, 1950, 450),
                                  {.flags = 0x40});
    // Consumption is seven times the number, so the ends are 7 and 700; finding both in the PDF
    // shows that the flow lost neither its start nor its tail.
    for (int i = 1; i <= 100; ++i)
        d.LinkBodyCell(AnsiString("Interno ") + IntToStr(i) + ": consumo " + IntToStr(i * 7) +
                           " m\xB3",
                       frame, previous, nullptr, nullptr, body, 0, 0, 0);
    d.Preview();

    TempDir dir;
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(AnsiString(dir.File("documento.pdf").c_str()));
    ASSERT_EQ(d.PrintAll(&pdf, 0, {}, nullptr, nullptr), 3);
    const std::string file = dir.File("documento.pdf");
    EXPECT_EQ(testsupport::PdfPageCount(file), 3);
    const std::string text = testsupport::PdfText(file);
    EXPECT_NE(text.find("Pagina 1/3"), std::string::npos);
    EXPECT_NE(text.find("Pagina 3/3"), std::string::npos);
    // The colon keeps this from matching units 10 or 100.
    EXPECT_NE(text.find("Interno 1: consumo 7"), std::string::npos);
    EXPECT_NE(text.find("Interno 100: consumo 700"), std::string::npos);
    std::vector<std::string> pages = testsupport::PdfPagesToPng(file, "cell-document", 60);
    // Must stop here on a mismatch: with no pictures the loop below would run zero times and pass.
    ASSERT_EQ(pages.size(), 3u);
    for (const std::string& page : pages) {
        QImage image(QString::fromStdString(page));
        EXPECT_FALSE(image.isNull());
    }
}
