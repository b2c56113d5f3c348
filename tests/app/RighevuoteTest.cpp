// The rows a person makes on a page ("Nuovo", "+", Down on a grid's last
// row) and leaves without writing anything into: taken back as the person
// leaves them, so no empty row is stored; a row with anything written stays.
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "tests/app/Finestra.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Typing.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Finestra;
using Rows = std::vector<std::string>;

class RigheVuote : public Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        Condominio();
    }
    int Persone() { return Count("select idPersona from Persone"); }
    int Interni() { return Count("select idInterno from Interni"); }
};

// A new person left empty goes when the person goes to another card, to
// another page or saves; Ok on it first asks for its name, and it stays
// until the person leaves it.
TEST_F(RigheVuote, ANewCardLeftEmptyGoesAsThePersonLeavesIt) {
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"the card before", [&] { Azione("actPrevious"); }},
        {"the first card", [&] { Azione("actFirst"); }},
        {"another page", [&] { w->MostraScheda(w->tbsInterni); }},
        {"Nuovo again, then the card before",
         [&] {
             Azione("actNew");
             Azione("actPrevious");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        w->MostraScheda(w->tbsPersone);
        Azione("actLast");
        Azione("actNew");
        ASSERT_EQ(Persone(), 6) << "Nuovo made the card";
        way.leave();
        EXPECT_EQ(Persone(), 5) << "the empty card went";
        EXPECT_EQ(Data("tblPersone")->GetRowCount(), 5);
    }

    w->MostraScheda(w->tbsPersone);
    Azione("actNew");
    script.messages.clear();
    Azione("actOk");
    EXPECT_EQ(script.messages,
              Rows{"La persona non ha un nome: scrivilo nel campo \"Nome della persona\"."});
    EXPECT_EQ(Persone(), 6) << "Ok asks for the name of the card the person is on";
    Azione("actPrevious");
    EXPECT_EQ(Persone(), 5);

    // A card with a name stays.
    auto* nome = Fuoco<TZorvanEdit>(w->tbsPersone, "ZorvanEdit5");
    ASSERT_NE(nome, nullptr);
    Azione("actNew");
    nome->SetFocus();
    testsupport::Type(*nome, "Azzurri");
    Azione("actOk");
    Azione("actPrevious");
    EXPECT_EQ(Persone(), 6);
    EXPECT_EQ(Count("select idPersona from Persone where Nominativo='Azzurri'"), 1);
}

// Down on the units' last row makes a unit of one person (the page's own
// default); left so, it goes with the page, and the save stores none.
TEST_F(RigheVuote, AUnitMadeByDownAndLeftAsMadeIsNotStored) {
    auto* grid = Fuoco<TZorvanGrid>(w->tbsInterni, "grdInterni");
    ASSERT_NE(grid, nullptr);
    QApplication::setActiveWindow(w->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->Widget()->windowHandle(), testsupport::kHangBoundMs));
    grid->SetSelection({grid->FixedCols(), grid->RowCount() - 1, grid->FixedCols(), grid->RowCount() - 1});
    QTest::keyClick(w->Widget()->windowHandle(), Qt::Key_Down);
    ASSERT_EQ(Interni(), 4) << "Down made the unit";
    EXPECT_EQ(Text("select NumPersone from Interni where idInterno>3"), "1");
    script.files = {apptest::kInvio};
    Azione("actSalva");
    EXPECT_EQ(Interni(), 3) << "the save stores no empty unit";
}

} // namespace
