// The print style dialog over a preview grid of its own: the frame lines,
// the alignment group, the option boxes, the page fields written by "Salva"
// and the print variables' grid.
#include "app/Style.h"

#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/app/Dialogostile.h"
#include "tests/app/Qtmodale.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The frame lines' rows (Style.def), as the dialog's tests read them.
enum class Ring { Outer, Inner };
// The order is fixed by EachFrameLineStandsWhereItsBitDraws, which casts a Side to int and uses it
// as the column of its bit table and as the index into the distances from the panel's edges. Ring
// picks the row of that table in the same way, Outer being 0 and Inner 1.
enum class Side { Top, Right, Bottom, Left };
// One frame line as a row. The shape is held as a pointer to member, so a test applies the row to
// whichever dialog it has with dialog.get()->*l.shape, and no component has to be looked up by its
// name.
struct LineRow {
    TShape* TfrmStyle::*shape;
    const char* name;
    int bit;
    Ring ring;
    Side side;
};
// The table is made by defining one row macro and then including the list. STYLE_LINE is defined
// again further down with another body and no #undef here, so the list itself has to drop each row
// macro at its end, and the row kinds left undefined here have to expand to nothing.
const LineRow kLines[] = {
#define STYLE_LINE(parent, name, bit, ring, side)                                                  \
    {&TfrmStyle::name, #name, bit, Ring::ring, Side::side},
#include "app/Style.def"
};

// The page fields' rows.
struct FieldRow {
    // The edit and the getter belong together: text saved from this edit is read back through this
    // getter. The getter is a member of the printer's class, and the tests call it on a grid. The
    // fallback is the value expected in the printer after an empty edit is saved.
    TCustomEdit* TfrmStyle::*edit;
    const char* caption;
    int (TQuilPrinter::*get)() const;
    int fallback;
};
// The order of these rows is also the order of Stato::page. The test of the ways out reads page[0]
// as the width and page[1] as the height, so those two rows have to stay first and second.
const FieldRow kFields[] = {
#define STYLE_FIELD(parent, label, caption, edit, top, get, set, fallback)                         \
    {&TfrmStyle::edit, caption, &TQuilPrinter::get, fallback},
#include "app/Style.def"
};

// The alignment group's rows.
struct AlignmentRow {
    // The caption, the style bit the item writes, and the way the sample text stands while the
    // item is chosen.
    const char* item;
    int bit;
    TAlignment sample;
};
// A row's position is its index in the radio group:
// EachAlignmentItemWritesItsBitAndStandsTheSample selects item i and expects the bit of row i. The
// position does not follow the size of the bit, since item 2 writes 0x800 and item 5 writes
// 0x8000.
const AlignmentRow kAlignments[] = {
#define STYLE_ALIGNMENT(group, item, bit, sample) {item, bit, sample},
#include "app/Style.def"
};

// Fixture of all the tests here. The base supplies the dialog, the grid that acts as printer and a
// style whose frame is 340. GoogleTest builds a new fixture for each test, so the counters below
// start from zero and changes to the style or the grid do not carry over.
class StyleDialog : public apptest::DialogoStile {
protected:
    // Runs the handler directly with the shape as its sender, without the window system, so the
    // dialog need not be visible. Clicca, further down, is the way through real mouse events.
    void Click(TShape* shape) { shape->OnMouseDown(shape, mbLeft, TShiftState(), 1, 1); }
    // A component by its name in the rows; frmStyle is the dialog itself.
    TComponent* Named(const char* name) {
        // A component is not among the components it owns, so FindComponent on the dialog would
        // not find the dialog itself, which rows name as a parent.
        if (dialog->Name() == name) return dialog.get();
        return dialog->FindComponent(name);
    }
    // The component of a row, of its class and under its parent; a windowed
    // one also next in its parent's tab order. Null (a failure) when missing.
    template <class T> T* Made(const char* name, const char* parent) {
        // The cast gives null both for a missing component and for one of another class, so a
        // single test covers both. Neither is counted in made, so the comparison with
        // ComponentCount at the end of the rows' test fails as well.
        auto* c = dynamic_cast<T*>(Named(name));
        if (!c) {
            ADD_FAILURE() << name << " is missing or of another class";
            return nullptr;
        }
        // Counted before the checks on parent and tab order: a misplaced component still has its
        // row, and must not upset the total too.
        ++made;
        EXPECT_EQ(c->Parent(), Named(parent)) << name;
        if constexpr (std::is_base_of_v<TWinControl, T>) {
            // The map starts each parent at 0 and goes up by one per windowed child, so the first
            // child met must have tab order 0 and the second 1. This holds only if Made is called
            // in the order of the rows. Labels and shapes are not windowed and take no number.
            EXPECT_EQ(c->TabOrder(), tabs[c->Parent()]++) << name << " in tab order";
        }
        return c;
    }
    // Reads the first column from row 0, so the heading "Parametro" is the first element and the
    // tests have to expect it.
    std::vector<std::string> Variables() {
        std::vector<std::string> names;
        for (int r = 0; r < dialog->grdVars->RowCount(); ++r)
            names.push_back(dialog->grdVars->Cells(0, r).Str());
        return names;
    }

    int made = 0;                     // components found by Made
    std::map<TWinControl*, int> tabs; // windowed children met, by parent
};

// Covers the load, which paints each line from the frame word, and the click, which changes the
// word and the colour together.
TEST_F(StyleDialog, OuterLinesOfFrame340AreBlackAndAClickTogglesAnInnerOne) {
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->Caption(), "Stile di stampa: prova");
    // Frame 340 is the four outer lines.
    for (const LineRow& l : kLines) {
        // The pointer to member picks this row's shape out of the dialog under test. The shape's
        // Tag carries its bit.
        TShape* shape = dialog.get()->*l.shape;
        EXPECT_EQ(shape->Tag(), l.bit) << l.name;
        EXPECT_EQ(shape->Brush()->Color(), l.ring == Ring::Outer ? clBlack : clWhite) << l.name;
    }
    Click(dialog->Shape5);
    // 340 is 256 + 64 + 16 + 4, so bit 8 is clear at first: the first click gives 348 and the
    // second brings back 340. The outer lines must come through both clicks untouched.
    EXPECT_EQ(style->Frame, 340 | 8);
    EXPECT_EQ(dialog->Shape5->Brush()->Color(), clBlack);
    Click(dialog->Shape5);
    EXPECT_EQ(style->Frame, 340);
    EXPECT_EQ(dialog->Shape5->Brush()->Color(), clWhite);

    // A picture of the tab "Stile" with one inner line drawn.
    Click(dialog->Shape8);
    // The picture is saved for the eye and no expectation reads it.
    dialog->Show();
    QImage picture = dialog->Widget()->grab().toImage();
    picture.save(QString::fromStdString(testsupport::ShotPath("style-dialog.png")));
    dialog->Hide();
}

