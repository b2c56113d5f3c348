// The rows a person makes on a page ("Nuovo", "+", Down on a grid's last
// row) and leaves without writing anything into: taken back as the person
// leaves them, so no empty row is stored; a row with anything written stays.
#include "app/Cornice.h"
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
        {"another page", [&] { w->cornice->MostraScheda(w->tbsInterni); }},
        {"Nuovo again, then the card before",
         [&] {
             Azione("actNew");
             Azione("actPrevious");
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        w->cornice->MostraScheda(w->tbsPersone);
        Azione("actLast");
        Azione("actNew");
        ASSERT_EQ(Persone(), 6) << "Nuovo made the card";
        way.leave();
        EXPECT_EQ(Persone(), 5) << "the empty card went";
        EXPECT_EQ(Data("tblPersone")->GetRowCount(), 5);
    }

    w->cornice->MostraScheda(w->tbsPersone);
    Azione("actNew");
    script.messages.clear();
    Azione("actOk");
    EXPECT_EQ(script.messages,
              Rows{"La persona non ha un nome: scrivilo nel campo \"Nome della persona\"."});
    EXPECT_EQ(Persone(), 6) << "Ok asks for the name of the card the person is on";
    Azione("actPrevious");
    EXPECT_EQ(Persone(), 5);

    // A card with a name stays.
    auto* nome = Fuoco<TZorvanEdit>(w->tbsPersone, "txtPersonaNominativo");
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

namespace {

// A new archive, as found by hand: "+" on Condomìni makes a condominium
// left empty, which goes as the person moves to Persone; a person made
// there would belong to no condominium, and no page would show it again
// once a condominium is made. Each page whose rows belong to a row of
// another is refused a new row while there is none, and says so.
class ArchivioNuovo : public Finestra {};

TEST_F(ArchivioNuovo, ARowThatWouldBelongToNoRowIsRefusedAndSaysSo) {
    Azione("actNew");
    ASSERT_EQ(Count("select idCondominio from Condomini"), 1);
    const struct {
        TTabSheet* page;
        const char* table;
        const char* text;
    } cases[] = {
        {w->tbsPersone, "Persone", "Non c'\xE8 un condominio a cui aggiungere la nuova scheda: "
                                   "aggiungi prima un condominio."},
        {w->tbsInterni, "Interni", "Non c'\xE8 un condominio a cui aggiungere la nuova scheda: "
                                   "aggiungi prima un condominio."},
        {w->tbsLetture, "Letture", "Non c'\xE8 un condominio a cui aggiungere la nuova scheda: "
                                   "aggiungi prima un condominio."},
        {w->tbsRiparti, "Riparti", "Non c'\xE8 un condominio a cui aggiungere la nuova scheda: "
                                   "aggiungi prima un condominio."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        w->cornice->MostraScheda(c.page);
        EXPECT_EQ(Count("select idCondominio from Condomini"), 0) << "the empty one went";
        script.Dimentica();
        Azione("actNew");
        EXPECT_EQ(script.messages, Rows{c.text});
        EXPECT_EQ(Count(std::string("select * from ") + c.table), 0);
    }
    script.shots = "righe-vuote-senza-condominio";
    w->cornice->MostraScheda(w->tbsPersone);
    Azione("actNew");
    script.shots.clear();

    // With a condominium named, its person is made and stays in view.
    w->cornice->MostraScheda(w->tbsCondomini);
    Azione("actNew");
    auto* nome = Fuoco<TZorvanEdit>(w->tbsCondomini, "txtCondNome");
    ASSERT_NE(nome, nullptr);
    testsupport::Type(*nome, "Aurora");
    Azione("actOk");
    auto* persona = Fuoco<TZorvanEdit>(w->tbsPersone, "txtPersonaNominativo");
    ASSERT_NE(persona, nullptr);
    Azione("actNew");
    persona->SetFocus();
    testsupport::Type(*persona, "Rossi");
    Azione("actOk");
    w->cornice->MostraScheda(w->tbsCondomini);
    Azione("actNew");
    Azione("actPrevious");
    w->cornice->MostraScheda(w->tbsPersone);
    EXPECT_EQ(Text("select Nominativo from Persone"), "Rossi");
    EXPECT_EQ(Data("tblPersone")->GetRowCount(), 1) << "the person is on its condominium's page";
    EXPECT_EQ(Count("select idPersona from Persone where idCondominio=0"), 0);
}

} // namespace
