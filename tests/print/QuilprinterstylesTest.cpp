/*
 * Checks the style table of a print engine: how entries are added, found, copied, removed and
 * applied to a canvas. An index returned by one call is used to read the entry back, so within a
 * test the order of the calls decides the numbers expected. Each test builds its own engine, whose
 * table starts empty, so the first style lands at index 0. The last two tests leave the table
 * itself: one sizes the pens for a canvas, the other follows a style into an editor that outlives
 * the engine.
 */
#include "QuilBase/Clsxml.h"
#include "print/Quilprinter.h"
#include "print/Quilstyleeditor.h"
#include "tests/print/Pagedprinter.h"
#include "tests/print/Printers.h"
#include "tests/support/Surface.h"

#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

// The names of the table, in order.
std::vector<std::string> Names(const TQuilPrinter& p) {
    std::vector<std::string> names;
    for (int i = 0; i < p.GetStylesCount(); ++i)
        names.push_back(p.GetStyleP(i)->Name.c_str());
    return names;
}

} // namespace

TEST(Quilprinterstyles, TheTableKeepsNamedStylesInPlaceAndAppendsUnnamedOnes) {
    TQuilPrinter p(nullptr);
    EXPECT_EQ(p.CreateStyle("Testo", 340, 0), 0);
    EXPECT_EQ(p.CreateStyle("Titolo", 0x800, 0), 1);
    EXPECT_EQ(p.CreateStyle("", 1, 0), 2);
    EXPECT_EQ(p.CreateStyle("", 2, 0), 3) << "unnamed styles are always appended";
    // The same name again: one entry, at the first index, with the new values.
    EXPECT_EQ(p.CreateStyle("testo", "Arial", 20, 4, TFontStyles(), clRed, 3, clBlue, clYellow,
                            bsClear, 9),
              0);
    // Four, not five: the second "testo" replaced entry 0 instead of adding one.
    ASSERT_EQ(p.GetStylesCount(), 4);
    TQuilStyle* s = p.GetStyleP(0);
    // The entry takes the spelling of the latest call, so "Testo" has become "testo".
    EXPECT_EQ(s->Name, "testo");
    EXPECT_EQ(s->Frame, 4);
    EXPECT_EQ(s->ExtraFrame, 9);
    EXPECT_EQ(s->PenWidthDmm, 3);
    EXPECT_EQ(s->Font()->Name(), "Arial");
    EXPECT_EQ(s->Font()->Size(), 20);
    EXPECT_EQ(s->Font()->Color(), clRed);
    // Still 1 although PenWidthDmm is 3: no canvas has been prepared yet, and that step turns
    // tenths of a millimetre into pixels.
    EXPECT_EQ(s->Pen()->Width(), 1);
    EXPECT_EQ(s->Pen()->Color(), clBlue);
    EXPECT_EQ(s->Brush()->Style(), bsClear);

    EXPECT_EQ(p.GetStyle("TITOLO"), 1) << "names compare without letter case";
    EXPECT_EQ(p.GetStyle(clsString("manca")), -1);
    // The cast picks the overload for a C string; a null name is answered like an unknown one.
    EXPECT_EQ(p.GetStyle(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(p.GetStyleP(9), nullptr);
    EXPECT_EQ(p.GetStyleP(-1), nullptr);
    EXPECT_EQ(p.GetStyleP(clsString("Titolo")), p.GetStyleP(1));

    // Removing entry 0 moves the others down: "Titolo" goes from 1 to 0, so an index kept across a
    // removal points at another style.
    p.RemoveStyle("testo");
    EXPECT_EQ(Names(p), (std::vector<std::string>{"Titolo", "", ""}));
    p.ClearStyles();
    EXPECT_EQ(p.GetStylesCount(), 0);
}

TEST(Quilprinterstyles, ShortCreateStyleAndFrameBitsMakeTheFont) {
    struct Case {
        int frame;
        TFontStyles styles;
    };
    // 340 is 0x154, which has none of the bits 0x10000, 0x20000, 0x40000 or 0x2, so the last case
    // expects a plain font and the first gets only bold.
    const Case cases[] = {
        {0x10000 | 340, TFontStyles{fsBold}},
        {0x20000, TFontStyles{fsItalic}},
        {0x40000 | 0x2, TFontStyles{fsUnderline, fsStrikeOut}},
        {340, TFontStyles()},
    };
    for (const Case& c : cases) {
        TQuilPrinter p(nullptr);
        const int at = p.CreateStyle("s", c.frame, 0);
        TQuilStyle* s = p.GetStyleP(at);
        EXPECT_EQ(s->Font()->Style(), c.styles) << c.frame;
        EXPECT_EQ(s->Font()->Name(), "Verdana");
        EXPECT_EQ(s->Font()->Size(), 10);
        EXPECT_EQ(s->Font()->Color(), clBlack);
        EXPECT_EQ(s->PenWidthDmm, 1);
        EXPECT_EQ(s->Pen()->Color(), clBlack);
        EXPECT_EQ(s->Brush()->Color(), clWhite);
        EXPECT_EQ(s->Brush()->Style(), bsSolid);
    }
    // Font styles given and frame bits add up.
    TQuilPrinter p(nullptr);
    const int at = p.CreateStyle("s", "Arial", 9, 0x10000, TFontStyles{fsItalic}, clBlack, 1,
                                 clBlack, clWhite, bsSolid, 0);
    // Bold comes from the frame bit 0x10000, italic from the set passed in.
    EXPECT_EQ(p.GetStyleP(at)->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
}

TEST(Quilprinterstyles, NeedStyleFindsOrMakes) {
    TQuilPrinter p(nullptr);
    EXPECT_EQ(p.NeedStyle("a", 4), 0);
    EXPECT_EQ(p.NeedStyle("A", 8), 0);
    EXPECT_EQ(p.GetStyleP(0)->Frame, 4) << "an existing style is left as it is";
    EXPECT_EQ(p.NeedStyle("b", "Arial", 8, 16, TFontStyles(), clRed, 2, clRed, clRed, bsSolid, 0),
              1);
    // "b" exists by now, so its index comes back and Tahoma is ignored.
    EXPECT_EQ(p.NeedStyle("b", "Tahoma", 9, 0, TFontStyles(), clRed, 2, clRed, clRed, bsSolid, 0),
              1);
    EXPECT_EQ(p.GetStyleP(1)->Font()->Name(), "Arial");
    // The null pointer ends the list. "a" is already at 0 and is passed over; the two new names
    // are appended at 2 and 3.
    const char* names[] = {"Testo", "a", "Totale", nullptr};
    p.NeedStyles(names);
    EXPECT_EQ(Names(p), (std::vector<std::string>{"a", "b", "Testo", "Totale"}));
    EXPECT_EQ(p.GetStyleP(2)->Frame, 1364);
    // A null list is accepted too; the call only has to return.
    p.NeedStyles(nullptr);
}

TEST(Quilprinterstyles, NeedStyleSimilarToTakesTheModelsAttributesAndItsOwnName) {
    TQuilPrinter p(nullptr);
    p.CreateStyle("Modello", "Arial", 14, 0x10154, TFontStyles{fsItalic}, clRed, 5, clBlue,
                  clYellow, bsCross, 7);
    // CreateStyle has no parameter for the shadow, so it is set directly to show that the copy
    // carries it as well.
    p.GetStyleP(0)->ShadowSizeDmm = 12;
    const int at = p.NeedStyleSimilarTo("Nuovo", "modello");
    ASSERT_EQ(at, 1);
    TQuilStyle* s = p.GetStyleP(at);
    EXPECT_EQ(s->Name, "Nuovo");
    EXPECT_EQ(p.GetStyle("Nuovo"), 1);
    EXPECT_EQ(s->Frame, 0x10154);
    EXPECT_EQ(s->ExtraFrame, 7);
    EXPECT_EQ(s->PenWidthDmm, 5);
    EXPECT_EQ(s->ShadowSizeDmm, 12);
    EXPECT_EQ(s->Font()->Name(), "Arial");
    EXPECT_EQ(s->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(s->Brush()->Color(), clYellow);
    // An existing name wins before the model matters: "altro" is not in the table, yet the answer
    // is still 1.
    EXPECT_EQ(p.NeedStyleSimilarTo("Nuovo", "altro"), 1);
    // Without a model the new style keeps the short form's values.
    const int plain = p.NeedStyleSimilarTo("Semplice", "manca");
    EXPECT_EQ(p.GetStyleP(plain)->Frame, 0);
}

TEST(Quilprinterstyles, CreateStyleFromAnElement) {
    TQuilPrinter p(nullptr);
    EXPECT_EQ(p.CreateStyle(static_cast<quilbase::clsXML*>(nullptr)), -1);
    quilbase::clsXML doc;
    ASSERT_GE(doc.Parse("<S><Style Name=\"Letto\"><Frame>4</Frame></Style>"
                        "<Style><Frame>8</Frame></Style></S>"),
              0);
    quilbase::clsXML* s = doc.FindPath("S");
    EXPECT_EQ(p.CreateStyle(s->ChildAt(0)), 0);
    EXPECT_EQ(p.GetStyleP(0)->Frame, 4);
    // Unlike CreateStyle with an empty name, which appends an entry, an element without a name is
    // refused and the count stays at 1.
    EXPECT_EQ(p.CreateStyle(s->ChildAt(1)), -1) << "a style without a name is not kept";
    EXPECT_EQ(p.GetStylesCount(), 1);
}

TEST(Quilprinterstyles, PreparingACanvasSizesEveryPenFromItsWidthInDmm) {
    printtest::TPagedPrinter p;
    p.SetPageWidthDmm(500);
    p.SetPageHeightDmm(500);
    p.CreateStyle("fine", 340, 0);
    p.CreateStyle("spesso", 340, 0);
    p.GetStyleP(1)->PenWidthDmm = 10;
    quilbase::clsXML doc;
    ASSERT_GE(doc.Parse("<Style Name=\"senza penna\"/>"), 0);
    p.CreateStyle(doc.FindPath("Style")); // read without a pen: nothing to size
    testsupport::Surface s(8, 8, 600);
    p.SetCanvas(&s.canvas, 0, 0);
    // 600 / 254 is 2.36 and rounds to 2; ten times that is 23.6 and rounds to 24.
    EXPECT_EQ(p.GetStyleP(0)->Pen()->Width(), 2);  // MulDiv(1, 600, 254)
    EXPECT_EQ(p.GetStyleP(1)->Pen()->Width(), 24); // MulDiv(10, 600, 254)
    EXPECT_EQ(p.GetStyleP(2)->Pen(), nullptr);
    testsupport::Surface screen(8, 8, 96);
    p.SetCanvas(&screen.canvas, 0, 0);
    // 96 / 254 rounds to 0, so the minimum of 1 applies. The pen had 2 pixels before: each
    // preparation starts again from PenWidthDmm, not from the last pixel width.
    EXPECT_EQ(p.GetStyleP(0)->Pen()->Width(), 1) << "never below one pixel";
}

TEST(Quilprinterstyles, TheEngineHandsStylesToItsEditorAndDetachesItWhenItGoes) {
    // Declared outside the block so that it is still alive when the engine is destroyed.
    TQuilStyleEditor editor(nullptr);
    {
        TQuilPrinter p(nullptr);
        p.SetStyleEditor(nullptr, "nessun editor: niente");
        p.SetQuilStyleEditor(&editor);
        p.CreateStyle("Testo", 340, 0);
        p.SetStyleEditor(p.GetStyleP(0), "Esempio");
        EXPECT_EQ(editor.GetQuilStyle(), p.GetStyleP(0));
        EXPECT_EQ(editor.GetText(), "Esempio");
    }
    // The style belonged to the engine's table, so a pointer left in the editor would dangle here.
    EXPECT_EQ(editor.GetQuilStyle(), nullptr);
}
