#include "print/Quilword.h"

#include "platform/pdf/Wppdf.h"
#include "tests/print/Cellpages.h"
#include "tests/print/Printers.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using printtest::kContent;
using printtest::TCellPages;
using testsupport::Surface;
using testsupport::TempDir;

namespace {

std::vector<int> Listed(const TQuilWord& w, int page) {
    std::vector<int> out;
    if (const quilbase::clsCInts* list = w.PageCells(page))
        for (int i = 0; i < list->Count(); ++i)
            out.push_back(list->ValueAt(i));
    return out;
}

} // namespace

// Cells on pages 0, 1 and 2 make three pages; page 1 draws the cells of
// page 0 and its own.
TEST(Quilword, PagesFromTheCells) {
    Surface s = printtest::Sheet();
    TCellPages w;
    w.Add("sempre", TRect(100, 100, 400, 200), 0, 0x04);
    w.Add("uno", TRect(100, 300, 400, 400), 1, 0x40, 0, 11);
    w.Add("due", TRect(500, 300, 800, 400), 2, 0x40, 0, 12);
    ASSERT_TRUE(w.Draw(s, 1));
    EXPECT_EQ(w.TotalPages(), 3);
    EXPECT_EQ(Listed(w, 0), (std::vector<int>{0}));
    EXPECT_EQ(Listed(w, 1), (std::vector<int>{1}));
    EXPECT_TRUE(s.AnyInk(TRect(100, 100, 400, 200)));
    EXPECT_TRUE(s.AnyInk(TRect(100, 300, 400, 400)));
    EXPECT_FALSE(s.AnyInk(TRect(500, 300, 800, 400)));
}

// A cell on page 3 and none on 1 and 2: four pages, 1 and 2 with only the
// page-0 cells.
TEST(Quilword, EmptyPagesInBetween) {
    Surface s = printtest::Sheet();
    TCellPages w;
    w.Add("sempre", TRect(100, 100, 400, 200), 0, 0x04);
    w.Add("tre", TRect(100, 300, 400, 400), 3, 0x40);
    w.Draw(s, 2);
    EXPECT_EQ(w.TotalPages(), 4);
    EXPECT_TRUE(s.AnyInk(TRect(100, 100, 400, 200)));
    EXPECT_FALSE(s.AnyInk(TRect(100, 300, 400, 400)));
}

// A cell on a negative page is laid out but on no page: no page is added,
// it is never drawn and never clicked.
TEST(Quilword, NegativePageIsOnNoPage) {
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* lost = w.Add("perso", TRect(100, 100, 400, 200), -1, 0x04);
    w.Add("uno", TRect(100, 300, 400, 400), 0, 0x40);
    int clicks = 0;
    w.OnClickCell = [&](TObject*, clsCell*) { ++clicks; };
    w.Draw(s, 0);
    EXPECT_EQ(w.TotalPages(), 1);
    EXPECT_EQ(lost->EffectivePage, -1);
    EXPECT_EQ(Listed(w, 0), (std::vector<int>{1}));
    EXPECT_FALSE(s.AnyInk(TRect(100, 100, 400, 200)));
    w.Preview();
    w.Click(150 * 96 / 254, 150 * 96 / 254);
    EXPECT_EQ(clicks, 0);
}

// "copie" 2 and "copia_y" 450: three copies, 0, 450 and 900 dmm down; a cell
// of copy 2 only in the middle one.
TEST(Quilword, CopiesOfTheForm) {
    Surface s = printtest::Sheet();
    TCellPages w;
    w.SetVarInt("copie", 2);
    w.SetVarInt("copia_y", 450);
    w.Add("ogni copia", TRect(100, 100, 400, 200), 0, 0x04);
    w.Add("seconda", TRect(500, 100, 800, 200), 0, 0x04, 2);
    w.Draw(s, 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int dy = 450 * i;
        EXPECT_TRUE(s.AnyInk(TRect(100, 100 + dy, 400, 200 + dy)));
        EXPECT_EQ(s.AnyInk(TRect(500, 100 + dy, 800, 200 + dy)), i == 1);
    }
}

