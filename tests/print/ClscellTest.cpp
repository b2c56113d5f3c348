#include "print/Clscell.h"

#include "platform/vcl/gui/Metafile.h"
#include "platform/vcl/gui/Metalist.h"
#include "print/Clscanvasquilprinter.h"
#include "tests/print/Cellpages.h"
#include "tests/print/Printers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using printtest::kContent;
using printtest::TCellPages;
using testsupport::Surface;

// A footer (0x42A4): the content's width, on its bottom edge, keeping its
// own height, printed on every page.
TEST(Clscell, FooterSpansTheContentAtItsBottom) {
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* footer = w.Add("Pi\xE8 di pagina", TRect(300, 0, 400, 80), 0, 0x42A4);
    w.Add("", TRect(0, 0, 10, 10), 2, 0x40);
    ASSERT_TRUE(w.Draw(s, 0));
    ASSERT_EQ(w.Content(), kContent);
    EXPECT_EQ(footer->Rect, TRect(100, 1320, 900, 1400));
    for (int page = 0; page < 3; ++page) {
        bool printed = false;
        footer->Draw(w.CellSurface(), page, false, false, &printed, nullptr);
        EXPECT_TRUE(printed) << page;
    }
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<unsigned, int>> links; // flags, gap
    TRect expected;
    int page;
};

// Links against A = (200, 300, 800, 400) on page 1; the cell is 100 x 50.
TEST(Clscell, Links) {
    const LinkCase cases[] = {
        {"under with edges", {{0x308, 0}}, TRect(200, 400, 800, 450), 1},
        {"gap then edges", {{0x08, 20}, {0x300, 0}}, TRect(200, 420, 800, 470), 1},
        {"left of", {{0x01, 10}}, TRect(90, 0, 190, 50), 1},
        {"right edges aligned", {{0x20, 0}}, TRect(700, 0, 800, 50), 0},
        {"beside, at its height", {{0x2000C00, 0}}, TRect(0, 300, 100, 400), 1},
        {"next page", {{0x04000000, 0}}, TRect(0, 0, 100, 50), 2},
        {"target's height", {{0x20000 | 0x08, 0}}, TRect(0, 400, 100, 500), 1},
        {"offset", {{0x08000000, 0}}, TRect(0, 0, 100, 50), 0},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = printtest::Sheet();
        TCellPages w;
        clsCell* a = w.Add("", TRect(200, 300, 800, 400), 1, 0x40);
        clsCell* cell = w.Add("", TRect(0, 0, 100, 50), 0, 0x40);
        for (const auto& [flags, gap] : c.links)
            cell->AddLink(a, flags, gap);
        w.Draw(s, 0);
        EXPECT_EQ(cell->Rect, c.expected);
        EXPECT_EQ(cell->EffectivePage, c.page);
    }
}

// A link to no cell is not kept.
TEST(Clscell, NullTargetIsNotLinked) {
    clsCell cell("", 0, TRect(0, 0, 10, 10), 0, 0, 0, 0, 0);
    EXPECT_EQ(cell.AddLink(nullptr, 0x08, 0), &cell);
    EXPECT_EQ(cell.Links.Count(), 0);
    bool printed = true;
    EXPECT_EQ(cell.Draw(nullptr, 0, true, false, &printed, nullptr), 0);
    EXPECT_FALSE(printed);
}

// A cell flowing inside a body it would pass moves to the body's top on
// the next page.
TEST(Clscell, FlowMovesToTheNextPage) {
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* body = w.Add("", TRect(100, 100, 900, 1000), 1, 0);
    clsCell* inside = w.Add("", TRect(100, 500, 900, 600), 1, 0x40);
    clsCell* past = w.Add("", TRect(100, 950, 900, 1050), 1, 0x40);
    inside->AddLink(body, 0x80000, 0);
    past->AddLink(body, 0x80000, 0);
    w.Draw(s, 0);
    EXPECT_EQ(inside->Rect, TRect(100, 500, 900, 600));
    EXPECT_EQ(inside->EffectivePage, 1);
    EXPECT_EQ(past->Rect, TRect(100, 100, 900, 200));
    EXPECT_EQ(past->EffectivePage, 2);
    EXPECT_EQ(w.TotalPages(), 3);
}

// Five lines in a cell 10 dmm high: the layout grows it to the text, and a
// cell linked under it goes under the grown rectangle.
TEST(Clscell, GrowsToItsText) {
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* tall = w.Add("uno\xA7"
                          "due\xA7tre\xA7quattro\xA7"
                          "cinque",
                          TRect(100, 100, 500, 110), 0, 0x40);
    clsCell* under = w.Add("", TRect(0, 0, 400, 30), 0, 0x40);
    under->AddLink(tall, 0x308, 0);
    w.Draw(s, 0);
    // Five lines of 10 points at 254 dpi are well over 150 pixels.
    EXPECT_GT(tall->Rect.Height(), 150);
    EXPECT_EQ(tall->Rect.Top, 100);
    EXPECT_EQ(under->Rect.Top, tall->Rect.Bottom);
    // Drawing changes nothing of the layout.
    const TRect laid = tall->Rect;
    w.DrawOnly(s, 0);
    EXPECT_EQ(tall->Rect, laid);
}

struct ConditionCase {
    int flags;
    std::vector<bool> printedOn; // pages 0..3; the cell's page is 2
};

