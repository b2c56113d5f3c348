// The program's modal dialogs over the main window, opened as a person opens
// them and closed in each way a person closes them (their buttons, Escape,
// the title bar's X), through the layer's own modal loop. Input goes through
// Qt's window-system queue, as the screen's does, so a main window that Qt
// still counts as blocked loses it. After each close the main window must
// take a click on its menu bar, hold no grab and have its focus back.
#include "QuilBase/Clsstring.h"
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Sceltalista.h"
#include "app/Style.h"
#include "components/controls/Zorvancheckbox.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanedit.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Clsstampa.h"
#include "print/Quilgrid.h"
#include "print/Quilstyle.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Hangbound.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The ways a person ends a dialog; the button is the dialog's own.
enum class Modo { Bottone, Annulla, Escape, X };

struct Chiusura {
    const char* how;
    Modo modo;
};

const Chiusura kChiusure[] = {
    {"its button", Modo::Bottone},
    {"its cancel button", Modo::Annulla},
    {"Escape", Modo::Escape},
    {"the title bar's X", Modo::X},
};

// The program's dialogs: how the main window opens one, the form shown, its
// confirming and cancelling buttons while it is shown, and whether it has a
// cancelling one.
struct Dialogo {
    const char* name;
    std::function<void()> open;
    std::function<TForm*()> form;
    std::function<TControl*(Modo)> button;
    bool annulla;
    // What the program reports once the dialog is confirmed, if anything.
    const char* resoconto = nullptr;
};

using apptest::Clicca;
using apptest::WindowOf;

class DialoghiModali : public apptest::FinestraStampe {
protected:
    // The item of the main menu, clicked as a person does: its menu opened
    // from the bar, then the item.
    void Menu(const char* top, const char* item) {
        QMenuBar* bar = w->MenuBar();
        ASSERT_NE(bar, nullptr);
        QAction* menu = nullptr;
        for (QAction* a : bar->actions())
            if (a->text().remove('&') == top) menu = a;
        ASSERT_NE(menu, nullptr) << top;
        QTest::mouseClick(WindowOf(bar), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(bar->window(), bar->actionGeometry(menu).center()));
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << top;
        for (QAction* a : popup->actions())
            if (a->text().remove('&') == item) {
                QTest::mouseClick(WindowOf(popup), Qt::LeftButton, Qt::NoModifier,
                                  popup->actionGeometry(a).center());
                return;
            }
        ADD_FAILURE() << item;
        popup->close();
    }

