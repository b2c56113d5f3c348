/*
 * Runs short drawing scripts, one command per line, through DrawScript onto in-memory surfaces,
 * and checks the line index it answers, the font and pen it leaves on the canvas, and the pixels
 * it paints. Positions are in tenths of a millimetre, so at 96 dots per inch 254 of them make 96
 * pixels. Because a script's font and pen stay on the canvas after it ends, the tests read them
 * back there, and measure text height with the same font the script drew with. Most checks take a
 * fresh surface so that earlier ink cannot satisfy or spoil them.
 */
#include "utilities/gui/Drawscript.h"

#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <gtest/gtest.h>
#include <initializer_list>

using quilbase::clsCStrings;
using testsupport::Surface;

namespace {

clsCStrings Lines(std::initializer_list<const char*> lines) {
    clsCStrings list;
    for (const char* line : lines)
        list.AddValue(line, 1);
    return list;
}

int RunScript(Surface& s, const clsCStrings& lines, int first = 0) {
    return DrawScript(&s.canvas, lines, first, nullptr);
}

} // namespace

TEST(Drawscript, AnswersTheIndexAfterThePageEnd) {
    const clsCStrings ten =
        Lines({"; page one", "L,0,0,100,100", "", "P", "L,0,0,10,10", "p", "x", "", "", ""});
    // The answer is the index of the page-end line plus one, ready to be passed as the next first:
    // P at 3 gives 4, and starting from 4 the p at 5 gives 6. It is -1 when no page follows, even
    // if the last line is itself a P, so a loop over pages ends there.
    struct Case {
        const char* what;
        clsCStrings lines;
        int first;
        int expected;
    } cases[] = {
        {"P at 3 of ten lines", ten, 0, 4},
        {"from there, a lower-case p at 5", ten, 4, 6},
        {"then no more pages", ten, 6, -1},
        {"no P", Lines({"L,0,0,10,10", "T,0,0,100,50,ciao"}), 0, -1},
        {"P as the last line", Lines({"L,0,0,10,10", "P"}), 0, -1},
        {"first past the end", ten, 10, -1},
        {"negative first", ten, -1, -1},
        {"a word starting with P is no page end", Lines({"Pagina", "P", "x"}), 0, 2},
    };
    for (const Case& c : cases) {
        Surface s(200, 200, 96);
        EXPECT_EQ(RunScript(s, c.lines, c.first), c.expected) << c.what;
    }
}

TEST(Drawscript, FontLineSetsFontAndTextStyle) {
    Surface s(600, 200, 96);
    // Colour 255 is red because a TColor keeps red in its lowest byte.
    RunScript(s, Lines({"F,12,255,BI,2,Arial"}));
    TFont* font = s.canvas.Font();
    EXPECT_EQ(font->Name(), "Arial");
    EXPECT_EQ(font->Size(), 12);
    EXPECT_EQ(font->Color(), clRed);
    EXPECT_TRUE(font->Style().Contains(fsBold));
    EXPECT_TRUE(font->Style().Contains(fsItalic));
    EXPECT_FALSE(font->Style().Contains(fsUnderline));

    // Centred, not wrapped.
    Surface t(600, 200, 96);
    RunScript(t, Lines({"F,12,0,,2,Arial", "T,0,0,500,200,Centrato"}));
    // 500 tenths are about 189 pixels at 96 dots per inch, so the ink should centre near 94; the 4
    // pixels allow for the blank margins of the glyphs.
    const int boxWidth = DmmToPixels(&t.canvas, 500);
    const auto [left, right] = t.InkColumns(TRect(0, 0, 600, 200));
    EXPECT_NEAR((left + right) / 2, boxWidth / 2, 4);
    const int h = t.canvas.TextHeight("M");
    EXPECT_FALSE(t.AnyInk(TRect(0, h + 4, 600, 200))) << "one line";

    // With C the same text wraps onto several lines; a comma stays in the name.
    Surface w(600, 200, 96);
    // The box is only about 76 pixels wide, too narrow for the sentence on one line.
    RunScript(w,
              Lines({"F,,0,C,0,Arial", "T,0,0,200,200,Una riga che va a capo piu volte, certo"}));
    EXPECT_EQ(w.canvas.Font()->Size(), 10) << "empty size field";
    EXPECT_TRUE(w.AnyInk(TRect(0, w.canvas.TextHeight("M") + 2, 600, 200)));
    Surface n(60, 60, 96);
    RunScript(n, Lines({"F,10,0,,0,Liberation Sans, Narrow"}));
    EXPECT_EQ(n.canvas.Font()->Name(), "Liberation Sans, Narrow");
}