TEST_F(StyleDialog, TheAlignmentGroupKeepsOneOfTheSixBits) {
    // Loading shows the last bit present and writes it back alone.
    style->SetFrame(340 | 0x400 | 0x8000);
    dialog->Carica(grid.get(), style);
    // Both 0x400 and 0x8000 were set. The item shown is the one for 0x8000, and the mask 0xFC00,
    // which spans the six bits from 0x400 to 0x8000, shows that 0x400 has gone from the style as
    // soon as it is loaded.
    EXPECT_EQ(dialog->ckAllineamento->ItemIndex(), 5);
    EXPECT_EQ(style->Frame & 0xFC00, 0x8000);
    EXPECT_EQ(dialog->lblText->Alignment(), taLeftJustify) << "an alternate shows at the left";
    // Setting the index is enough for the style to change; unlike the option boxes below, no
    // handler is called by hand. The new bit replaces the old one, so the frame goes from 340 |
    // 0x8000 to 340 | 0x800.
    dialog->ckAllineamento->SetItemIndex(2); // "&Centrato"
    EXPECT_EQ(dialog->ckAllineamento->Items()->Strings(2), "&Centrato");
    EXPECT_EQ(style->Frame, 340 | 0x800);
    EXPECT_EQ(dialog->lblText->Alignment(), taCenter);
    style->SetFrame(340 | 0x1000);
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->lblText->Alignment(), taRightJustify);

    // None of them: no item, nothing written back.
    TQuilStyle* plain = grid->GetStyleP(grid->NeedStyle("liscio", 340));
    // A new dialog, because the first one already has an item selected by the loads above. Here -1
    // shows what a load does when nothing was selected before it.
    auto fresh = std::make_unique<TfrmStyle>(nullptr);
    fresh->Carica(grid.get(), plain);
    EXPECT_EQ(fresh->ckAllineamento->ItemIndex(), -1);
    EXPECT_EQ(plain->Frame, 340);
}

TEST_F(StyleDialog, OptionBoxesWriteTheirBitsAsTheyAreLoadedAndClicked) {
    // The options lie in two words: 0x80000 in Frame is the bar code box, 0x800000 in ExtraFrame
    // the box for borders on empty cells. The extra 1 belongs to neither and is there to show that
    // clearing 0x800000 leaves its neighbours alone.
    style->SetFrame(340 | 0x80000);
    style->SetExtraFrame(0x800000 | 1);
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->ckBarCode->State(), cbChecked);
    EXPECT_EQ(dialog->ckFixedSpace->State(), cbUnchecked);
    EXPECT_EQ(dialog->ckNoBorderIfEmpty->State(), cbChecked);
    // The state is set first and the handler called after it, as a real click does, because the
    // handler has to find the new state. Calling them the other way round would have it work from
    // the old one.
    dialog->ckFixedSpace->SetState(cbChecked);
    dialog->ckFixedSpace->OnClick(dialog->ckFixedSpace);
    EXPECT_EQ(style->Frame, 340 | 0x80000 | 0x10000000);
    dialog->ckNoBorderIfEmpty->SetState(cbUnchecked);
    dialog->ckNoBorderIfEmpty->OnClick(dialog->ckNoBorderIfEmpty);
    // 0x800001 without 0x800000 leaves 1.
    EXPECT_EQ(style->ExtraFrame, 1) << "other bits of ExtraFrame stay";
}

TEST_F(StyleDialog, PageFieldsReachThePrinterOnlyWithSalva) {
    dialog->Carica(grid.get(), style);
    // The button fills in the fields of the page and nothing else, which is why the grid still
    // answers 2100 on the next line.
    dialog->BitBtn1->Click(); // A3
    EXPECT_EQ(grid->PageWidthDmm(), 2100) << "not before Salva";
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageWidthDmm(), 2970);
    EXPECT_EQ(grid->PageHeightDmm(), 4200);
    EXPECT_EQ(dialog->pag->ActivePage(), dialog->tbsStile);

    // Loads the page fields again from the grid. A3 is then put in and its sides exchanged, 2970 x
    // 4200 becoming 4200 x 2970, and the orientation is chosen separately through its picture. The
    // save must carry all of it, with the bands typed into txtSaltoPagina.
    dialog->CaricaPagina();
    dialog->BitBtn1->Click();
    dialog->cmdSwap->Click();
    dialog->shpLandscape->OnMouseDown(dialog->shpLandscape, mbLeft, TShiftState(), 1, 1);
    EXPECT_EQ(dialog->ckLandscape->State(), cbChecked);
    EXPECT_EQ(dialog->ckPortrait->State(), cbUnchecked);
    dialog->txtSaltoPagina->SetText("3");
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageWidthDmm(), 4200);
    EXPECT_EQ(grid->PageHeightDmm(), 2970);
    EXPECT_EQ(grid->PageOrientation(), 1);
    EXPECT_EQ(grid->PageVerticalBands(), 3);

    // Back to 2100 x 2970, then the two fields are emptied one at a time. The width held 4200
    // before this save, so the 2100 found after it can only have been written now.
    dialog->cmdA4->Click();
    dialog->txtWidth->SetText("");
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageWidthDmm(), 2100) << "the width's default";
    EXPECT_EQ(grid->PageHeightDmm(), 2970);
    dialog->txtHeight->SetText("");
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageHeightDmm(), 2970) << "the height's default";
}

// Each page field reaches its own setting of the printer with "Salva", and
// shows it again when the page is loaded; an empty one writes its default.
TEST_F(StyleDialog, EachPageFieldReachesItsOwnSettingAndAnEmptyOneItsDefault) {
    // Each round changes one setting to 123 and ends by putting its default there. That last step
    // is needed: the next round expects 123 in no setting but its own, and a value left behind
    // would fail it.
    for (const FieldRow& f : kFields) {
        SCOPED_TRACE(f.caption);
        dialog->Carica(grid.get(), style);
        TCustomEdit* edit = dialog.get()->*f.edit;
        // 123 has to be acceptable to each field in turn and must not be a value that another
        // setting holds, or the comparison with the other rows would mean nothing. It also has to
        // pass the check on margins, both as a margin and as the side of a page.
        edit->SetText("123");
        dialog->cmdSalva->Click();
        EXPECT_EQ((grid.get()->*f.get)(), 123);
        for (const FieldRow& other : kFields) {
            // Rows are told apart by their edit, as no two fields share one.
            if (other.edit != f.edit) {
                EXPECT_NE((grid.get()->*other.get)(), 123) << other.caption;
            }
        }
        // Emptied first, so that finding "123" afterwards proves CaricaPagina read it from the
        // printer and did not just leave the typed text.
        edit->SetText("");
        dialog->CaricaPagina();
        EXPECT_EQ(edit->Text(), "123");
        edit->SetText("");
        // The setting stands at 123 when the empty field is saved, so a save that skipped empty
        // fields would leave 123 and be caught.
        dialog->cmdSalva->Click();
        EXPECT_EQ((grid.get()->*f.get)(), f.fallback);
    }
}