// "copia_x" shifts the copies to the right; a missing "copie" counts as
// 0: one copy, no shift.
TEST(Quilword, CopiesAndTheirShift) {
    struct Case {
        const char* name;
        int copies, dx; // -1: variable not set
        std::vector<TRect> ink, blank;
    };
    const Case cases[] = {
        {"side by side",
         1,
         400,
         {TRect(100, 100, 400, 200), TRect(500, 100, 800, 200)},
         {TRect(100, 550, 800, 650)}},
        {"no variables",
         -1,
         -1,
         {TRect(100, 100, 400, 200)},
         {TRect(500, 100, 800, 200), TRect(100, 550, 400, 650)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = printtest::Sheet();
        TCellPages w;
        if (c.copies >= 0) w.SetVarInt("copie", c.copies);
        if (c.dx >= 0) w.SetVarInt("copia_x", c.dx);
        w.Add("x", TRect(100, 100, 400, 200), 0, 0x04);
        w.Draw(s, 0);
        for (const TRect& r : c.ink)
            EXPECT_TRUE(s.AnyInk(r));
        for (const TRect& r : c.blank)
            EXPECT_FALSE(s.AnyInk(r));
    }
}

// Forty one-line cells flowing in a body that holds fifteen: they go on
// over three pages, and the pages count them.
TEST(Quilword, BodyTextFlowsOverPages) {
    Surface s = printtest::Sheet();
    TCellPages probe;
    clsCell* line = probe.Add("riga", TRect(100, 100, 900, 101), 1, 0x40);
    probe.Draw(s, 0);
    const int lineHeight = line->Rect.Height();
    ASSERT_GT(lineHeight, 10);

    TCellPages w;
    clsCell* body = w.Add("", TRect(100, 200, 900, 200 + 15 * lineHeight + lineHeight / 2), 1, 0);
    clsCell* previous = w.Add("Titolo", TRect(100, 100, 900, 200), 1, 0x40);
    std::vector<clsCell*> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back(w.LinkBodyCell(AnsiString("riga ") + IntToStr(i + 1), body, previous,
                                       nullptr, nullptr, w.text, 1, 0, 0));
    EXPECT_EQ(previous, lines.back());
    w.Draw(s, 1);
    EXPECT_EQ(lines[0]->EffectivePage, 1);
    EXPECT_EQ(lines[14]->EffectivePage, 1);
    EXPECT_EQ(lines[15]->EffectivePage, 2);
    EXPECT_EQ(lines[15]->Rect.Top, body->Rect.Top);
    EXPECT_EQ(lines[30]->EffectivePage, 3);
    EXPECT_EQ(lines[39]->EffectivePage, 3);
    EXPECT_EQ(lines[1]->Rect.Top, lines[0]->Rect.Bottom);
    EXPECT_EQ(lines[1]->Rect.Left, 100);
    EXPECT_EQ(lines[1]->Rect.Right, 900);
    EXPECT_EQ(w.TotalPages(), 4);
}

// Without compaction a removed cell leaves a null slot, so the lists of the
// last layout keep pointing at the right cells; with it the later cells
// move up. A cell linked to the removed one loses that link.
TEST(Quilword, RemoveCell) {
    Surface s = printtest::Sheet();
    TCellPages w;
    clsCell* a = w.Add("a", TRect(100, 100, 400, 200), 0, 0x40);
    clsCell* b = w.Add("b", TRect(100, 300, 400, 400), 0, 0x40);
    clsCell* c = w.Add("c", TRect(100, 500, 400, 600), 0, 0x40);
    c->AddLink(b, 0x308, 0);
    w.Draw(s, 0);
    EXPECT_TRUE(w.RemoveCell(b, false));
    EXPECT_EQ(w.CellCount(), 3);
    EXPECT_EQ(w.Cell(1), nullptr);
    EXPECT_EQ(w.Cell(2), c);
    EXPECT_EQ(c->Links.Count(), 0);
    EXPECT_EQ(Listed(w, 0), (std::vector<int>{0, 1, 2}));
    w.DrawOnly(s, 0);
    EXPECT_TRUE(s.AnyInk(TRect(100, 100, 400, 200)));
    EXPECT_FALSE(s.AnyInk(TRect(100, 300, 400, 400)));
    EXPECT_FALSE(w.RemoveCell(b, false)) << "no longer held";
    EXPECT_FALSE(w.RemoveCell(nullptr, true));
    w.Draw(s, 0); // a layout after the removal reads no freed cell
    EXPECT_EQ(c->Rect.Top, 500);

    EXPECT_TRUE(w.RemoveCell(a, true));
    EXPECT_EQ(w.CellCount(), 2);
    EXPECT_EQ(w.Cell(0), nullptr);
    EXPECT_EQ(w.Cell(1), c);
    EXPECT_TRUE(w.RemoveCell(c, true));
    EXPECT_EQ(w.CellCount(), 0) << "trailing empty slots are dropped";
    w.DestroyCells();
    EXPECT_EQ(w.CellCount(), 0);
}

// A click answers for the first clickable cell of the shown page under the
// mouse; gray mode flips its marking. A page-0 cell answers only on page 0.
TEST(Quilword, ClickWithGrayMode) {
    TCellPages w;
    clsCell* first = w.Add("primo", TRect(100, 100, 500, 300), 0, 0x04);
    clsCell* over = w.Add("sopra", TRect(100, 100, 500, 300), 0, 0x04);
    clsCell* other = w.Add("uno", TRect(100, 500, 500, 700), 1, 0x40);
    std::vector<clsCell*> clicked;
    w.OnClickCell = [&](TObject*, clsCell* cell) { clicked.push_back(cell); };
    w.Preview(); // the preview at 96 dpi
    const int inside = MulDiv(200, 96, 254);
    w.Click(inside, inside);
    EXPECT_EQ(clicked, (std::vector<clsCell*>{first}));
    EXPECT_FALSE(first->Grayed);
    w.SetGrayMode(true);
    w.Click(inside, inside);
    EXPECT_TRUE(first->Grayed);
    EXPECT_FALSE(over->Grayed);
    first->Clickable = false;
    w.Click(inside, inside);
    EXPECT_TRUE(over->Grayed);
    clicked.clear();
    w.ShowPage(1);
    w.Click(inside, inside);
    EXPECT_TRUE(clicked.empty());
    w.Click(inside, MulDiv(600, 96, 254));
    EXPECT_EQ(clicked, (std::vector<clsCell*>{other}));
}

namespace {

// A picture that, while drawn, asks another cell document for a page.
class TNestedDraw : public TBitmap {
public:
    TQuilWord* other = nullptr;
    std::vector<bool> answers;

protected:
    void Draw(TCanvas* canvas, const TRect& r) override {
        answers.push_back(other->DrawCustomPage(canvas, 0));
        TBitmap::Draw(canvas, r);
    }
};

} // namespace

// One drawing guard for all cell documents: a page drawn while another is
// drawing answers false; the guard is free again afterwards.
TEST(Quilword, DrawingGuardIsProcessWide) {
    Surface s = printtest::Sheet();
    TCellPages second;
    second.Add("x", TRect(100, 100, 200, 200), 0, 0x04);
    second.Draw(s, 0);
    TNestedDraw picture;
    picture.SetSize(10, 10);
    picture.other = &second;
    TCellPages w;
    w.Add("con figura", TRect(100, 100, 400, 200), 0, 0x04)->SetPicture(&picture, 1, 0, 0);
    w.Draw(s, 0);
    EXPECT_EQ(picture.answers, (std::vector<bool>{false}));
    EXPECT_TRUE(second.DrawCustomPage(&s.canvas, 0));
}

// Page records of the cells go to the page they end on.
TEST(Quilword, RecordsOfThePages) {
    Surface s = printtest::Sheet();
    TCellPages w;
    w.Add("uno", TRect(100, 300, 400, 400), 1, 0x40, 0, 21);
    w.Add("due", TRect(100, 300, 400, 400), 2, 0x40, 0, 22);
    w.Draw(s, 0);
    TempDir dir;
    TWPPDFPrinter pdf(nullptr);
    pdf.SetFileName(AnsiString(dir.File("r.pdf").c_str()));
    w.Preview();
    EXPECT_EQ(w.PrintAll(&pdf, 0, {.splitByRecord = true}, nullptr, nullptr), 3);
    EXPECT_EQ(testsupport::FilesIn(dir.Path()), (std::vector<std::string>{"r.pdf", "r_pag_3.pdf"}));
}
