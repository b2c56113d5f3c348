// The record bar's commands in the main menu: Modifica starts with "Nuovo
// record", "Cancella scheda" and "Ok", their keys shown beside them as Qt
// shows a menu's keys, each running the same action as the bar's button, so
// it acts on the current page and is enabled when the action is.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "platform/vcl/gui/Actnlist.h"
#include "tests/app/Finestra.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Shots.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::WindowOf;

class MenuRecord : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
        w->cornice->MostraScheda(w->tbsPersone);
        QApplication::setActiveWindow(w->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(WindowOf(w->Widget()), testsupport::kHangBoundMs));
    }

    // The menu of the bar opened with a click, as a person opens it; null
    // when it did not open.
    QMenu* Apri(const char* top) { return apptest::ApriMenu(*w, top); }

    // The menu's items as they read, "-" for a separator.
    static std::vector<std::string> Voci(QMenu* menu) {
        std::vector<std::string> out;
        for (QAction* a : menu->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    }

    static QAction* Voce(QMenu* menu, const std::string& text) {
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == text) return a;
        return nullptr;
    }

    // The window with its open menu over it, as the screen shows them.
    void FotoConMenu(QMenu* menu, const std::string& name) {
        QImage picture = w->Widget()->grab().toImage();
        QPainter painter(&picture);
        painter.drawPixmap(w->Widget()->mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        picture.save(QString::fromStdString(testsupport::ShotPath(name)));
    }

    std::vector<std::string> Persone() { return Column("select idPersona from Persone"); }
};

TEST_F(MenuRecord, ModificaShowsTheRecordCommandsWithTheirKeysAndTheirActionsState) {
    QMenu* menu = Apri("Modifica");
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> items = Voci(menu);
    const std::vector<std::string> first(items.begin(),
                                         items.begin() + std::min<size_t>(4, items.size()));
    EXPECT_EQ(first, (std::vector<std::string>{"Nuovo record\tIns", "Cancella scheda\tCtrl+Canc",
                                               "Ok\tF10", "-"}));
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    FotoConMenu(menu, "menu-modifica.png");
    QTest::keyClick(WindowOf(menu), Qt::Key_Escape);

    // An action that cannot run now gives a grey item, on the next opening.
    auto* nuovo = w->Find<TAction>("actNew");
    nuovo->SetEnabled(false);
    menu = Apri("Modifica");
    ASSERT_NE(menu, nullptr);
    QAction* item = Voce(menu, "Nuovo record\tIns");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isEnabled());
    QTest::keyClick(WindowOf(menu), Qt::Key_Escape);
    nuovo->SetEnabled(true);
}

// From the menu and from the bar alike: one new person on the page shown,
// made the current row.
TEST_F(MenuRecord, NuovoRecordFromTheMenuAddsARowToTheCurrentPageAsTheBarsButtonDoes) {
    const std::vector<std::string> before = Persone();
    QMenu* menu = Apri("Modifica");
    ASSERT_NE(menu, nullptr);
    QAction* item = Voce(menu, "Nuovo record\tIns");
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(WindowOf(menu), Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(item).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
    const std::vector<std::string> after = Persone();
    ASSERT_EQ(after.size(), before.size() + 1);
    std::string nuova;
    for (const std::string& id : after)
        if (std::find(before.begin(), before.end(), id) == before.end()) nuova = id;
    EXPECT_EQ(std::to_string(Data("tblPersone")->GetIntFieldByName("idPersona", -3, kPlainField)),
              nuova)
        << "the new person is the current row";
    EXPECT_EQ(Count("select idCondominio from Condomini"), 1) << "no other page changed";

    // Named, the new person stays beside the next one (left empty, it would
    // be taken back for it).
    ASSERT_TRUE(Data("tblPersone")->SetTextFieldByName("Nominativo", "Nuova", -3, kPlainField));
    apptest::Clicca(w->Find<TControl>("cmdNew"));
    EXPECT_EQ(Persone().size(), before.size() + 2) << "the bar's button, the same way";
}

} // namespace