TEST(Clscell, PrintConditions) {
    const ConditionCase cases[] = {
        {0x02, {true, false, false, false}},  {0x08, {false, false, false, true}},
        {0x01, {false, false, true, false}},  {0x40, {false, false, true, false}},
        {0x04, {true, true, true, true}},     {0x10, {true, true, true, true}},
        {0x00, {false, false, false, false}},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.flags);
        Surface s = printtest::Sheet();
        TCellPages w;
        clsCell* cell = w.Add("x", TRect(100, 100, 200, 200), 2, c.flags);
        w.Add("", TRect(0, 0, 10, 10), 3, 0x40);
        w.Draw(s, 0);
        for (int page = 0; page < 4; ++page) {
            bool printed = false;
            cell->Draw(w.CellSurface(), page, false, false, &printed, nullptr);
            EXPECT_EQ(printed, c.printedOn[page]) << page;
        }
    }
}

// Without frames the frame lines are left out: no ink on the edges.
TEST(Clscell, NoFramesLeavesTheLinesOut) {
    for (bool noFrames : {false, true}) {
        SCOPED_TRACE(noFrames);
        Surface s = printtest::Sheet();
        TCellPages w;
        w.SetNoFrames(noFrames);
        clsCell* cell = w.AddCell("", w.framed, TRect(200, 200, 600, 400), {.flags = 0x40});
        w.Draw(s, 0);
        const TRect r = cell->Rect;
        EXPECT_EQ(s.AnyInk(TRect(r.Left + 50, r.Top - 2, r.Right - 50, r.Top + 3)), !noFrames);
        EXPECT_EQ(s.AnyInk(TRect(r.Left - 2, r.Top + 50, r.Left + 3, r.Bottom - 50)), !noFrames);
        // The middle line of the extra flags goes too.
        const int mid = (r.Left + r.Right) / 2;
        EXPECT_EQ(s.AnyInk(TRect(mid - 2, r.Top + 20, mid + 3, r.Bottom - 20)), !noFrames);
    }
}

namespace {

// The texts a cell draws for page, read from a metafile it is drawn on.
std::string TextsOnPage(TCellPages& w, clsCell* cell, int page) {
    TMetafile m;
    m.SetWidth(1000);
    m.SetHeight(1500);
    {
        TMetafileCanvas canvas(&m, nullptr);
        w.CellSurface()->SetCanvas(&canvas, w.Content(), w.CellSurface()->InsideMargins);
        bool printed = false;
        cell->Draw(w.CellSurface(), page, false, false, &printed, nullptr);
    }
    std::string out;
    if (const TMetaList* list = m.Records())
        for (const TMetaRecord& r : list->records)
            if (r.kind == TMetaRecord::Kind::Text) out += r.text.toStdString();
    return out;
}

} // namespace

// Page numbers: "#PAGE#" the page's number, "#MAXPAGE#" the last one, "#N#"
// both as page/last; only with flag 0x8000.
TEST(Clscell, PageNumbersInTheText) {
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* numbered = w.Add("#PAGE# di #MAXPAGE# (#N#)", TRect(100, 100, 900, 200), 0, 0x8004);
    clsCell* plain = w.Add("#N#", TRect(100, 300, 900, 400), 0, 0x0004);
    w.Add("", TRect(0, 0, 10, 10), 3, 0x40);
    w.Draw(s, 0);
    EXPECT_EQ(TextsOnPage(w, numbered, 1), "2 di 4 (2/4)");
    EXPECT_EQ(TextsOnPage(w, plain, 1), "#N#");
    w.SetFirstPageNumber(10);
    EXPECT_EQ(TextsOnPage(w, numbered, 0), "10 di 13 (10/13)");
}

// A picture from a file: stretched over the cell (mode 1), or at its left
// at the given width with the text beside it (mode 2), its height in
// proportion.
TEST(Clscell, PictureFromAFile) {
    testsupport::TempDir dir;
    TBitmap red;
    red.SetSize(20, 10);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 20, 10));
    const std::string file = dir.File("rosso.bmp");
    red.SaveToFile(AnsiString(file.c_str()));
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* stretched = w.AddCell("", w.text, TRect(100, 100, 500, 300),
                                   {.flags = 0x04, .pictureFile = file.c_str()});
    clsCell* left = w.AddCell("testo", w.text, TRect(100, 400, 800, 700),
                              {.flags = 0x04,
                               .pictureFile = file.c_str(),
                               .pictureMode = ppLeft,
                               .pictureWidthDmm = 200});
    ASSERT_NE(stretched->Picture, nullptr);
    EXPECT_EQ(left->Picture, stretched->Picture) << "one picture per file name";
    w.Draw(s, 0);
    EXPECT_EQ(s.At(490, 290), clRed);
    EXPECT_EQ(s.At(290, 440), clRed); // 200 wide, 100 high
    EXPECT_NE(s.At(290, 520), clRed);
    EXPECT_NE(s.At(350, 440), clRed);
}

// A cell held between the content's top and bottom edges that its text
// overflows grows at each pass and is placed back; the layout ends after
// the third pass.
TEST(Clscell, AtMostThreePasses) {
    Surface s = printtest::Sheet();
    TCellPages w;
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += "riga\xA7";
    clsCell* cell = w.Add(text.c_str(), TRect(100, 100, 900, 200), 0, 0x0500);
    w.Draw(s, 0);
    EXPECT_EQ(cell->Rect.Top, kContent.Top);
    EXPECT_GT(cell->Rect.Bottom, kContent.Bottom);
}