TEST(Drawscript, PenLineAndBoxes) {
    Surface s(400, 400, 600);
    // The width field counts hundredths of a millimetre, hence the division by 10: at 600 dots per
    // inch 25 converts to 59, and 59 / 10 gives 5 pixels. At 96 the same pen would come to 0 and
    // prove little.
    RunScript(s, Lines({"N,0,25,D,20"}));
    EXPECT_EQ(s.canvas.Pen()->Color(), clBlack);
    EXPECT_EQ(s.canvas.Pen()->Style(), psDot);
    EXPECT_EQ(s.canvas.Pen()->Width(), DmmToPixels(&s.canvas, 25) / 10);
    struct Case {
        const char* line;
        TPenStyle style;
    } styles[] = {{"N,0,1,H", psDash},       {"N,0,1,d", psDot},   {"N,0,1,X", psDashDot},
                  {"N,0,1,W", psDashDotDot}, {"N,0,1,C", psClear}, {"N,0,1,F", psInsideFrame},
                  {"N,0,1,Z", psSolid},      {"N,0,1", psSolid}};
    // The surface is shared on purpose: Z comes right after F, so its psSolid shows that an
    // unknown letter resets the style instead of keeping the last one.
    for (const Case& c : styles) {
        RunScript(s, Lines({c.line}));
        EXPECT_EQ(s.canvas.Pen()->Style(), c.style) << c.line;
    }

    Surface d(200, 200, 96);
    RunScript(d, Lines({"N,255,10,S,100", "L,0,100,254,100", "B,10,10,40,40"}));
    EXPECT_EQ(d.At(50, MulDiv(100, 96, 254)), clRed) << "line";
    // Ink is sought at 25, midway between 10 and 40, because so large a corner leaves no straight
    // edge near the ends.
    EXPECT_TRUE(d.Ink(DmmToPixels(&d.canvas, 25), DmmToPixels(&d.canvas, 10))) << "box top";
    // The corner of 10 mm rounds the box's top-left corner away.
    EXPECT_FALSE(d.Ink(DmmToPixels(&d.canvas, 10), DmmToPixels(&d.canvas, 10)));
}

TEST(Drawscript, TextBoxesAndPictures) {
    testsupport::TempDir dir;
    const std::string metafile = dir.File("a.emf");
    testsupport::WriteWholeFile(metafile, "not readable here");
    Surface s(300, 300, 96);
    RunScript(s, Lines({"F,10,0,,0,Arial", "T,10,10,500,100,", "I,0,0,100,100,",
                        ("I,0,0,100,100," + metafile).c_str(), "I,0,0,100,100,b.JPG"}));
    EXPECT_FALSE(s.AnyInk(TRect(0, 0, 300, 300))) << "empty text, no file, metafile, no jpeg";

    // The literal is split after \xA7 because the d of "due" is a hexadecimal digit and would be
    // read into the escape.
    RunScript(s, Lines({"T,10,10,500,200,uno\xA7"
                        "due|tre"}));
    const int h = s.canvas.TextHeight("M");
    EXPECT_TRUE(s.AnyInk(TRect(0, h + 4, 300, 2 * h + 4))) << "second line";

    TBitmap red;
    red.SetSize(4, 4);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 4, 4));
    const std::string file = dir.File("red.bmp");
    red.SaveToFile(AnsiString(file));
    Surface p(200, 200, 96);
    // The 4 by 4 bitmap is stretched to 96 by 96 pixels, so (50, 50) falls inside it and (150,
    // 150) outside.
    RunScript(p, Lines({("I,0,0,254,254," + file).c_str()}));
    EXPECT_EQ(p.At(50, 50), clRed);
    EXPECT_EQ(p.At(150, 150), clWhite);
    EXPECT_ANY_THROW(RunScript(p, Lines({("I,0,0,10,10," + dir.File("missing.bmp")).c_str()})));
    // Found by fuzzing: a metafile's size in tenths of a millimetre beyond
    // what hundredths can count overflowed; it is held at the largest.
    Surface m(100, 100, 96);
    RunScript(m, Lines({("I,0,0,2000000000,-2000000000," + metafile).c_str()}));
    EXPECT_FALSE(m.AnyInk(TRect(0, 0, 100, 100)));
}
