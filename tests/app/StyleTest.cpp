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
#include "tests/support/Fileprinter.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

class StyleDialog : public ::testing::Test {
protected:
    void SetUp() override {
        grid = std::make_unique<TQuilGrid>(nullptr);
        grid->SetPageWidthDmm(2100);
        grid->SetPageHeightDmm(2970);
        style = grid->GetStyleP(grid->NeedStyle("prova", 340));
        ASSERT_NE(style, nullptr);
        dialog = std::make_unique<TfrmStyle>(nullptr);
    }

    void Click(TShape* shape) { shape->OnMouseDown(shape, mbLeft, TShiftState(), 1, 1); }
    std::vector<std::string> Variables() {
        std::vector<std::string> names;
        for (int r = 0; r < dialog->grdVars->RowCount(); ++r)
            names.push_back(dialog->grdVars->Cells(0, r).Str());
        return names;
    }

    // Every message box or dialog the test did not expect fails it.
    TModalHookScope strict_{[](TModalRequest& r) {
        ADD_FAILURE() << "unexpected modal request: " << r.Text.Str();
        return IDCANCEL;
    }};
    std::unique_ptr<TQuilGrid> grid;
    TQuilStyle* style = nullptr;
    std::unique_ptr<TfrmStyle> dialog;
};

TEST_F(StyleDialog, OuterLinesOfFrame340AreBlackAndAClickTogglesAnInnerOne) {
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->Caption(), "Stile di stampa: prova");
    const struct {
        TShape* shape;
        int bit;
        TColor colour;
    } cases[] = {
        {dialog->Shape4, 4, clBlack},   {dialog->Shape2, 16, clBlack},
        {dialog->Shape3, 64, clBlack},  {dialog->Shape1, 256, clBlack},
        {dialog->Shape5, 8, clWhite},   {dialog->Shape8, 32, clWhite},
        {dialog->Shape6, 128, clWhite}, {dialog->Shape7, 512, clWhite},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.shape->Tag(), c.bit) << c.shape->Name().Str();
        EXPECT_EQ(c.shape->Brush()->Color(), c.colour) << c.shape->Name().Str();
    }
    Click(dialog->Shape5);
    EXPECT_EQ(style->Frame, 340 | 8);
    EXPECT_EQ(dialog->Shape5->Brush()->Color(), clBlack);
    Click(dialog->Shape5);
    EXPECT_EQ(style->Frame, 340);
    EXPECT_EQ(dialog->Shape5->Brush()->Color(), clWhite);

    // A picture of the tab "Stile" with one inner line drawn.
    Click(dialog->Shape8);
    dialog->Show();
    QImage picture = dialog->Widget()->grab().toImage();
    picture.save(QString::fromStdString(testsupport::ShotPath("style-dialog.png")));
    dialog->Hide();
}

TEST_F(StyleDialog, TheAlignmentGroupKeepsOneOfTheSixBits) {
    // Loading shows the last bit present and writes it back alone.
    style->SetFrame(340 | 0x400 | 0x8000);
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->ckAllineamento->ItemIndex(), 5);
    EXPECT_EQ(style->Frame & 0xFC00, 0x8000);
    EXPECT_EQ(dialog->lblText->Alignment(), taLeftJustify) << "an alternate shows at the left";
    dialog->ckAllineamento->SetItemIndex(2); // "&Centrato"
    EXPECT_EQ(dialog->ckAllineamento->Items()->Strings(2), "&Centrato");
    EXPECT_EQ(style->Frame, 340 | 0x800);
    EXPECT_EQ(dialog->lblText->Alignment(), taCenter);
    style->SetFrame(340 | 0x1000);
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->lblText->Alignment(), taRightJustify);

    // None of them: no item, nothing written back.
    TQuilStyle* plain = grid->GetStyleP(grid->NeedStyle("liscio", 340));
    auto fresh = std::make_unique<TfrmStyle>(nullptr);
    fresh->Carica(grid.get(), plain);
    EXPECT_EQ(fresh->ckAllineamento->ItemIndex(), -1);
    EXPECT_EQ(plain->Frame, 340);
}

TEST_F(StyleDialog, OptionBoxesWriteTheirBitsAsTheyAreLoadedAndClicked) {
    style->SetFrame(340 | 0x80000);
    style->SetExtraFrame(0x800000 | 1);
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(dialog->ckBarCode->State(), cbChecked);
    EXPECT_EQ(dialog->ckFixedSpace->State(), cbUnchecked);
    EXPECT_EQ(dialog->ckNoBorderIfEmpty->State(), cbChecked);
    dialog->ckFixedSpace->SetState(cbChecked);
    dialog->ckFixedSpace->OnClick(dialog->ckFixedSpace);
    EXPECT_EQ(style->Frame, 340 | 0x80000 | 0x10000000);
    dialog->ckNoBorderIfEmpty->SetState(cbUnchecked);
    dialog->ckNoBorderIfEmpty->OnClick(dialog->ckNoBorderIfEmpty);
    EXPECT_EQ(style->ExtraFrame, 1) << "other bits of ExtraFrame stay";
}