    // Whether the main window has its input back: nothing modal, no grab, the
    // focus where it was, and a click on its menu bar opens the menu.
    void ExpectFree(QWidget* focus, const std::string& label) {
        // The events the end left waiting (the window system's activation).
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << label;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << label;
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << label;
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << label;
        EXPECT_TRUE(w->Widget()->isEnabled()) << label;
        EXPECT_EQ(QApplication::activeWindow(), w->Widget()) << label;
        EXPECT_EQ(QApplication::focusWidget(), focus) << label << ": the focus given back";
        QMenuBar* bar = w->MenuBar();
        QTest::mouseClick(
            WindowOf(bar), Qt::LeftButton, Qt::NoModifier,
            bar->mapTo(bar->window(), bar->actionGeometry(bar->actions()[0]).center()));
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_NE(popup, nullptr) << label << ": a click on the menu bar opens File";
        if (popup) QTest::keyClick(WindowOf(popup), Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << label;
    }

    // Closes the dialog shown in the way of modo, with button for its buttons;
    // a dialog that did not close is closed from code, so nothing waits.
    static void Chiudi(TForm* form, Modo modo, TControl* button, const std::string& label) {
        const QPointer<QWidget> alive = form->Widget();
        switch (modo) {
        case Modo::Bottone:
        case Modo::Annulla:
            if (button)
                Clicca(button);
            else
                ADD_FAILURE() << label << ": no button";
            break;
        case Modo::Escape:
            QTest::keyClick(WindowOf(form->Widget()), Qt::Key_Escape);
            break;
        case Modo::X:
            // The title bar's X: the window system's close event, through the window.
            WindowOf(form->Widget())->close();
            break;
        }
        QTimer::singleShot(0, [form, alive, label] {
            if (!alive || !form->Modal() || !form->Visible()) return;
            ADD_FAILURE() << label << ": the dialog stayed open";
            form->Close();
        });
    }

    // Opens the dialog, which closes in c's way once its loop runs.
    void ApriEChiudi(const Dialogo& d, const Chiusura& c, const std::string& label) {
        int shown = 0;
        closer_ = [&](TForm* form) {
            ++shown;
            EXPECT_EQ(form, d.form()) << label;
            // A person acts on the dialog once the screen has made it active.
            EXPECT_TRUE(
                QTest::qWaitForWindowActive(WindowOf(form->Widget()), testsupport::kHangBoundMs))
                << label;
            EXPECT_EQ(QGuiApplication::modalWindow(), WindowOf(form->Widget())) << label;
            Chiudi(form, c.modo, d.button(c.modo), label);
        };
        d.open();
        closer_ = nullptr;
        EXPECT_EQ(shown, 1) << label;
    }

    // The dialog shown runs in the layer's modal loop, and closes as closer_
    // says once the loop runs; boxes are counted.
    TModalHookScope hook_{[this](TModalRequest& r) {
        if (r.Kind == mkForm) {
            auto* form = static_cast<TForm*>(r.Form);
            focus = QApplication::focusWidget();
            if (closer_) QTimer::singleShot(0, [this, form] { closer_(form); });
            return form->RunModalLoop();
        }
        boxes.push_back(r.Text.Str());
        return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : int(IDCANCEL);
    }};
    std::function<void(TForm*)> closer_;
    std::vector<std::string> boxes;
    // The focus when the last dialog opened.
    QWidget* focus = nullptr;
};

TEST_F(DialoghiModali, EveryDialogHowEverClosedGivesTheMainWindowItsInputBack) {
    Designer();
    auto* voci = w->Find<TZorvanDataSet>("tblVoci");
    ASSERT_GE(voci->FindRowByIntName("idVoce", 3, TZorvanDataSet::dsFindFirst), 0);
    const auto lista = [](Modo m) -> TControl* {
        if (!frmSceltaLista) return nullptr;
        return m == Modo::Bottone ? frmSceltaLista->cmdOk : frmSceltaLista->cmdCancel;
    };
    // The control that holds the focus when the dialog opens.
    const auto fuoco = [&](TWinControl* control) {
        control->SetFocus();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
    };
    const Dialogo dialoghi[] = {
        {"Duplicazione destinazioni d'uso",
         [&] {
             w->cornice->MostraScheda(w->tbsVoci);
             voci->FindRowByIntName("idVoce", 3, TZorvanDataSet::dsFindFirst);
             fuoco(w->Find<TWinControl>("grdVoci"));
             Menu("Tariffe", "Duplica voci uso...");
         },
         [] { return static_cast<TForm*>(frmSceltaLista); }, lista, true,
         "Nella tariffa Tariffa 2023 ho duplicato 1 voce dell'uso Domestico sull'uso "
         "Altri usi."},
        {"Scelta macro",
         [&] {
             w->cornice->MostraScheda(w->tbsStampe);
             fuoco(w->Stampe().txtRound);
             Clicca(w->Stampe().cmdMacro);
         },
         [] { return static_cast<TForm*>(frmSceltaLista); }, lista, true},
        {"Stile di stampa",
         [&] {
             w->cornice->MostraScheda(w->tbsStampe);
             fuoco(w->Stampe().txtRound);
             GTableCell* cell = nullptr;
             auto* list = w->Stampe().grdPrint->FreeCells(w->Stampe().grdPrint->Page() + 1);
             for (int i = 0; list && i < list->Count() && !cell; ++i)
                 if (list->Get(i)->SourceId > 0) cell = list->Get(i);
             ASSERT_NE(cell, nullptr);
             const TPoint at(cell->Rect.Left + 3, cell->Rect.Top + 3);
             QWidget* preview = w->Stampe().grdPrint->Widget();
             QTest::mouseDClick(WindowOf(preview), Qt::LeftButton, Qt::NoModifier,
                                preview->mapTo(preview->window(), QPoint(at.x, at.y)));
         },
         [] { return static_cast<TForm*>(frmStyle); },
         [](Modo m) -> TControl* {
             if (!frmStyle) return nullptr;
             return m == Modo::Bottone ? frmStyle->cmdSalva : frmStyle->cmdAnnulla;
         },
         true},
    };
    for (const Dialogo& d : dialoghi)
        for (const Chiusura& c : kChiusure) {
            if (c.modo == Modo::Annulla && !d.annulla) continue;
            const std::string label = std::string(d.name) + ", closed by " + c.how;
            QApplication::setActiveWindow(w->Widget());
            focus = nullptr;
            boxes.clear();
            ApriEChiudi(d, c, label);
            EXPECT_NE(focus, nullptr) << label;
            ExpectFree(focus, label);
            std::vector<std::string> expected;
            if (c.modo == Modo::Bottone && d.resoconto) expected.emplace_back(d.resoconto);
            EXPECT_EQ(boxes, expected) << label;
        }
}

// What the style dialog changed stays only when "Salva" closes it: closed any
// other way, the cell's style and the page are as they were, on the preview
// and in the module the archive keeps.
TEST_F(DialoghiModali, TheStyleDialogKeepsItsChangesOnlyWithSalva) {
    Designer();
    w->cornice->MostraScheda(w->tbsStampe);
    const int modulo = w->Find<TZorvanDataSet>("tblModuli")
                           ->GetIntFieldByName("idModulo", kCurrentRow, kPlainField);
    const std::string configurazione =
        "select Configurazione from ZSYSMODULI where idModulo=" + std::to_string(modulo);
    const auto conservata = [&] {
        return w->archivio->QueryStr(configurazione.c_str(), "<fail>").ToStd();
    };
    // A click on a check box's square, as a person ticks it.
    const auto Spunta = [](TControl* box) {
        QWidget* b = box->Widget();
        QTest::mouseClick(WindowOf(b), Qt::LeftButton, Qt::NoModifier,
                          b->mapTo(b->window(), QPoint(8, b->height() / 2)));
    };
    // What the dialog's changes below touch.
    struct Stato {
        int frame, extraFrame, width, height, orientation;
        bool operator==(const Stato&) const = default;
    };
    const auto stato = [&](const std::string& nome) {
        TQuilStyle* s = w->Stampe().grdPrint->GetStyleP(quilbase::clsString(nome.c_str()));
        EXPECT_NE(s, nullptr) << nome;
        if (!s) return Stato{};
        return Stato{s->Frame, s->ExtraFrame, w->Stampe().grdPrint->PageWidthDmm(),
                     w->Stampe().grdPrint->PageHeightDmm(), w->Stampe().grdPrint->PageOrientation()};
    };
    for (const Chiusura& c : kChiusure) {
        const std::string label = std::string("closed by ") + c.how;
        QApplication::setActiveWindow(w->Widget());
        GTableCell* cell = nullptr;
        auto* list = w->Stampe().grdPrint->FreeCells(w->Stampe().grdPrint->Page() + 1);
        for (int i = 0; list && i < list->Count() && !cell; ++i)
            if (list->Get(i)->SourceId > 0) cell = list->Get(i);
        ASSERT_NE(cell, nullptr) << label;
        ASSERT_NE(cell->GetStyleP(), nullptr) << label;
        const std::string nome = cell->GetStyleP()->Name.ToStd();
        const Stato prima = stato(nome);
        const std::string primaConservata = conservata();
        closer_ = [&](TForm* form) {
            EXPECT_TRUE(
                QTest::qWaitForWindowActive(WindowOf(form->Widget()), testsupport::kHangBoundMs))
                << label;
            // The inner top line, the bar code, an A3 page lying down.
            Clicca(frmStyle->Shape5);
            Spunta(frmStyle->ckBarCode);
            frmStyle->pag->SetActivePage(frmStyle->tbsPagina);
            Clicca(frmStyle->BitBtn1);
            Spunta(frmStyle->ckLandscape);
            Chiudi(form, c.modo,
                   c.modo == Modo::Bottone ? frmStyle->cmdSalva : frmStyle->cmdAnnulla, label);
        };
        const TPoint at(cell->Rect.Left + 3, cell->Rect.Top + 3);
        QWidget* preview = w->Stampe().grdPrint->Widget();
        QTest::mouseDClick(WindowOf(preview), Qt::LeftButton, Qt::NoModifier,
                           preview->mapTo(preview->window(), QPoint(at.x, at.y)));
        closer_ = nullptr;
        // What the closing left waiting runs now, with the dialog closed.
        QCoreApplication::processEvents();
        const Stato dopo = stato(nome);
        if (c.modo == Modo::Bottone) {
            EXPECT_EQ(dopo.frame, prima.frame | 8 | TfrmStyle::kCodiceABarre) << label;
            EXPECT_EQ(dopo.width, 2970) << label;
            EXPECT_EQ(dopo.height, 4200) << label;
            EXPECT_EQ(dopo.orientation, 1) << label;
            EXPECT_TRUE(conservata() != primaConservata) << label << ": the module keeps them";
            // Back as it was, for the ways out that follow.
            TQuilStyle* s = w->Stampe().grdPrint->GetStyleP(quilbase::clsString(nome.c_str()));
            s->SetFrame(prima.frame);
            w->Stampe().grdPrint->SetPageWidthDmm(prima.width);
            w->Stampe().grdPrint->SetPageHeightDmm(prima.height);
            w->Stampe().grdPrint->SetPageOrientation(prima.orientation);
            EXPECT_TRUE(w->Stampe().StampaCorrente->SaveConfiguration());
            w->Stampe().CreaStampa();
        } else {
            EXPECT_TRUE(dopo == prima)
                << label << ": frame " << dopo.frame << " (was " << prima.frame << "), page "
                << dopo.width << "x" << dopo.height;
            EXPECT_TRUE(conservata() == primaConservata) << label << ": the module as it was";
            // Built again, the preview still shows the module as it was.
            w->Stampe().CreaStampa();
            EXPECT_TRUE(stato(nome) == prima) << label << ": after a rebuild";
        }
    }
}

} // namespace
