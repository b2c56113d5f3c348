/*
 * Checks that a page footer printed into a cell document, with no grid behind it, turns into three
 * cells. The first is the strip the call returns, and the other two hold the left and page-number
 * texts and are tied to it by one link each.
 */
#include "print/Clscell.h"
// The grid's header meets the cell document's here, as in the prints that use both.
#include "print/Gtable.h"
#include "print/Clsstampa.h"
#include "print/Quilstyle.h"
#include "print/Quilword.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Clsstampafooter, ACellDocumentGetsThreeLinkedFooterCells) {
    TQuilWord word(nullptr);
    clsStampa print(nullptr, 1);
    clsCell* strip = print.PrintWordFooter(&word, "Condominio Aurora", "pag. #PAGE#/#MAXPAGE#");
    ASSERT_EQ(word.CellCount(), 3);
    EXPECT_EQ(strip, word.Cell(0));
    const struct {
        const char* style;
        int size;
        int flags;
        const char* text;
        unsigned link;
    } kCells[] = {{"piede0", 6, 0x42A4, "", 0},
                  {"piede1", 6, 0x20, "Condominio Aurora", 0xD00},
                  {"piede2", 8, 0x8020, "pag. #PAGE#/#MAXPAGE#", 0xC20}};
    for (int i = 0; i < 3; ++i) {
        clsCell* cell = word.Cell(i);
        EXPECT_EQ(cell->StyleIndex, word.GetStyle(kCells[i].style));
        EXPECT_EQ(word.GetStyleP(kCells[i].style)->Font()->Size(), kCells[i].size);
        EXPECT_EQ(word.GetStyleP(kCells[i].style)->Frame, 4);
        EXPECT_EQ(cell->Flags, kCells[i].flags);
        EXPECT_EQ(std::string(cell->Text.c_str()), kCells[i].text);
        // The strip is what the others link to, so its own links are not looked at and the 0 in
        // its table row is never compared.
        if (i == 0) continue;
        ASSERT_EQ(cell->Links.Count(), 1);
        EXPECT_EQ(cell->Links.Get(0)->Target, strip);
        EXPECT_EQ(cell->Links.Get(0)->Flags, kCells[i].link);
    }
}

} // namespace