// A field the printer cannot take is named in one warning; the dialog stays
// on the page with the text for correction and no field reaches the printer.
TEST_F(StyleDialog, APageFieldThePrinterCannotTakeIsRefusedAndNothingIsWritten) {
    // One refused text per case: words, values outside the bounds on either side, a grouped
    // number, a negative one, one too large for 32 bits and one with decimals. The named text may
    // be just the start of the warning, since it is searched for inside it.
    struct Case {
        TCustomEdit* TfrmStyle::*edit;
        const char* typed;
        const char* named;
    } cases[] = {
        {&TfrmStyle::txtLeft, "due", "\"Margine sinistro\" non accetta \"due\""},
        // The bounds as every refusal writes them: before, "da 1 a 50000".
        {&TfrmStyle::txtWidth, "0",
         "\"Larghezza\" non accetta \"0\": vi si scrive un numero "
         "intero da 1 a 50.000."},
        {&TfrmStyle::txtHeight, "50001", "\"Altezza\" non accetta \"50001\""},
        // Grouped as the bounds are, it reads two ways.
        {&TfrmStyle::txtHeight, "2.970",
         "\"Altezza\" non accetta \"2.970\", che si legge in due modi. Scrivi 2970."},
        {&TfrmStyle::txtTop, "-5", "\"Margine superiore\" non accetta \"-5\""},
        {&TfrmStyle::txtAltezzaBanda, "99999999999", "\"Distanza tra schede\""},
        {&TfrmStyle::txtBottom, "1,5", "\"Margine inferiore\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Loading again clears the text the last case left in its field. Without it, two wrong
        // fields would be present and the warning might name the earlier one.
        dialog->Carica(grid.get(), style);
        // In the case that tests the width itself, the next line replaces this text with "0".
        dialog->txtWidth->SetText("2970"); // a change that must not reach the printer
        (dialog.get()->*c.edit)->SetText(c.typed);
        std::string warned;
        {
            // The scope answers the warning and keeps its words, and it ends right after the
            // click, so a dialog asked for outside this block is not answered by it.
            TModalHookScope answer([&](TModalRequest& r) {
                warned = r.Text.Str();
                return IDOK;
            });
            dialog->cmdSalva->Click();
        }
        EXPECT_NE(warned.find(c.named), std::string::npos) << warned;
        EXPECT_EQ(dialog->pag->ActivePage(), dialog->tbsPagina);
        EXPECT_EQ((dialog.get()->*c.edit)->Text(), c.typed);
        // The width typed above is valid by itself in all cases but its own, yet it must not
        // arrive: the fields are all checked before the first one is written.
        EXPECT_EQ(grid->PageWidthDmm(), 2100);
        EXPECT_EQ(grid->PageLeftMargin(), 0);
    }
}

// Margins that leave the page no room (left + right at least its width, top
// + bottom at least its height, the page as it lies) are refused naming the
// page's size, and nothing reaches the printer. Before, a left margin of 3000
// on a page 2100 wide was taken, and every print of the template was blank.
TEST_F(StyleDialog, MarginsThatLeaveThePageNoRoomAreRefusedNamingItsSize) {
    // One text to type. A case can hold several, because the rule depends on two margins and a
    // side of the page together.
    struct Field {
        TCustomEdit* TfrmStyle::*edit;
        const char* typed;
    };
    // The limit is the sum of two margins reaching the side. Across 2100, 2050 + 50 is refused and
    // 2049 + 50, which leaves 1, is taken. Down 2970, 1500 + 1470 is refused. In landscape the
    // sides change places, so a left margin of 2500 fits within 2970, while 1000 + 1100 fills the
    // 2100 that are now the height.
    const struct Case {
        std::vector<Field> typed;
        bool landscape;
        // The whole text of the warning, compared byte for byte. \xE8 is the accented e in a
        // single-byte encoding. The space after it matters, because a hexadecimal escape goes on
        // for as long as hexadecimal digits follow.
        const char* warned; // "" when taken
        // The first margin of the pair that does not fit, or null where the margins are taken and
        // no focus is checked.
        TCustomEdit* TfrmStyle::*focus;
    } cases[] = {
        {{{&TfrmStyle::txtLeft, "3000"}},
         false,
         "I margini sinistro (3.000) e destro (0) non lasciano spazio alla stampa: la pagina di "
         "2.100 x 2.970 decimi di mm \xE8 larga 2.100.",
         &TfrmStyle::txtLeft},
        {{{&TfrmStyle::txtLeft, "2050"}, {&TfrmStyle::txtRight, "50"}},
         false,
         "I margini sinistro (2.050) e destro (50) non lasciano spazio alla stampa: la pagina di "
         "2.100 x 2.970 decimi di mm \xE8 larga 2.100.",
         &TfrmStyle::txtLeft},
        {{{&TfrmStyle::txtLeft, "2049"}, {&TfrmStyle::txtRight, "50"}}, false, "", nullptr},
        {{{&TfrmStyle::txtTop, "1500"}, {&TfrmStyle::txtBottom, "1470"}},
         false,
         "I margini superiore (1.500) e inferiore (1.470) non lasciano spazio alla stampa: la "
         "pagina di 2.100 x 2.970 decimi di mm \xE8 alta 2.970.",
         &TfrmStyle::txtTop},
        // A narrower page under the margins it had.
        {{{&TfrmStyle::txtLeft, "50"}, {&TfrmStyle::txtRight, "50"}, {&TfrmStyle::txtWidth, "100"}},
         false,
         "I margini sinistro (50) e destro (50) non lasciano spazio alla stampa: la pagina di "
         "100 x 2.970 decimi di mm \xE8 larga 100.",
         &TfrmStyle::txtLeft},
        // Landscape: the page lies 2970 wide and 2100 high.
        {{{&TfrmStyle::txtLeft, "2500"}}, true, "", nullptr},
        {{{&TfrmStyle::txtTop, "1000"}, {&TfrmStyle::txtBottom, "1100"}},
         true,
         "I margini superiore (1.000) e inferiore (1.100) non lasciano spazio alla stampa: la "
         "pagina orizzontale di 2.970 x 2.100 decimi di mm \xE8 alta 2.100.",
         &TfrmStyle::txtTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front().typed);
        // The cases that are taken write to the grid, so the page and the margins are put back
        // before each one. Otherwise the 2049 saved by the third case would still be there for the
        // fourth.
        grid->SetPageWidthDmm(2100);
        grid->SetPageHeightDmm(2970);
        grid->SetPageOrientation(0);
        // The four setters have one and the same type, which lets the braced list be deduced and
        // each be called through the pointer.
        for (auto set : {&TQuilPrinter::SetPageLeftMargin, &TQuilPrinter::SetPageRightMargin,
                         &TQuilPrinter::SetPageTopMargin, &TQuilPrinter::SetPageBottomMargin})
            (grid.get()->*set)(0);
        dialog->Carica(grid.get(), style);
        // The dialog is shown with the page tab in front because a refusal moves the focus to an
        // edit, and Qt gives the focus only to a visible widget.
        dialog->Show();
        dialog->pag->SetActivePage(dialog->tbsPagina);
        for (const Field& f : c.typed)
            (dialog.get()->*f.edit)->SetText(f.typed);
        // The handler takes the box it is given as the choice, so passing ckLandscape turns the
        // page without touching the box's state first.
        if (c.landscape) dialog->ckOrientamentoClick(dialog->ckLandscape);
        // A list and not one string, so that a second warning for the same save would make the
        // comparison below fail.
        std::vector<std::string> warned;
        {
            TModalHookScope answer([&](TModalRequest& r) {
                warned.push_back(r.Text.Str());
                return IDOK;
            });
            dialog->cmdSalva->Click();
        }
        if (*c.warned == 0) {
            // The streamed message is evaluated only when the expectation fails, which is when the
            // list has an element, so front() is not called on an empty list.
            EXPECT_TRUE(warned.empty()) << warned.front();
            for (const Field& f : c.typed)
                for (const FieldRow& row : kFields)
                    if (row.edit == f.edit) {
                        // The case knows the edit but not the getter. The row with the same edit
                        // supplies it, and the typed text is turned into a number for the
                        // comparison.
                        EXPECT_EQ((grid.get()->*row.get)(), StrToInt(f.typed)) << row.caption;
                    }
            EXPECT_EQ(grid->PageOrientation(), c.landscape ? 1 : 0);
        } else {
            EXPECT_EQ(warned, std::vector<std::string>{c.warned});
            EXPECT_EQ(dialog->pag->ActivePage(), dialog->tbsPagina);
            // focusWidget() gives the child that holds the focus within this window, whether or
            // not the window is the active one on the screen.
            EXPECT_EQ(dialog->Widget()->focusWidget(), (dialog.get()->*c.focus)->Widget())
                << "the margin to correct takes the focus";
            for (const Field& f : c.typed)
                EXPECT_EQ((dialog.get()->*f.edit)->Text(), f.typed) << "kept for correction";
            EXPECT_EQ(grid->PageWidthDmm(), 2100) << "nothing reaches the printer";
            EXPECT_EQ(grid->PageLeftMargin(), 0);
            EXPECT_EQ(grid->PageTopMargin(), 0);
            EXPECT_EQ(grid->PageOrientation(), 0);
        }
        dialog->Hide();
    }
}

TEST_F(StyleDialog, VariablesLeaveOutThePageOnesAndAnEditReachesThePrinterAtOnce) {
    // Three of these five belong to the page and are left out of the grid although their names are
    // written with different capitals. The two others must appear in the order in which they were
    // set.
    for (const char* name : {"titolo", "VERSIONE", "AltezzaBanda", "bandeperpagina", "nota"})
        grid->SetVarStr(name, "valore");
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(Variables(), (std::vector<std::string>{"Parametro", "titolo", "nota"}));
    EXPECT_EQ(dialog->grdVars->FixedRows(), 1);
    EXPECT_EQ(dialog->grdVars->FixedCols(), 1);

    // Column 1 holds the values, and row 2 is "nota": row 0 is the heading and row 1 "titolo".
    dialog->grdVars->SetCol(1);
    dialog->grdVars->SetRow(2);
    dialog->grdVars->ShowEditor();
    // An assertion that ends the test, since the next line goes through the pointer.
    ASSERT_NE(dialog->grdVars->InplaceEditor(), nullptr);
    dialog->grdVars->InplaceEditor()->SetText("Condominio Aurora");
    // Neither "Salva" nor closing the editor comes in between, so the change of text alone writes
    // the variable. "titolo" is read as well, to show that the edit reached its own row and no
    // other.
    EXPECT_EQ(grid->GetVarStr("nota").ToStd(), "Condominio Aurora");
    EXPECT_EQ(grid->GetVarStr("titolo").ToStd(), "valore");

    // A printer without variables shows none of the last one's.
    TQuilGrid empty(nullptr);
    TQuilStyle* other = empty.GetStyleP(empty.NeedStyle("altro", 340));
    dialog->Carica(&empty, other);
    // A grid must keep at least one row beyond its fixed ones, so with no variables an empty row
    // stays under the heading and the grid is hidden instead.
    EXPECT_EQ(Variables(), (std::vector<std::string>{"Parametro", ""}));
    EXPECT_FALSE(dialog->grdVars->Visible());
}

TEST_F(StyleDialog, ThePrintersSheetReachesThePrinterAtOnceAndThePicturesChooseTheOrientation) {
    testsupport::TempDir dir;
    // Declared after the directory and so destroyed before it, while the folder for its file still
    // exists.
    testsupport::FilePrinter printer(dir.File("a3.pdf"), 150, QPageSize::A3,
                                     QPageLayout::Landscape);
    dialog->Carica(grid.get(), style);
    dialog->cmdLeggiStampante->Click();
    // Without "Salva": the sheet is the printer's already.
    EXPECT_EQ(dialog->txtWidth->Text(), IntToStr(grid->PageWidthDmm()));
    // The test does not say which orientation the printer must report. It asks that the box and
    // the grid agree, whichever it is.
    EXPECT_EQ(grid->PageOrientation() != 0, dialog->ckLandscape->State() == cbChecked);
    // The width was 2100 before the click, so another value shows that the sheet was written by
    // the button itself.
    EXPECT_NE(grid->PageWidthDmm(), 2100);

    dialog->shpPortrait->OnMouseDown(dialog->shpPortrait, mbLeft, TShiftState(), 1, 1);
    EXPECT_EQ(dialog->ckPortrait->State(), cbChecked);
    EXPECT_EQ(dialog->ckLandscape->State(), cbUnchecked);
    dialog->shpLandscape->OnMouseDown(dialog->shpLandscape, mbLeft, TShiftState(), 1, 1);
    EXPECT_EQ(dialog->ckLandscape->State(), cbChecked);
    EXPECT_EQ(dialog->ckPortrait->State(), cbUnchecked);
}

TEST_F(StyleDialog, FontAndColourComeFromTheirDialogs) {
    dialog->Carica(grid.get(), style);
    // One hook answers both dialogs, telling them apart by the kind of request, and cancels
    // anything else. It fills the request in place, and the dialog's code reads the choice from
    // there when IDOK comes back.
    TModalHookScope answers{[](TModalRequest& r) {
        if (r.Kind == mkFontDialog) {
            r.Font.Name = "Courier New";
            r.Font.Size = 14;
            r.Font.Style = 1;
            return IDOK;
        }
        if (r.Kind == mkColorDialog) {
            // A TColor has blue in its high byte and red in its low one, so this is red EE, green
            // FF and no blue.
            r.Color = 0x00FFEE;
            return IDOK;
        }
        return IDCANCEL;
    }};
    dialog->cmdCarattere->Click();
    ASSERT_NE(style->Font(), nullptr);
    EXPECT_EQ(style->Font()->Name(), "Courier New");
    EXPECT_EQ(style->Font()->Size(), 14);
    EXPECT_EQ(dialog->lblText->Font()->Name(), "Courier New");
    dialog->cmdColor->Click();
    // Choosing a colour must leave the style with a brush, and a solid one, as otherwise the
    // colour would not fill the cell. The sample's panel takes the same colour at once.
    ASSERT_NE(style->Brush(), nullptr);
    EXPECT_EQ(style->Brush()->Color(), static_cast<TColor>(0x00FFEE));
    EXPECT_EQ(style->Brush()->Style(), bsSolid);
    EXPECT_EQ(dialog->panFrame->Color(), static_cast<TColor>(0x00FFEE));
}

TEST_F(StyleDialog, WithoutAStyleTheStyleHandlersDoNothing) {
    // The printer is given but the style is null, so the handlers of the style tab have nothing to
    // write to and have to notice it themselves.
    dialog->Carica(grid.get(), nullptr);
    // No dialog is asked for (the strict hook would fail the test).
    dialog->cmdCarattere->Click();
    dialog->cmdColor->Click();
    Click(dialog->Shape4);
    EXPECT_EQ(style->Frame, 340);
}

// Every row made its component: class, member, parent, caption, bounds and
// handler as the row says, and the windowed ones of a parent tab in the
// order of the rows.
TEST_F(StyleDialog, EveryRowMakesItsComponentAsItSays) {
    // The macros below join this reference to the name in the row, as in d.name. The same name is
    // also turned into a string for the lookup, so a member and its component's Name have to
    // agree. The dialog is looked at as it was constructed, with no load before.
    TfrmStyle& d = *dialog;
    // Sheets and alignment items are numbered as their rows go by. Each number is the index
    // expected for the next one, and the totals are compared with the dialog's own counts at the
    // end.
    int sheets = 0, items = 0;
#define STYLE_PAGES(parent, name, left, top, width, height)                                        \
    if (auto* c = Made<TPageControl>(#name, #parent)) {                                            \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
    }
// Sheets have no bounds of their own to check. What counts is the order: the first row must be
// page 0, the second page 1.
#define STYLE_SHEET(pages, name, caption)                                                          \
    if (auto* c = Made<TTabSheet>(#name, #pages)) {                                                \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Caption(), caption);                                                          \
        EXPECT_EQ(c->PageControl(), Named(#pages)) << #name;                                       \
        EXPECT_EQ(c->PageIndex(), sheets++) << #name;                                              \
    }
// A field is two components. Both are looked up before either is tested, so one that is missing
// does not hide the other, and each is counted.
#define STYLE_FIELD(parent, label, caption, edit, top, get, set, fallback)                         \
    {                                                                                              \
        auto* l = Made<TLabel>(#label, #parent);                                                   \
        auto* e = Made<TCustomEdit>(#edit, #parent);                                               \
        if (l && e) {                                                                              \
            EXPECT_EQ(e, d.edit);                                                                  \
            EXPECT_EQ(l->Caption(), caption);                                                      \
            EXPECT_EQ(e->Top(), top) << #edit;                                                     \
            /* The label stands left of its edit, on the edit's line. */                           \
            EXPECT_LE(l->Left() + l->Width(), e->Left()) << #label;                                \
            EXPECT_GE(l->Top(), e->Top()) << #label;                                               \
            EXPECT_LE(l->Top() + l->Height(), e->Top() + e->Height()) << #label;                   \
        }                                                                                          \
    }
// Plain text: the row has no handler, and the component is found by its name without being
// compared with a member of the dialog.
#define STYLE_NOTE(parent, name, caption, left, top, width, height)                                \
    if (auto* c = Made<TLabel>(#name, #parent)) {                                                  \
        EXPECT_EQ(c->Caption(), caption);                                                          \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
    }
// An assigned OnClick is all that can be seen from here. What the handlers do is left to the tests
// that click them.
#define STYLE_CHECK(parent, name, caption, left, top, width, height, click)                        \
    if (auto* c = Made<TCustomCheckBox>(#name, #parent)) {                                         \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Caption(), caption);                                                          \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
        EXPECT_TRUE(static_cast<bool>(c->OnClick)) << #name;                                       \
    }
#define STYLE_SHAPE(parent, name, left, top, width, height, mouseDown)                             \
    if (auto* c = Made<TShape>(#name, #parent)) {                                                  \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
        EXPECT_TRUE(static_cast<bool>(c->OnMouseDown)) << #name;                                   \
    }
#define STYLE_BUTTON(parent, name, caption, left, top, width, height, click, hint)                 \
    if (auto* c = Made<TButton>(#name, #parent)) {                                                 \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Caption(), caption);                                                          \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
        EXPECT_EQ(c->Hint(), hint);                                                                \
        EXPECT_TRUE(static_cast<bool>(c->OnClick)) << #name;                                       \
    }
#define STYLE_PANEL(parent, name, left, top, width, height)                                        \
    if (auto* c = Made<TPanel>(#name, #parent)) {                                                  \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
        EXPECT_EQ(c->Color(), clWhite) << #name;                                                   \
    }
// The sample must have its parent's colour, or it would stand out as a patch on the panel.
#define STYLE_SAMPLE(parent, name, caption, left, top, width, height, click)                       \
    if (auto* c = Made<TLabel>(#name, #parent)) {                                                  \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Caption(), caption);                                                          \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
        EXPECT_EQ(c->Color(), c->Parent()->Color()) << #name;                                      \
        EXPECT_TRUE(static_cast<bool>(c->OnClick)) << #name;                                       \
    }
// No bounds are compared here, since the row gives none. Where each line stands is checked from
// its ring and side in the next test.
#define STYLE_LINE(parent, name, bit, ring, side)                                                  \
    if (auto* c = Made<TShape>(#name, #parent)) {                                                  \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Tag(), bit) << #name;                                                         \
        EXPECT_TRUE(static_cast<bool>(c->OnMouseDown)) << #name;                                   \
    }
#define STYLE_GROUP(parent, name, caption, left, top, width, height, click)                        \
    if (auto* c = Made<TCustomRadioGroup>(#name, #parent)) {                                       \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Caption(), caption);                                                          \
        EXPECT_EQ(c->BoundsRect(), Bounds(left, top, width, height)) << #name;                     \
        EXPECT_TRUE(static_cast<bool>(c->OnClick)) << #name;                                       \
    }
// The rows carry the captions and the group holds them by position, so the counter is the index to
// read. It is compared with the count first, which keeps a row too many from reading past the last
// item. That row is then reported as a failure.
#define STYLE_ALIGNMENT(group, item, bit, sample)                                                  \
    if (auto* g = dynamic_cast<TCustomRadioGroup*>(Named(#group));                                 \
        g && items < g->Items()->Count()) {                                                        \
        EXPECT_EQ(g->Items()->Strings(items++), item);                                             \
    } else {                                                                                       \
        ADD_FAILURE() << item << " is no item of " << #group;                                      \
    }
#define STYLE_VARIABLES(parent, name, nameWidth, valueWidth)                                       \
    if (auto* c = Made<TStringGrid>(#name, #parent)) {                                             \
        EXPECT_EQ(c, d.name);                                                                      \
        EXPECT_EQ(c->Align(), alClient);                                                           \
        EXPECT_EQ(c->ColWidths(0), nameWidth);                                                     \
        EXPECT_EQ(c->ColWidths(1), valueWidth);                                                    \
    }
// These components are not visual: they have no parent and no tab order, so they do not go through
// Made and are counted by hand.
#define STYLE_DIALOG(name, kind)                                                                   \
    {                                                                                              \
        EXPECT_NE(dynamic_cast<kind*>(Named(#name)), nullptr) << #name;                            \
        EXPECT_EQ(Named(#name), d.name);                                                           \
        ++made;                                                                                    \
    }
#include "app/Style.def"
    // The rows have shown that nothing is missing. The three totals show the opposite, that the
    // dialog has no sheet, item or component without a row.
    EXPECT_EQ(sheets, d.pag->PageCount());
    EXPECT_EQ(items, d.ckAllineamento->Items()->Count());
    EXPECT_EQ(made, d.ComponentCount()) << "every component of the dialog has its row";
    EXPECT_EQ(d.pag->ActivePage(), d.tbsStile) << "the dialog opens on the style";
}

// Each frame line stands on the side its bit draws in the style word: the
// outer ones on the frame's edge, the inner ones inside them, all clear of
// the sample text.
TEST_F(StyleDialog, EachFrameLineStandsWhereItsBitDraws) {
    // Rows by ring and columns by side, in the order of the two enums, so a frame line's ring and
    // side lead straight to the bit it should carry.
    const int bits[2][4] = {{kTsTopLine, kTsRightLine, kTsBottomLine, kTsLeftLine},
                            {kTsTopLine2, kTsRightLine2, kTsBottomLine2, kTsLeftLine2}};
    const int w = dialog->panFrame->Width(), h = dialog->panFrame->Height();
    const TRect sample = dialog->lblText->BoundsRect();
    // Collects the bits met so far. An overlap would mean two shapes for one line of the frame,
    // and the comparison after the loop shows that none was left out.
    int all = 0;
    for (const LineRow& l : kLines) {
        SCOPED_TRACE(l.name);
        const int ring = static_cast<int>(l.ring), side = static_cast<int>(l.side);
        EXPECT_EQ(l.bit, bits[ring][side]);
        EXPECT_EQ(all & l.bit, 0) << "one line per bit";
        all |= l.bit;
        const TRect r = (dialog.get()->*l.shape)->BoundsRect();
        const bool across = l.side == Side::Top || l.side == Side::Bottom;
        // Top and bottom lines must be wider than high, the two sides higher than wide.
        EXPECT_EQ(across, r.Width() > r.Height());
        // The distance of the line from each edge of the panel, in the order of Side. An outer
        // line must be at 0 from its own edge. An inner one must be further away than its own
        // thickness: if it is 3 thick, it has to start at 4 or more.
        const int fromEdge[] = {r.Top, w - r.Right, h - r.Bottom, r.Left};
        const int thick = across ? r.Height() : r.Width();
        if (l.ring == Ring::Outer)
            EXPECT_EQ(fromEdge[side], 0);
        else
            EXPECT_GT(fromEdge[side], thick) << "clear of the outer line";
        // Two rectangles overlap when each starts before the other ends, in both directions. Lines
        // that just touch the sample's edge do not count: one whose Right equals sample.Left gives
        // false.
        const bool onSample = r.Left < sample.Right && sample.Left < r.Right &&
                              r.Top < sample.Bottom && sample.Top < r.Bottom;
        EXPECT_FALSE(onSample);
    }
    EXPECT_EQ(all, kTsFrameLines);
}

// Each item of the group writes its bit alone and stands the sample as the
// bit says: right, centred, or at the left (the alternates too).
TEST_F(StyleDialog, EachAlignmentItemWritesItsBitAndStandsTheSample) {
    dialog->Carica(grid.get(), style);
    // The loop pairs row i with item i, so a different count ends the test here.
    ASSERT_EQ(dialog->ckAllineamento->Items()->Count(), static_cast<int>(std::size(kAlignments)));
    int all = 0;
    for (int i = 0; i < static_cast<int>(std::size(kAlignments)); ++i) {
        const AlignmentRow& a = kAlignments[i];
        SCOPED_TRACE(a.item);
        EXPECT_EQ(all & a.bit, 0) << "one item per bit";
        all |= a.bit;
        // Worked out from the bit alone and compared with the row, so that the row's own sample is
        // tested too and not simply believed.
        const TAlignment stands = a.bit == kTsRight    ? taRightJustify
                                  : a.bit == kTsCentre ? taCenter
                                                       : taLeftJustify;
        EXPECT_EQ(a.sample, stands);
        dialog->ckAllineamento->SetItemIndex(i);
        // The item chosen in the round before must have lost its bit, or the frame would gather
        // one more at each step.
        EXPECT_EQ(style->Frame, 340 | a.bit);
        EXPECT_EQ(dialog->lblText->Alignment(), stands);
    }
    // Together the items cover exactly the mask the dialog uses for the alignment, so no bit of
    // the mask lacks an item.
    EXPECT_EQ(all, TfrmStyle::kMascheraAllineamento);
}

// A click on either orientation box chooses its orientation, also when the
// box was checked already (the click unchecked it first).
TEST_F(StyleDialog, AClickOnAnOrientationBoxChoosesItsOrientation) {
    dialog->Carica(grid.get(), style);
    // Each box comes twice. The first click may find it unchecked, the second surely finds it
    // checked, which is the case where the box has just lost its mark and the handler has to give
    // it back.
    const struct {
        TCustomCheckBox* TfrmStyle::*box;
        bool landscape;
    } clicks[] = {
        {&TfrmStyle::ckLandscape, true},
        {&TfrmStyle::ckLandscape, true},
        {&TfrmStyle::ckPortrait, false},
        {&TfrmStyle::ckPortrait, false},
    };
    for (const auto& c : clicks) {
        TCustomCheckBox* box = dialog.get()->*c.box;
        SCOPED_TRACE(box->Name().Str());
        // A check box changes its own state before its click handler runs. The two steps are done
        // here in that order.
        box->SetState(box->State() == cbChecked ? cbUnchecked : cbChecked);
        box->OnClick(box);
        EXPECT_EQ(dialog->ckLandscape->State(), c.landscape ? cbChecked : cbUnchecked);
        EXPECT_EQ(dialog->ckPortrait->State(), c.landscape ? cbUnchecked : cbChecked);
    }
    // The last click chose portrait, so the save must write 0.
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageOrientation(), 0);
}

// What the dialog can change, read from the style and the printer.
struct Stato {
    // The initial values stand for a style without font or brush. The flags font and brush tell
    // that case from a font or a brush that happens to have the same values.
    int frame = 0, extraFrame = 0;
    bool font = false, brush = false;
    std::string fontName;
    int fontSize = 0;
    bool bold = false;
    TColor brushColour = 0;
    // The page settings in the order of kFields, then the orientation as the last element.
    std::vector<int> page;
    std::string titolo;
    // Compares all the members, so one added here is compared by itself, but Leggi has to fill it
    // or the comparison will see just its initial value.
    bool operator==(const Stato&) const = default;
};

// Takes copies and keeps no pointer, so a snapshot stays as it was while the dialog goes on
// changing the style and the grid.
Stato Leggi(TQuilStyle& style, TQuilGrid& grid) {
    Stato s;
    s.frame = style.Frame;
    s.extraFrame = style.ExtraFrame;
    s.font = style.Font() != nullptr;
    // A style can be without font and without brush. Both pointers are tested before they are
    // read.
    if (style.Font()) {
        s.fontName = style.Font()->Name().Str();
        s.fontSize = style.Font()->Size();
        s.bold = style.Font()->Style().Contains(fsBold);
    }
    s.brush = style.Brush() != nullptr;
    if (style.Brush()) s.brushColour = style.Brush()->Color();
    for (const FieldRow& f : kFields)
        s.page.push_back((grid.*f.get)());
    s.page.push_back(grid.PageOrientation());
    s.titolo = grid.GetVarStr("titolo").ToStd();
    return s;
}

// A left click in the middle of the control, through the window system.
void Clicca(TControl* control, QPoint at = QPoint(-1, -1)) {
    QWidget* w = control->Widget();
    // A negative x stands for "no point given" and selects the centre; y is not looked at for
    // this.
    if (at.x() < 0) at = w->rect().center();
    // The event goes to the window and not to the widget, so Qt itself finds what lies under the
    // point. The control must therefore be on the visible tab, and the point has to be given in
    // the window's coordinates.
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(w->window(), at));
}

// Only "Salva" keeps what was changed in the dialog: closed by "Annulla",
// Escape or the title bar's X, in the layer's own modal loop, it gives back
// the style (its lines, options, font and colour, even where it had none)
// and the printer (page, orientation, parameters, also what "chiedi alla
// stampante" wrote at once) as they were when it opened.
TEST_F(StyleDialog, EveryWayOutButSalvaGivesTheStyleAndThePrinterBack) {
    testsupport::TempDir dir;
    testsupport::FilePrinter printer(dir.File("a3.pdf"), 150, QPageSize::A3,
                                     QPageLayout::Landscape);
    // The four ways differ just in the last step. What is changed before it is the same for all.
    enum class Modo { Salva, Annulla, Escape, X };
    const struct {
        const char* how;
        Modo modo;
    } ways[] = {
        {"Annulla", Modo::Annulla},
        {"Escape", Modo::Escape},
        {"the title bar's X", Modo::X},
        {"Salva", Modo::Salva},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // Two alignment bits, which loading leaves one of; no font, no brush.
        auto owned = std::make_unique<TQuilStyle>(way.how);
        // The test owns this style, and it is destroyed at the end of the round. A dialog that
        // still held it would then point at freed memory, hence the check on Style() after the
        // closing.
        TQuilStyle* fresh = owned.get();
        fresh->Frame = 340 | 0x400 | 0x8000;
        grid->SetVarStr("titolo", "Avviso");
        grid->SetPageWidthDmm(2100);
        grid->SetPageHeightDmm(2970);
        grid->SetPageOrientation(0);
        // Taken before Modifica loads the style, because loading alone already drops one of the
        // two alignment bits. A restore has to bring both back.
        const Stato before = Leggi(*fresh, *grid);
        // Declared empty here because the hook refers to it, and filled in below once the hook
        // exists. The hook calls it only when the dialog opens, and by then it is set.
        std::function<void()> act;
        int shown = 0;
        TModalHookScope hook([&](TModalRequest& r) {
            switch (r.Kind) {
            case mkForm: {
                auto* form = static_cast<TForm*>(r.Form);
                ++shown;
                // Queued before the modal loop is entered. The loop below does not return until
                // the dialog closes, so the steps can run only as an event from inside it.
                QTimer::singleShot(0, [&] { act(); });
                return form->RunModalLoop();
            }
            case mkFontDialog:
                r.Font.Name = "Courier New";
                r.Font.Size = 14;
                r.Font.Style = 1;
                // The conversion gives all the returns of the lambda the same type, as the
                // deduction of its result requires.
                return int(IDOK);
            case mkColorDialog:
                r.Color = 0x00FFEE;
                return int(IDOK);
            default:
                ADD_FAILURE() << "unexpected modal request: " << r.Text.Str();
                return int(IDCANCEL);
            }
        });
        act = [&] {
            TfrmStyle& d = *dialog;
            // Shown again with no other window, the test's screen does not
            // make it active by itself as a window manager does.
            QApplication::setActiveWindow(d.Widget());
            // Real mouse and key events follow, which need an active window. The wait has an upper
            // bound, so it ends in a failure and not in a test that never stops.
            EXPECT_TRUE(
                QTest::qWaitForWindowActive(d.Widget()->windowHandle(), testsupport::kHangBoundMs));
            // A parameter typed into its cell and confirmed.
            d.pag->SetActivePage(d.tbsParametri);
            // Row 1 is "titolo", the row under the heading. The cell is compared by name before
            // anything is typed into it.
            d.grdVars->SetCol(1);
            d.grdVars->SetRow(1);
            d.grdVars->ShowEditor();
            EXPECT_EQ(d.grdVars->Cells(0, 1), "titolo");
            ASSERT_NE(d.grdVars->InplaceEditor(), nullptr);
            d.grdVars->InplaceEditor()->SetText("Sollecito");
            d.grdVars->HideEditor();
            // The page from the printer, then A3 typed over it.
            d.pag->SetActivePage(d.tbsPagina);
            // This writes the printer's sheet into the grid at once, so the ways out without
            // saving have something real to take back. A3 is then put in the fields, which reach
            // the grid only with "Salva".
            Clicca(d.cmdLeggiStampante);
            Clicca(d.BitBtn1);
            // The style: a line, the alignment, an option, font and colour.
            d.pag->SetActivePage(d.tbsStile);
            // Turns bit 8 on, as it is clear in 340. The next line puts 0x800 in place of the
            // alignment bit that loading kept.
            Clicca(d.Shape5);
            d.ckAllineamento->SetItemIndex(2);
            Clicca(d.cmdCarattere);
            Clicca(d.cmdColor);
            // Clicked at the left, where the box itself is drawn. The centre of a wide check box
            // can lie beyond its caption, where Qt takes no click.
            Clicca(d.ckBarCode, QPoint(8, d.ckBarCode->Height() / 2));
            QWindow* window = d.Widget()->windowHandle();
            switch (way.modo) {
            case Modo::Salva:
                Clicca(d.cmdSalva);
                break;
            case Modo::Annulla:
                Clicca(d.cmdAnnulla);
                break;
            case Modo::Escape:
                QTest::keyClick(window, Qt::Key_Escape);
                break;
            case Modo::X:
                window->close();
                break;
            }
            // Queued after the way out was taken. If the dialog is still open by then, the failure
            // is noted and the dialog closed, so that Modifica returns and the remaining ways are
            // still tried. The pointer is copied because the reference d is gone when this runs.
            QTimer::singleShot(0, [form = &d] {
                if (!form->Modal() || !form->Visible()) return;
                ADD_FAILURE() << "the dialog stayed open";
                form->Close();
            });
        };
        // Blocks until the dialog is closed. The hook and act do their work inside this call, and
        // its result tells a save from the other ways out.
        const bool salvato = dialog->Modifica(grid.get(), fresh);
        // What the closing left waiting runs now, with the dialog closed.
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(salvato, way.modo == Modo::Salva);
        EXPECT_EQ(dialog->Style(), nullptr) << "the dialog lets go of the style";
        const Stato after = Leggi(*fresh, *grid);
        if (way.modo != Modo::Salva) {
            // The whole snapshot is compared at once. The message prints the parts most useful for
            // finding out what was not given back.
            EXPECT_TRUE(after == before)
                << "frame " << after.frame << " (was " << before.frame << "), font " << after.font
                << ", brush " << after.brush << ", page " << after.page[0] << "x" << after.page[1]
                << ", titolo " << after.titolo;
            continue;
        }
        // The starting bits 0x400 and 0x8000 are both gone: the item chosen put 0x800 in their
        // place. Bit 8 comes from the inner line and the last one from the bar code box.
        EXPECT_EQ(after.frame, 340 | 8 | 0x800 | TfrmStyle::kCodiceABarre);
        EXPECT_TRUE(after.font);
        EXPECT_EQ(after.fontName, "Courier New");
        EXPECT_TRUE(after.bold);
        EXPECT_TRUE(after.brush);
        EXPECT_EQ(after.brushColour, static_cast<TColor>(0x00FFEE));
        // The height and width of A3 upright, put in after the sheet read from the printer, so the
        // later of the two changes is the one saved.
        EXPECT_EQ(after.page[0], 2970);
        EXPECT_EQ(after.page[1], 4200);
        EXPECT_EQ(after.titolo, "Sollecito");
    }
}

// The font dialog opens on the face the font is drawn with: a size changed
// alone keeps bold and italic, and the family keeps its name, also when the
// machine draws it with another family or names its faces otherwise.
TEST_F(StyleDialog, ChangingOnlyTheSizeKeepsTheFontsNameBoldAndItalic) {
    // Here the requests are not answered by a prepared reply: a real Qt font dialog opens, and the
    // code below works it as a person would.
    const TModalHookScope qt(apptest::QtModalHook());
    // Names and styles are combined so that a lost bold or italic shows, and also one that was
    // added where there was none.
    const struct {
        const char* name;
        TFontStyles styles;
    } cases[] = {
        {"Verdana", TFontStyles{fsBold, fsItalic}},
        {"Verdana", TFontStyles{}},
        {"DejaVu Sans", TFontStyles{}},
        {"DejaVu Sans", TFontStyles{fsBold, fsItalic}},
        {"Liberation Sans", TFontStyles{fsItalic}},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.name) + (c.styles.Contains(fsBold) ? " bold" : "") +
                                  (c.styles.Contains(fsItalic) ? " italic" : "");
        style->SetFont(c.name, 10, c.styles, clBlack);
        dialog->Carica(grid.get(), style);
        bool typed = false;
        // A person selects the size, types 14 and presses OK.
        QTimer::singleShot(0, [&] {
            // The timer was queued before the click that opens the dialog and blocks, so this runs
            // inside the dialog's own loop. If some other widget, or none, is modal, it leaves
            // without typing, and the expectation on typed reports it.
            auto* box = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            // The size edit is recognised by its text, the 10 set above. The flag stops a second
            // edit with the same text from being typed into.
            for (QLineEdit* edit : box->findChildren<QLineEdit*>())
                if (edit->text() == "10" && !typed) {
                    edit->setFocus();
                    // Without the selection the new digits would be added to the 10 and not
                    // replace it.
                    edit->selectAll();
                    QTest::keyClicks(edit, "14");
                    typed = true;
                }
            // With no OK button to press the dialog is rejected, since otherwise the click that
            // opened it would not return.
            auto* buttons = box->findChild<QDialogButtonBox*>();
            QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                box->reject();
        });
        dialog->cmdCarattere->Click();
        EXPECT_TRUE(typed) << label;
        ASSERT_NE(style->Font(), nullptr) << label;
        EXPECT_EQ(style->Font()->Size(), 14) << label;
        EXPECT_EQ(style->Font()->Name().Str(), c.name) << label;
        // Compared as a whole set, so a style gained fails as much as one lost.
        EXPECT_EQ(style->Font()->Style(), c.styles) << label;
    }
}

} // namespace
