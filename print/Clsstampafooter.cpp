// clsStampa: the three-cell page footer of a cell document.
#include "print/Clsstampa.h"
#include "print/Quilword.h"

// The empty strip cell is made first because the left and right cells both link to it, and it is
// the one returned. The three styles differ only in name and size: 6 for the strip and the left
// text, 8 for the right.
clsCell* clsStampa::PrintWordFooter(TQuilWord* word, const AnsiString& left,
                                    const AnsiString& right) {
    if (!word) return nullptr;
    auto style = [&](const char* name, int size) {
        return word->NeedStyle(name, "Verdana", size, 4, TFontStyles(), clBlack, 1, clBlack,
                               clWhite, bsSolid, 0);
    };
    const int s0 = style("piede0", 6);
    const int s1 = style("piede1", 6);
    const int s2 = style("piede2", 8);
    clsCell* strip = word->AddCell("", s0, TRect(0, 0, 10, 10), {.flags = 0x42A4});
    clsCell* leftCell = word->AddCell(left, s1, TRect(0, 0, 1400, 10), {.flags = 0x20});
    leftCell->AddLink(strip, 0xD00, 0);
    clsCell* rightCell = word->AddCell(right, s2, TRect(0, 0, 400, 10), {.flags = 0x8020});
    rightCell->AddLink(strip, 0xC20, 0);
    return strip;
}
