// The print page in "configura modulo" on the screen: a cell's field edited
// in the designer's strip and confirmed as a person does (typed, then left),
// and the page count the status bar gives for each print built.
#include "app/Mainnimbra.h"
#include "app/Style.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanedit.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using apptest::Clicca;
using apptest::WindowOf;

class ConfiguraModulo : public apptest::FinestraStampe {
protected:
    void SetUp() override {
        FinestraStampe::SetUp();
        Designer();
        celle = w->Find<TZorvanDataSet>("tblCelleModulo");
        QApplication::setActiveWindow(w->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(WindowOf(w->Widget()), testsupport::kHangBoundMs));
    }

    // The drawn cell of the module cell id on the page shown, or null.
    GTableCell* Disegnata(int id) {
        auto* list = w->grdPrint->FreeCells(w->grdPrint->Page() + 1);
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->SourceId == id) return list->Get(i);
        return nullptr;
    }
    int Chiave() { return celle->GetIntFieldByName("idCellaModulo", kCurrentRow, kPlainField); }
    std::string Stato() { return w->lblStato->Panels(2)->Text.Str(); }

    TZorvanDataSet* celle = nullptr;
};

TEST_F(ConfiguraModulo, AConfirmedCellEditRedrawsThePreviewAndStaysOnTheCell) {
    // Each field typed as its value plus a step, in tenths of a millimetre.
    const struct {
        const char* edit;
        const char* field;
        int step;
        // How the drawn cell shows the new value.
        std::function<int(const GTableCell&)> drawn;
    } cases[] = {
        {"txtRigheX", "X", 100, [](const GTableCell& c) { return c.Rect.Left; }},
        {"txtRigheY", "Y", 50, [](const GTableCell& c) { return c.Rect.Top; }},
        {"txtRigheLarghezza", "W", -200, [](const GTableCell& c) { return c.Rect.Width(); }},
        {"txtRigheAltezza", "H", 30, [](const GTableCell& c) { return c.Rect.Height(); }},
    };
    const struct {
        const char* how;
        std::function<void(TfrmMainNimbra&)> leave;
    } confirms[] = {
        {"Tab", [](TfrmMainNimbra& f) { QTest::keyClick(WindowOf(f.Widget()), Qt::Key_Tab); }},
        {"Enter", [](TfrmMainNimbra& f) { QTest::keyClick(WindowOf(f.Widget()), Qt::Key_Return); }},
        {"a click on the preview's round field", [](TfrmMainNimbra& f) { Clicca(f.txtRound); }},
    };
    // The steps go one way and back in turn, so the cell stays on the page.
    int sign = 1;
    for (const auto& confirm : confirms) {
        sign = -sign;
        for (const auto& c : cases) {
            const std::string label = std::string(c.field) + " left by " + confirm.how;
            // A cell that is not the first of the list, chosen on the preview.
            celle->Last();
            const int id = Chiave();
            celle->First();
            ASSERT_NE(Chiave(), id) << "the last cell is not the first";
            GTableCell* cell = Disegnata(id);
            ASSERT_NE(cell, nullptr) << label;
            QWidget* preview = w->grdPrint->Widget();
            QTest::mouseClick(
                WindowOf(preview), Qt::LeftButton, Qt::NoModifier,
                preview->mapTo(preview->window(), QPoint(cell->Rect.Left + 2, cell->Rect.Top + 2)));
            ASSERT_EQ(Chiave(), id) << label << ": the click makes the cell current";
            const int before = c.drawn(*cell);
            const std::string sql =
                "select " + std::string(c.field) +
                " from ZSYSCELLEMODULO where idCellaModulo=" + std::to_string(id);
            const int value = w->archivio->QueryInt(sql.c_str(), -1, false) - sign * c.step;
            const std::string typed = std::to_string(value);

            auto* edit = w->Find<TZorvanEdit>(c.edit);
            Clicca(edit);
            ASSERT_EQ(QApplication::focusWidget(), edit->Widget()) << label;
            QTest::keyClick(WindowOf(edit->Widget()), Qt::Key_A, Qt::ControlModifier);
            for (const char digit : typed)
                QTest::keyClick(WindowOf(edit->Widget()), digit);
            confirm.leave(*w);

            EXPECT_EQ(w->archivio->QueryInt(sql.c_str(), -1, false), value) << label << ": written";
            EXPECT_EQ(Chiave(), id) << label << ": the fields stay on the edited cell";
            EXPECT_EQ(edit->Text().Str(), typed) << label;
            GTableCell* redrawn = Disegnata(id);
            ASSERT_NE(redrawn, nullptr) << label;
            EXPECT_NE(c.drawn(*redrawn), before) << label << ": the preview shows the new value";
        }
    }
    Application->ProcessMessages();
    w->Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath("configura-modulo-cella-modificata.png")));
}

TEST_F(ConfiguraModulo, TheStatusBarCountsThePagesOfEachPrintItShows) {
    auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
    // The slips one a page give three pages, three a page one; each print is
    // built twice, and another module comes between.
    const struct {
        const char* module;
        int slipsPerPage; // 0: as the module keeps it
    } cases[] = {
        {"Bollettini generici", 1}, {"Bollettini generici", 0}, {"Bollettini generici", 3},
        {"Bollettini generici", 0}, {"Tabella di riparto", 0},  {"Bollettini generici", 1},
        {"Tabella di riparto", 0},  {"Bollettini postali", 0},  {"Bollettini postali", 0},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.module) + " " + std::to_string(c.slipsPerPage);
        ASSERT_GE(moduli->FindRowByStrName("Nome", c.module, TZorvanDataSet::dsFindFirst), 0);
        if (c.slipsPerPage > 0) w->grdPrint->SetPageVerticalBands(c.slipsPerPage);
        w->CreaStampa();
        ASSERT_NE(w->StampaCorrente, nullptr) << label;
        EXPECT_EQ(Stato(), "pagina 1/" + std::to_string(w->grdPrint->TotalPages())) << label;
    }
}

// Page settings "Salva" writes in the style dialog lay the preview out
// again: the slips a page change its page count, and the status bar tells it.
TEST_F(ConfiguraModulo, PageSettingsSavedInTheStyleDialogLayThePreviewOutAgain) {
    w->grdPrint->SetPageVerticalBands(3);
    w->CreaStampa();
    ASSERT_EQ(w->grdPrint->TotalPages(), 1);
    auto* list = w->grdPrint->FreeCells(1);
    ASSERT_TRUE(list && list->Count() > 0);
    GTableCell* cell = list->Get(0);
    for (const int slips : {1, 3}) {
        TModalHookScope answer{[slips](TModalRequest& r) {
            auto* form = dynamic_cast<TfrmStyle*>(r.Form);
            if (r.Kind != mkForm || !form) return int(IDCANCEL);
            form->txtSaltoPagina->SetText(IntToStr(slips));
            form->cmdSalva->Click();
            return form->ModalResult();
        }};
        w->grdPrintDblClickCell(w->grdPrint, cell);
        EXPECT_EQ(w->grdPrint->PageVerticalBands(), slips);
        EXPECT_EQ(w->grdPrint->TotalPages(), slips == 1 ? 3 : 1) << slips;
        EXPECT_EQ(Stato(), "pagina 1/" + std::to_string(w->grdPrint->TotalPages())) << slips;
        cell = w->grdPrint->FreeCells(1)->Get(0);
    }
}

} // namespace
