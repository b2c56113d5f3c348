// Finestrastampe: the main window shown over the sample apportionment of
// Stampe.h, and the input a person gives it through Qt's window-system queue
// (so a window Qt counts as blocked by a modal one does not get it).
#pragma once

#include "app/Mainnimbra.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/app/Stampe.h"
#include "tests/support/Hangbound.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace apptest {

inline QWindow* WindowOf(QWidget* w) {
    return w->window()->windowHandle();
}

// A left click in the middle of the widget, through the window system.
inline void Clicca(QWidget* w) {
    QTest::mouseClick(WindowOf(w), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(w->window(), w->rect().center()));
}

inline void Clicca(TControl* control) {
    Clicca(control->Widget());
}

// The menu of the window's bar opened with a click, as a person opens it;
// null when it did not open.
inline QMenu* ApriMenu(TForm& form, const char* top) {
    QMenuBar* bar = form.MenuBar();
    if (!bar) return nullptr;
    for (QAction* a : bar->actions()) {
        if (a->text().remove('&') != top) continue;
        QTest::mouseClick(WindowOf(bar), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(bar->window(), bar->actionGeometry(a).center()));
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    return nullptr;
}

// A click on the open menu's item that reads text (its key after a tab
// left out); false when there is none.
inline bool CliccaVoce(QMenu* menu, const std::string& text) {
    for (QAction* a : menu->actions()) {
        if (a->text().section('\t', 0, 0).toStdString() != text) continue;
        QTest::mouseClick(WindowOf(menu), Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(a).center());
        return true;
    }
    return false;
}

// The main window on the screen over the sample, its first condominium and
// apportionment current; a voce of the use Domestico joins the tariff.
class FinestraStampe : public RipartoArchive {
protected:
    void SetUp() override {
        RipartoArchive::SetUp();
        Esempio();
        // Items of each unit's own use, which "Duplica voci uso..." copies; a
        // tariff that names uses must name every use its units have.
        const char* voce = "idVoce,idTariffa,Ordine,idUso,Tipo,Nome,Prezzo,Minimo,Massimo,"
                           "Infinito,Riproporziona,PerNumPersone,Formula,IVA";
        Riga("Voci", voce, "3,1,3,2,0,'Domestica',1,0,0,1,0,0,'',10");
        Riga("Voci", voce, "4,1,4,3,0,'Commerciale',1,0,0,1,0,0,'',10");
        w = FinestraSullArchivio();
        // Shown, the window opens the archive its settings name: this one.
        RegWriteString("\\Software\\Quil\\Nimbra", "Archive", File("riparti.dat").c_str());
        w->SplashMilliseconds = 0;
        w->Show();
        w->FormActivate(w.get());
        ASSERT_TRUE(w->archivio->GetConnected());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(w->Widget()), testsupport::kHangBoundMs));
        w->tblCondomini->FindRowByIntName("idCondominio", 1, TZorvanDataSet::dsFindFirst);
        w->Find<TZorvanDataSet>("tblRiparti")->First();
    }
    void TearDown() override {
        if (!w) return;
        TCloseAction action = caHide;
        w->FormClose(w.get(), action);
        w->Hide();
        w.reset();
    }

    // The print page with the designer on and the slips' print shown.
    void Designer() {
        w->CreaStampa();
        w->MostraScheda(w->tbsStampe);
        w->ckConfiguraModulo->SetState(cbChecked);
        w->ckConfiguraModuloClick(w->ckConfiguraModulo);
        auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
        ASSERT_GE(
            moduli->FindRowByStrName("Nome", "Bollettini generici", TZorvanDataSet::dsFindFirst),
            0);
        w->CreaStampa();
        ASSERT_NE(w->StampaCorrente, nullptr);
    }

    std::unique_ptr<TfrmMainNimbra> w;
};

} // namespace apptest