TEST_F(StyleDialog, PageFieldsReachThePrinterOnlyWithSalva) {
    dialog->Carica(grid.get(), style);
    dialog->BitBtn1->Click(); // A3
    EXPECT_EQ(grid->PageWidthDmm(), 2100) << "not before Salva";
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageWidthDmm(), 2970);
    EXPECT_EQ(grid->PageHeightDmm(), 4200);
    EXPECT_EQ(dialog->pag->ActivePage(), dialog->tbsStile);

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

    dialog->cmdA4->Click();
    dialog->txtWidth->SetText("");
    dialog->cmdSalva->Click();
    EXPECT_EQ(grid->PageWidthDmm(), 2100) << "the width's default";
    EXPECT_EQ(grid->PageHeightDmm(), 2970);
}

// A field the printer cannot take is named in one warning; the dialog stays
// on the page with the text for correction and no field reaches the printer.
TEST_F(StyleDialog, APageFieldThePrinterCannotTakeIsRefusedAndNothingIsWritten) {
    struct Case {
        TCustomEdit* TfrmStyle::*edit;
        const char* typed;
        const char* named;
    } cases[] = {
        {&TfrmStyle::txtLeft, "due", "\"Margine sinistro\" non accetta \"due\""},
        {&TfrmStyle::txtWidth, "0",
         "\"Larghezza\" non accetta \"0\": vi si scrive un numero "
         "intero da 1 a 50000."},
        {&TfrmStyle::txtHeight, "50001", "\"Altezza\" non accetta \"50001\""},
        {&TfrmStyle::txtTop, "-5", "\"Margine superiore\" non accetta \"-5\""},
        {&TfrmStyle::txtAltezzaBanda, "99999999999", "\"Distanza tra schede\""},
        {&TfrmStyle::txtBottom, "1,5", "\"Margine inferiore\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialog->Carica(grid.get(), style);
        dialog->txtWidth->SetText("2970"); // a change that must not reach the printer
        (dialog.get()->*c.edit)->SetText(c.typed);
        std::string warned;
        {
            TModalHookScope answer([&](TModalRequest& r) {
                warned = r.Text.Str();
                return IDOK;
            });
            dialog->cmdSalva->Click();
        }
        EXPECT_NE(warned.find(c.named), std::string::npos) << warned;
        EXPECT_EQ(dialog->pag->ActivePage(), dialog->tbsPagina);
        EXPECT_EQ((dialog.get()->*c.edit)->Text(), c.typed);
        EXPECT_EQ(grid->PageWidthDmm(), 2100);
        EXPECT_EQ(grid->PageLeftMargin(), 0);
    }
}

TEST_F(StyleDialog, VariablesLeaveOutThePageOnesAndAnEditReachesThePrinterAtOnce) {
    for (const char* name : {"titolo", "VERSIONE", "AltezzaBanda", "bandeperpagina", "nota"})
        grid->SetVarStr(name, "valore");
    dialog->Carica(grid.get(), style);
    EXPECT_EQ(Variables(), (std::vector<std::string>{"titolo", "nota"}));
    EXPECT_EQ(dialog->grdVars->FixedRows(), 0);
    EXPECT_EQ(dialog->grdVars->FixedCols(), 1);

    dialog->grdVars->SetCol(1);
    dialog->grdVars->SetRow(1);
    dialog->grdVars->ShowEditor();
    ASSERT_NE(dialog->grdVars->InplaceEditor(), nullptr);
    dialog->grdVars->InplaceEditor()->SetText("Condominio Aurora");
    EXPECT_EQ(grid->GetVarStr("nota").ToStd(), "Condominio Aurora");
    EXPECT_EQ(grid->GetVarStr("titolo").ToStd(), "valore");

    // A printer without variables leaves the grid as it was.
    TQuilGrid empty(nullptr);
    TQuilStyle* other = empty.GetStyleP(empty.NeedStyle("altro", 340));
    dialog->Carica(&empty, other);
    EXPECT_EQ(Variables(), (std::vector<std::string>{"titolo", "nota"}));
}

TEST_F(StyleDialog, ThePrintersSheetReachesThePrinterAtOnceAndThePicturesChooseTheOrientation) {
    testsupport::TempDir dir;
    testsupport::FilePrinter printer(dir.File("a3.pdf"), 150, QPageSize::A3,
                                     QPageLayout::Landscape);
    dialog->Carica(grid.get(), style);
    dialog->cmdLeggiStampante->Click();
    // Without "Salva": the sheet is the printer's already.
    EXPECT_EQ(dialog->txtWidth->Text(), IntToStr(grid->PageWidthDmm()));
    EXPECT_EQ(grid->PageOrientation() != 0, dialog->ckLandscape->State() == cbChecked);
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
    TModalHookScope answers{[](TModalRequest& r) {
        if (r.Kind == mkFontDialog) {
            r.Font.Name = "Courier New";
            r.Font.Size = 14;
            r.Font.Style = 1;
            return IDOK;
        }
        if (r.Kind == mkColorDialog) {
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
    ASSERT_NE(style->Brush(), nullptr);
    EXPECT_EQ(style->Brush()->Color(), static_cast<TColor>(0x00FFEE));
    EXPECT_EQ(style->Brush()->Style(), bsSolid);
    EXPECT_EQ(dialog->panFrame->Color(), static_cast<TColor>(0x00FFEE));
}

TEST_F(StyleDialog, WithoutAStyleTheStyleHandlersDoNothing) {
    dialog->Carica(grid.get(), nullptr);
    // No dialog is asked for (the strict hook would fail the test).
    dialog->cmdCarattere->Click();
    dialog->cmdColor->Click();
    Click(dialog->Shape4);
    EXPECT_EQ(style->Frame, 340);
}

} // namespace
