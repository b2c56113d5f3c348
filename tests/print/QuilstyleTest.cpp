/*
 * Checks the TQuilStyle record of a print style: its defaults, its two ways of copying, and its
 * passage to and from a "Style" XML element. ExportConfiguration writes into the element that
 * bears the style's name below the given node, or adds one, and LoadConfiguration reads such an
 * element back. Font, pen and brush are optional tools that stay null until set, copied or loaded.
 * The reader replaces odd values with defaults but refuses oversized lengths as a whole, leaving
 * the style untouched.
 */
#include "print/Quilstyle.h"

#include "QuilBase/Clsxml.h"
#include "tests/print/Printers.h"

#include <gtest/gtest.h>

using quilbase::clsString;
using quilbase::clsXML;

TEST(Quilstyle, ANewStyleHasTheDefaultsAndNoTools) {
    TQuilStyle s("Titolo");
    EXPECT_EQ(s.Name, "Titolo");
    EXPECT_EQ(s.PenWidthDmm, 1);
    EXPECT_EQ(s.DoubleBorderSizeDmm, 4);
    EXPECT_EQ(s.ShadowSizeDmm, 0);
    EXPECT_EQ(s.ShadowColor, 0xC0C0C0);
    EXPECT_EQ(s.Frame, 340);
    EXPECT_EQ(s.ExtraFrame, 0);
    EXPECT_EQ(s.FixedWidthDmm, -1);
    EXPECT_EQ(s.Font(), nullptr);
    EXPECT_EQ(s.Pen(), nullptr);
    EXPECT_EQ(s.Brush(), nullptr);
    TFont* made = s.SetFont("Arial", 12, TFontStyles{fsBold}, clRed);
    // A null name changes nothing in the existing font: the same object comes back, still at size
    // 12.
    EXPECT_EQ(s.SetFont(nullptr), made) << "made once, then kept";
    EXPECT_EQ(made->Size(), 12);
}

TEST(Quilstyle, AssignCopiesNumbersAndToolsButNotTabStops) {
    TQuilStyle model("Modello");
    // 0x154 is 340, the default frame; the extra bit makes the value differ from it, so a copy
    // that skipped Frame would show.
    model.Frame = 0x154 | 0x10000;
    model.ShadowSizeDmm = 7;
    model.FixedWidthDmm = 300;
    model.SetFont("Verdana", 11, TFontStyles{fsItalic, fsStrikeOut}, clBlue);
    model.SetPen(3, clRed, pmNotXor, psDash);
    // Gives the model a tab stop, since the count of 0 checked on the copy would prove nothing if
    // the model had none.
    model.TabStops.SetValue(0, 50, 0);
    TQuilStyle copy("Copia");
    copy.SetBrush(clYellow, bsCross);
    copy.Assign(model);
    EXPECT_EQ(copy.Name, "Modello");
    EXPECT_EQ(copy.Frame, model.Frame);
    EXPECT_EQ(copy.ShadowSizeDmm, 7);
    EXPECT_EQ(copy.FixedWidthDmm, 300);
    ASSERT_NE(copy.Font(), nullptr);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(copy.Font()->Style(), (TFontStyles{fsItalic, fsStrikeOut}));
    EXPECT_EQ(copy.Font()->Color(), clBlue);
    ASSERT_NE(copy.Pen(), nullptr);
    EXPECT_EQ(copy.Pen()->Mode(), pmNotXor);
    ASSERT_NE(copy.Brush(), nullptr);
    EXPECT_EQ(copy.Brush()->Color(), clYellow) << "no brush in the model: the own one stays";
    EXPECT_EQ(copy.TabStops.Count(), 0);
}

// AssignAll makes the style the other again: also without the tools the
// other lacks, so an edit that gave it a font or a brush is undone whole.
TEST(Quilstyle, AssignAllLeavesOutTheToolsTheOtherLacks) {
    TQuilStyle before("Prima");
    before.Frame = 340;
    before.SetPen(1, clBlack, pmCopy, psSolid);
    TQuilStyle edited("Prima");
    // Starts both styles equal, so that what differs later comes only from the edits below.
    edited.Assign(before);
    edited.Frame = 340 | 8;
    edited.SetFont("Verdana", 14, TFontStyles{fsBold}, clRed);
    edited.SetBrush(clYellow, bsSolid);
    edited.SetPen(2, clRed, pmCopy, psSolid);
    // Assign would keep the font and the brush here, because the source has neither; AssignAll
    // removes them and also sets the pen back.
    edited.AssignAll(before);
    EXPECT_EQ(edited.Frame, 340);
    EXPECT_EQ(edited.Font(), nullptr);
    EXPECT_EQ(edited.Brush(), nullptr);
    ASSERT_NE(edited.Pen(), nullptr);
    EXPECT_EQ(edited.Pen()->Width(), 1);
    EXPECT_EQ(edited.Pen()->Color(), clBlack);
}

