// Finestrastampe: the main window shown over the sample apportionment of
// Stampe.h, and the input a person gives it through Qt's window-system queue
// (so a window Qt counts as blocked by a modal one does not get it); the
// style dialog met as a person meets it; the same window on the
// apportionment's table with a print's boxes and dialogs answered as a
// person who prints answers them.
#pragma once

#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Style.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Forms.h"
#include "print/Gtable.h"
#include "print/Quilgrid.h"
#include "tests/app/Stampe.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/Shots.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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
        w->Stampe().CreaStampa();
        w->cornice->MostraScheda(w->tbsStampe);
        w->Stampe().ckConfiguraModulo->SetState(cbChecked);
        w->Stampe().ckConfiguraModuloClick(w->Stampe().ckConfiguraModulo);
        auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
        ASSERT_GE(
            moduli->FindRowByStrName("Nome", "Bollettini generici", TZorvanDataSet::dsFindFirst),
            0);
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
    }

    // The print of the template of that name, chosen among the print
    // page's templates.
    void Modulo(const char* nome) {
        ASSERT_GE(w->Find<TZorvanDataSet>("tblModuli")
                      ->FindRowByStrName("Nome", nome, TZorvanDataSet::dsFindFirst),
                  0)
            << nome;
        w->Stampe().CreaStampa();
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << nome;
    }

    // A point of the preview over a cell that has a style, as the style
    // dialog needs; (-1, -1) when there is none.
    TPoint CellaConStile() {
        for (int y = 10; y < w->Stampe().grdPrint->Height(); y += 7)
            for (int x = 10; x < w->Stampe().grdPrint->Width(); x += 7)
                if (GTableCell* c = w->Stampe().grdPrint->GetCellAt(x, y); c && c->GetStyleP())
                    return TPoint(x, y);
        return TPoint(-1, -1);
    }

    // A double click on the preview over a cell that has a style.
    void DoppioClicSuCella() {
        const TPoint at = CellaConStile();
        ASSERT_GE(at.x, 0) << "no cell with a style on the preview";
        QWidget* preview = w->Stampe().grdPrint->Widget();
        QTest::mouseDClick(WindowOf(preview), Qt::LeftButton, Qt::NoModifier,
                           preview->mapTo(preview->window(), QPoint(at.x, at.y)));
    }

    // The style dialog as a person meets it: apri shows it (a double click
    // on the preview, a command), usa works it once it is active and closes
    // it; every other modal request goes to risposta. Answers how many times
    // the dialog showed.
    int ConStile(const std::function<void()>& apri, const std::function<void(TfrmStyle&)>& usa,
                 const std::function<int(TModalRequest&)>& risposta) {
        QApplication::setActiveWindow(w->Widget());
        int shown = 0;
        TModalHookScope dialog([&](TModalRequest& r) {
            if (r.Kind != mkForm) return risposta(r);
            auto* form = static_cast<TForm*>(r.Form);
            ++shown;
            QTimer::singleShot(0, [&] {
                TfrmStyle& d = *frmStyle;
                EXPECT_TRUE(QTest::qWaitForWindowActive(WindowOf(d.Widget()),
                                                        testsupport::kHangBoundMs));
                usa(d);
                QTimer::singleShot(0, [&d] {
                    if (!d.Modal() || !d.Visible()) return;
                    ADD_FAILURE() << "the dialog stayed open";
                    d.Close();
                });
            });
            return form->RunModalLoop();
        });
        apri();
        QCoreApplication::processEvents();
        return shown;
    }

    std::unique_ptr<TfrmMainNimbra> w;
};

// The same window on its print page showing the apportionment's table
// ("Tabella di riparto"), its boxes and dialogs answered as a person who
// prints answers them: each box's text kept in boxes and its default button
// taken, the save dialog given saveAs (cancelled while it is empty), the
// print dialog confirmed, anything else cancelled. What the program hands
// the desktop to open is recorded, never opened.
class FinestraTabella : public FinestraStampe {
protected:
    void SetUp() override {
        FinestraStampe::SetUp();
        if (HasFatalFailure()) return;
        w->Stampe().CreaStampa(); // the window's first build does nothing
        w->cornice->MostraScheda(w->tbsStampe);
        Modulo("Tabella di riparto");
    }

    int Risposta(TModalRequest& r) {
        switch (r.Kind) {
        case mkMessageBox:
            boxes.push_back(r.Text.Str());
            return MessageBoxDefault(r.Flags);
        case mkSaveDialog:
            if (saveAs.empty()) return IDCANCEL;
            r.Value = saveAs.c_str();
            return IDOK;
        case mkPrintDialog:
            return IDOK;
        default:
            return IDCANCEL;
        }
    }

    // The window as shown, into the shots as name.png.
    void Foto(const std::string& name) {
        Application->ProcessMessages();
        w->Widget()->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath(name + ".png")));
    }

    // The boxes a print command shows, run as a person runs it: "Stampa su
    // PDF" saved as pdf, paper on a printer that writes the file carta.
    std::vector<std::string> Stampa(const char* comando, const std::string& pdf,
                                    const std::string& carta) {
        boxes.clear();
        saveAs = pdf;
        {
            testsupport::FilePrinter printer(carta, 100);
            w->Find<TAction>(comando)->Execute();
        }
        saveAs.clear();
        return boxes;
    }

    std::vector<std::string> boxes;
    std::string saveAs;
    testsupport::OpenerRecorder opener{File("opener")};

private:
    TModalHookScope hook_{[this](TModalRequest& r) { return Risposta(r); }};
};

} // namespace apptest
