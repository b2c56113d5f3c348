// The print style dialog's sheets as a person reads them: no control covers
// another, each caption fits its control, and the parameters' grid has its
// headings, or a note stands in its place when the print has no parameter.
#include "app/Style.h"
#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/app/Dialogostile.h"
#include "tests/support/Shots.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads a print and its style into the style dialog through Carica, then checks the state of the
// controls directly, without comparing pictures. One test walks the pages and measures the
// geometry of their controls; the other loads prints with and without parameters in turn and
// compares the grid's rows and the note. Both end by saving pictures of single sheets for a person
// to look at. The dialog, the grid and the style come from the base fixture, so Carica must run
// before anything is read.
class StyleSheets : public apptest::DialogoStile {
protected:
    void Foto(TTabSheet* sheet, const std::string& name) {
        dialog->pag->SetActivePage(sheet);
        dialog->Show();
        // Lets the pending layout and paint events run, so that the grab finds the sheet already
        // drawn.
        Application->ProcessMessages();
        dialog->Widget()->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath(name + ".png")));
        dialog->Hide();
    }
    // The grid's rows, each its cells joined by " | ".
    std::vector<std::string> Righe() {
        // Row 0 is the heading, so it comes back with the rest; a row of two empty cells gives " |
        // ".
        std::vector<std::string> rows;
        for (int r = 0; r < dialog->grdVars->RowCount(); ++r)
            rows.push_back(dialog->grdVars->Cells(0, r).Str() + " | " +
                           dialog->grdVars->Cells(1, r).Str());
        return rows;
    }
};

// The room a control's caption takes besides its text.
struct Didascalia {
    // Returns whether the control is of this kind and fills the text only then, so the caller must
    // skip the control on false.
    std::function<bool(TControl*, AnsiString&)> caption;
    // In pixels, added to the measured text: a button whose text measures 60 must be at least 72
    // wide.
    int room;
};

TEST_F(StyleSheets, NoControlOfASheetCoversAnotherAndEachCaptionFits) {
    dialog->Carica(grid.get(), style);
    const Didascalia kinds[] = {
        {[](TControl* c, AnsiString& text) {
             auto* l = dynamic_cast<TLabel*>(c);
             if (l) text = l->Caption();
             return l != nullptr;
         },
         0},
        // The button's frame and margins.
        {[](TControl* c, AnsiString& text) {
             auto* b = dynamic_cast<TButton*>(c);
             if (b) text = b->Caption();
             return b != nullptr;
         },
         12},
        // The box before the text.
        {[](TControl* c, AnsiString& text) {
             auto* b = dynamic_cast<TCustomCheckBox*>(c);
             if (b) text = b->Caption();
             return b != nullptr;
         },
         24},
    };
    for (int p = 0; p < dialog->pag->PageCount(); ++p) {
        TTabSheet* sheet = dialog->pag->Pages(p);
        const std::string where = sheet->Caption().Str();
        for (int i = 0; i < sheet->ControlCount(); ++i) {
            TControl* a = sheet->Controls(i);
            const TRect ra = a->BoundsRect();
            // Right is one past the last pixel, so a control that ends exactly at the client width
            // still fits.
            EXPECT_LE(ra.Right, sheet->ClientWidth()) << where << ": " << a->Name().Str();
            EXPECT_LE(ra.Bottom, sheet->ClientHeight()) << where << ": " << a->Name().Str();
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (int j = i + 1; j < sheet->ControlCount(); ++j) {
                // A hidden control covers nothing.
                if (!a->Visible() || !sheet->Controls(j)->Visible()) continue;
                const TRect rb = sheet->Controls(j)->BoundsRect();
                // The comparisons are strict, so touching edges pass: with one control ending at
                // 100 and the next starting at 100, 100 < 100 is false.
                const bool covers = ra.Left < rb.Right && rb.Left < ra.Right &&
                                    ra.Top < rb.Bottom && rb.Top < ra.Bottom;
                EXPECT_FALSE(covers) << where << ": " << a->Name().Str() << " and "
                                     << sheet->Controls(j)->Name().Str();
            }
            for (const Didascalia& kind : kinds) {
                AnsiString text;
                if (!kind.caption(a, text)) continue;
                TCanvas measure;
                // The width depends on the font, so the text is measured in the control's own.
                measure.Font()->Assign(a->Font());
                // An accelerator's "&" is not shown.
                std::string shown = text.Str();
                shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
                EXPECT_LE(measure.TextWidth(shown.c_str()) + kind.room, a->Width())
                    << where << ": " << a->Name().Str() << " cuts \"" << shown << "\"";
            }
        }
    }
    Foto(dialog->tbsPagina, "stile-pagina");
    Foto(dialog->tbsStile, "stile-stile");
}

TEST_F(StyleSheets, TheParametersGridHasItsHeadingsAndANoteTellsWhenThePrintHasNone) {
    const std::string heading =
        std::string(TfrmStyle::kColonneVariabili[0]) + " | " + TfrmStyle::kColonneVariabili[1];
    TQuilGrid other(nullptr);
    // Three variables are set but the rows expected below are two: "versione" must not appear in
    // the grid.
    for (const char* name : {"titolo", "versione", "nota"})
        other.SetVarStr(name, "valore");
    TQuilStyle* otherStyle = other.GetStyleP(other.NeedStyle("altro", 340));
    // Loaded in turn: a print without parameters, one with, one without again.
    const struct {
        TQuilGrid* printer;
        TQuilStyle* style;
        std::vector<std::string> rows;
        bool any;
    } cases[] = {
        {grid.get(), style, {heading, " | "}, false},
        {&other, otherStyle, {heading, "titolo | valore", "nota | valore"}, true},
        {grid.get(), style, {heading, " | "}, false},
    };
    for (const auto& c : cases) {
        dialog->Carica(c.printer, c.style);
        EXPECT_EQ(Righe(), c.rows);
        EXPECT_EQ(dialog->grdVars->FixedRows(), 1);
        EXPECT_EQ(dialog->grdVars->Visible(), c.any);
        // Editing goes with the parameters, so the blank row can't be typed into.
        EXPECT_EQ(dialog->grdVars->Options().Contains(goEditing), c.any);
        EXPECT_EQ(dialog->lblNessunParametro->Visible(), !c.any);
    }
    // The loop ended on the print without parameters, so this picture shows the note; the other
    // print must be loaded again for the next one.
    Foto(dialog->tbsParametri, "stile-parametri-nessuno");
    dialog->Carica(&other, otherStyle);
    Foto(dialog->tbsParametri, "stile-parametri");
}

} // namespace