TEST(Quilstyle, ColourTextsOfTheElement) {
    struct Case {
        TColor colour;
        const char* text;
    };
    // Texts are "#" and at least eight hex digits. A system colour is a negative number, widened
    // to 64 bits with its sign: 0xFF00000F becomes FFFFFFFFFF00000F. The reader must cut it back
    // to the same 32-bit colour.
    const Case cases[] = {
        {0xC0C0C0, "#00C0C0C0"},
        {0, "#00000000"},
        {clBtnFace, "#FFFFFFFFFF00000F"}, // a system colour: 16 digits
        {0x1FFFFFFF, "#1FFFFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StyleColorText(c.colour), c.text);
        EXPECT_EQ(StyleColorValue(c.text), c.colour) << c.text;
    }
    // With the leading C gone, 0C0C0 is left to read.
    EXPECT_EQ(StyleColorValue("C0C0C0"), 0x0C0C0) << "the first character is always skipped";
    EXPECT_EQ(StyleColorValue(""), 0);
    EXPECT_EQ(StyleColorValue("#"), 0);
}

TEST(Quilstyle, XmlRoundTripKeepsEveryValue) {
    TQuilStyle out("Intestazione");
    out.PenWidthDmm = 3;
    out.DoubleBorderSizeDmm = 6;
    out.ShadowSizeDmm = 10;
    // Makes the round trip cover the 16-digit form of a negative colour.
    out.ShadowColor = clBtnShadow; // negative
    out.Frame = 0x2000154;
    out.ExtraFrame = 0x100000;
    out.FixedWidthDmm = 250;
    out.xMarginDmm = 5;
    out.yMarginDmm = 8;
    out.SetFont("Arial", 14, TFontStyles{fsBold, fsItalic}, clNavy);
    out.SetPen(2, clRed, pmNotXor, psDot);
    out.SetBrush(clCream, bsDiagCross);
    clsXML styles(quilbase::xmlElement);
    styles.SetName("Styles");
    ASSERT_TRUE(out.ExportConfiguration(&styles));
    // The second export must find the element by its name and rewrite it; the single child checked
    // next shows that nothing was added twice.
    ASSERT_TRUE(out.ExportConfiguration(&styles)) << "written again into the same element";
    ASSERT_EQ(styles.ChildCount(), 1);
    clsXML* element = styles.ChildAt(0);
    EXPECT_EQ(element->Name(), "Style");
    EXPECT_EQ(element->Attribute("Name"), "Intestazione");
    const char* order[] = {"PenWidthDmm",   "DoubleBorderSizeDmm",
                           "ShadowSizeDmm", "ShadowColor",
                           "Frame",         "ExtraFrame",
                           "FixedWidthDmm", "xMarginDmm",
                           "yMarginDmm",    "Font",
                           "Pen",           "Brush"};
    // Stops the test here if the count is off, before the loop asks for children by index. The
    // order of the children is part of what is checked.
    ASSERT_EQ(element->ChildCount(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(element->ChildAt(i)->Name(), order[i]) << i;
    EXPECT_EQ(element->ChildText("ShadowColor"), "#FFFFFFFFFF000010");
    EXPECT_EQ(element->Child("Font")->ChildText("Style"), "BOLD|ITALIC");

    // Through the text form and back.
    clsXML reread;
    // Parsing the text again makes the values pass through escaping and number formatting, not
    // just through the tree in memory.
    ASSERT_GE(reread.Parse(styles.ToXmlText()), 0);
    clsXML* back = reread.FindPath("Styles/Style");
    ASSERT_NE(back, nullptr);
    TQuilStyle in("");
    ASSERT_TRUE(in.LoadConfiguration(back));
    EXPECT_EQ(in.Name, "Intestazione");
    EXPECT_EQ(in.PenWidthDmm, 3);
    EXPECT_EQ(in.DoubleBorderSizeDmm, 6);
    EXPECT_EQ(in.ShadowSizeDmm, 10);
    EXPECT_EQ(in.ShadowColor, clBtnShadow);
    EXPECT_EQ(in.Frame, 0x2000154);
    EXPECT_EQ(in.ExtraFrame, 0x100000);
    EXPECT_EQ(in.FixedWidthDmm, 250);
    EXPECT_EQ(in.xMarginDmm, 5);
    EXPECT_EQ(in.yMarginDmm, 8);
    ASSERT_NE(in.Font(), nullptr);
    EXPECT_EQ(in.Font()->Name(), "Arial");
    EXPECT_EQ(in.Font()->Size(), 14);
    EXPECT_EQ(in.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(in.Font()->Color(), clNavy);
    ASSERT_NE(in.Pen(), nullptr);
    EXPECT_EQ(in.Pen()->Color(), clRed);
    EXPECT_EQ(in.Pen()->Mode(), pmNotXor);
    EXPECT_EQ(in.Pen()->Style(), psDot);
    EXPECT_EQ(in.Pen()->Width(), 2);
    ASSERT_NE(in.Brush(), nullptr);
    EXPECT_EQ(in.Brush()->Color(), clCream);
    EXPECT_EQ(in.Brush()->Style(), bsDiagCross);
}

TEST(Quilstyle, TheReaderToleratesMissingAndOddChildren) {
    struct Case {
        const char* xml;
        const char* what;
        int fixedWidth, penWidth;
        TColor shadow;
    };
    // A missing child does not leave the value of a new style in place: the pen width goes from 1
    // to 0 and the shadow colour from grey to 0. Only the fixed width reads as -1 when missing or
    // empty, which is also its starting value.
    const Case cases[] = {
        {"<Style Name=\"a\"/>", "no children", -1, 0, 0},
        {"<Style Name=\"a\"><FixedWidthDmm></FixedWidthDmm><PenWidthDmm>x</PenWidthDmm></Style>",
         "empty and unreadable numbers", -1, 0, 0},
        {"<Style Name=\"a\"><ShadowColor>#02632256</ShadowColor></Style>",
         "the legacy grey reads as grey", -1, 0, 0x808080},
        {"<Style Name=\"a\"><ShadowColor>00FF00FF</ShadowColor></Style>",
         "without # the first digit is lost", -1, 0, 0xFF00FF},
    };
    for (const Case& c : cases) {
        clsXML doc;
        ASSERT_GE(doc.Parse(c.xml), 0) << c.what;
        TQuilStyle s("");
        ASSERT_TRUE(s.LoadConfiguration(doc.FindPath("Style"))) << c.what;
        EXPECT_EQ(s.FixedWidthDmm, c.fixedWidth) << c.what;
        EXPECT_EQ(s.PenWidthDmm, c.penWidth) << c.what;
        EXPECT_EQ(s.ShadowColor, c.shadow) << c.what;
        EXPECT_EQ(s.Font(), nullptr) << c.what;
    }
    TQuilStyle s("");
    EXPECT_FALSE(s.LoadConfiguration(nullptr));

    // Enumerations outside their range read as their defaults.
    clsXML doc;
    // Each number lies outside its enumeration, above or below, and must not reach the pen or the
    // brush as it is.
    ASSERT_GE(doc.Parse("<Style Name=\"b\"><Pen><Mode>99</Mode><Style>-4</Style></Pen>"
                        "<Brush><Type>1000</Type></Brush></Style>"),
              0);
    ASSERT_TRUE(s.LoadConfiguration(doc.FindPath("Style")));
    EXPECT_EQ(s.Pen()->Mode(), pmCopy);
    EXPECT_EQ(s.Pen()->Style(), psSolid);
    EXPECT_EQ(s.Brush()->Style(), bsSolid);
}

TEST(Quilstyle, TheWriterWritesTheLegacyGreyAsGreyAndSkipsAStyleWithoutAName) {
    clsXML styles(quilbase::xmlElement);
    styles.SetName("Styles");
    TQuilStyle unnamed("");
    // A style without a name counts as success though nothing is written; only a null target gives
    // false.
    EXPECT_TRUE(unnamed.ExportConfiguration(&styles));
    EXPECT_EQ(styles.ChildCount(), 0);
    TQuilStyle grey("g");
    // The same number that the reader turns into 0x808080, so both directions agree on the grey.
    grey.ShadowColor = 0x2632256;
    EXPECT_TRUE(grey.ExportConfiguration(&styles));
    EXPECT_EQ(styles.ChildAt(0)->ChildText("ShadowColor"), "#00808080");
    EXPECT_FALSE(grey.ExportConfiguration(nullptr));
}

TEST(Quilstyle, TheWriterFindsItsElementAnywhereBelowTheStylesNode) {
    clsXML doc;
    // The group bears the wanted name but another tag, and the real style sits one level deeper
    // with its name in lower case. The search must therefore go below the direct children, check
    // the tag and ignore case.
    ASSERT_GE(doc.Parse("<Styles><Gruppo Name=\"Testo\"><Style Name=\"testo\"><Frame>1</Frame>"
                        "</Style></Gruppo></Styles>"),
              0);
    clsXML* styles = doc.FindPath("Styles");
    TQuilStyle s("Testo");
    s.Frame = 8;
    ASSERT_TRUE(s.ExportConfiguration(styles));
    EXPECT_EQ(styles->ChildCount(), 1) << "no new element";
    // The old frame of 1 is replaced in place.
    EXPECT_EQ(doc.PathText("Styles/Gruppo/Style/Frame"), "8");
    // Had the group been taken for the style, the values would have been added beside its one
    // child.
    EXPECT_EQ(styles->ChildAt(0)->ChildCount(), 1) << "the group itself is no style";
}

// A length, pen width or font size beyond the largest sheet refuses the
// element: the style keeps every value it had and is told why.
TEST(Quilstyle, TheReaderRefusesLengthsBeyondTheLargestSheet) {
    // The limit holds for negative lengths too. Font sizes are in points, 72 to the inch of 254
    // dmm: 14173 points are about 49999 dmm, while 14174 are about 50003 and exceed 50000.
    const struct {
        const char* xml;
        const char* named;
    } cases[] = {
        {"<PenWidthDmm>50001</PenWidthDmm>", "PenWidthDmm 50001"},
        {"<DoubleBorderSizeDmm>-50001</DoubleBorderSizeDmm>", "DoubleBorderSizeDmm -50001"},
        {"<ShadowSizeDmm>2147483647</ShadowSizeDmm>", "ShadowSizeDmm 2147483647"},
        {"<FixedWidthDmm>60000</FixedWidthDmm>", "FixedWidthDmm 60000"},
        {"<xMarginDmm>60000</xMarginDmm>", "xMarginDmm"},
        {"<yMarginDmm>60000</yMarginDmm>", "yMarginDmm"},
        {"<Font><Name>Arial</Name><Size>14174</Size></Font>",
         "Size 14174 oltre il massimo di 14173"},
        {"<Pen><Width>50001</Width></Pen>", "Width 50001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        clsXML doc;
        // A valid Frame stands before the bad child, so a reader that stored values as it went
        // would leave 7 instead of 340.
        ASSERT_GT(
            doc.Parse(clsString("<Style Name=\"nuovo\"><Frame>7</Frame>") + c.xml + "</Style>"), 0);
        TQuilStyle s("vecchio");
        s.SetFont("Verdana", 10, TFontStyles(), clBlack);
        s.xMarginDmm = 3;
        clsString refusal;
        EXPECT_FALSE(s.LoadConfiguration(doc.FindPath("Style"), &refusal));
        // Searching backwards from position 0 can match only at the start. The message names the
        // refused element, not the style that was to receive it.
        EXPECT_EQ(refusal.ToStd().rfind("stile \xABnuovo\xBB: ", 0), 0u) << refusal.c_str();
        EXPECT_TRUE(refusal.Contains(c.named, true)) << refusal.c_str();
        EXPECT_EQ(s.Name, "vecchio");
        EXPECT_EQ(s.Frame, 340);
        EXPECT_EQ(s.xMarginDmm, 3);
        EXPECT_EQ(s.Font()->Name(), "Verdana");
        // The row with the bad pen width must not leave a half-read pen behind.
        EXPECT_EQ(s.Pen(), nullptr);
    }
}
