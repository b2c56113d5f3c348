// The units' order: a row dragged by its header on the units' grid puts the
// units in that order on every page that lists them, the readings included.
#include "app/Cornice.h"
#include "components/controls/Zorvangrid.h"
#include "tests/app/Finestra.h"
#include "tests/support/Input.h"

#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

class OrdineInterni : public Finestra {
protected:
    // One field of every row of a data set, in the order it lists them.
    Rows Righe(const char* dataSet, const char* field) {
        Rows out;
        TZorvanDataSet* d = Data(dataSet);
        for (int r = 0; r < d->GetRowCount(); ++r)
            out.push_back(d->GetTextFieldByName(field, r, kPlainField).ToStd());
        return out;
    }
    // The units by their label; the current reading's by their key.
    Rows Interni() { return Righe("tblInterni", "Interno"); }
    Rows Dettagli() { return Righe("tblDettagli", "idInterno"); }
    // A press on the header of grid row from, let go over the header of row to.
    void Trascina(TZorvanGrid* grid, int from, int to) {
        const TRect a = grid->CellRect(0, from);
        const TRect b = grid->CellRect(0, to);
        vcltest::SendMouse(grid->ClientWidget(), QEvent::MouseButtonPress, a.Left + 4,
                           (a.Top + a.Bottom) / 2);
        vcltest::SendMouse(grid->ClientWidget(), QEvent::MouseMove, b.Left + 4,
                           (b.Top + b.Bottom) / 2);
        vcltest::SendMouse(grid->ClientWidget(), QEvent::MouseButtonRelease, b.Left + 4,
                           (b.Top + b.Bottom) / 2);
    }
};

// Before, the details kept the Ordine their units had when they were made:
// after the drag the readings page still listed them as before, also once
// read again.
TEST_F(OrdineInterni, AUnitDraggedOnItsGridIsInTheSameOrderOnTheReadingsPage) {
    Condominio();
    // Reading 11's details typed in without an order; reading 10's made by
    // the command, in the units' order.
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'31/03/2025','mc')");
    for (int interno = 1; interno <= 3; ++interno)
        Sql("insert into Dettagli(idCondominio,idLettura,idInterno,Lettura) values(1,11," +
            std::to_string(interno) + ",0)");
    Rileggi();
    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblLetture", "idLettura", 10);
    Azione("actCreaLetture");
    ASSERT_EQ(Dettagli(), (Rows{"2", "3", "1"}));
    Vai("tblLetture", "idLettura", 11);
    ASSERT_EQ(Dettagli(), (Rows{"1", "2", "3"}));

    w->cornice->MostraScheda(w->tbsInterni);
    auto* grid = w->Find<TZorvanGrid>("grdInterni");
    ASSERT_EQ(Interni(), (Rows{"2", "3", "1"}));
    const int first = grid->FixedRows();
    Trascina(grid, first + 1, first); // unit 3 to the top
    ASSERT_EQ(Interni(), (Rows{"3", "2", "1"}));

    w->cornice->MostraScheda(w->tbsLetture);
    EXPECT_EQ(Dettagli(), (Rows{"3", "2", "1"})) << "the reading shown, typed in";
    Foto("ordine-interni-letture");
    Vai("tblLetture", "idLettura", 10);
    EXPECT_EQ(Dettagli(), (Rows{"3", "2", "1"})) << "made by the command";

    // A drag the other way is followed too.
    w->cornice->MostraScheda(w->tbsInterni);
    Trascina(grid, first + 2, first); // unit 1 to the top
    ASSERT_EQ(Interni(), (Rows{"1", "3", "2"}));
    w->cornice->MostraScheda(w->tbsLetture);
    EXPECT_EQ(Dettagli(), (Rows{"1", "3", "2"}));
    Rileggi();
    Vai("tblLetture", "idLettura", 11);
    EXPECT_EQ(Dettagli(), (Rows{"1", "3", "2"})) << "kept in the archive";
}

// A unit added after a drag: before, it took order 0 and stood between the
// two units the drag had numbered 0 and 1, on the units' page, the readings'
// and in every print. It comes after the last unit of its condominium, also
// when made from the persons; another condominium's units count for nothing.
TEST_F(OrdineInterni, ANewUnitComesAfterTheLastUnitOfItsCondominium) {
    Condominio();
    Sql("delete from Interni where idInterno=3");
    Sql("update Interni set Ordine=1 where idInterno=1");
    Sql("update Interni set Ordine=2 where idInterno=2");
    Sql("insert into Condomini(idCondominio,Nome) values(2,'Borgo')");
    Sql("insert into Interni(idInterno,idCondominio,Interno,Ordine) values(9,2,'9',50)");
    Rileggi();
    w->tblCondomini->First();
    ASSERT_EQ(w->tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, kPlainField), 1);
    w->cornice->MostraScheda(w->tbsInterni);
    auto* grid = w->Find<TZorvanGrid>("grdInterni");
    ASSERT_EQ(Interni(), (Rows{"1", "2"}));
    const int first = grid->FixedRows();
    Trascina(grid, first + 1, first); // u2 above u1
    ASSERT_EQ(Interni(), (Rows{"2", "1"}));

    Azione("actNew");
    TZorvanDataSet* interni = Data("tblInterni");
    const int nuovo = interni->GetIntFieldByName("idInterno", kCurrentRow, kPlainField);
    ASSERT_GT(nuovo, 0);
    EXPECT_TRUE(interni->SetTextFieldByName("Interno", "3", kCurrentRow, kPlainField));
    EXPECT_EQ(Interni(), (Rows{"2", "1", "3"}));
    Rileggi();
    EXPECT_EQ(Interni(), (Rows{"2", "1", "3"})) << "read again";

    // The persons without a unit (Verdi, Neri, Gialli), made into units,
    // come after it in turn.
    Azione("actCreaInterniDaPersone");
    EXPECT_EQ(Interni(), (Rows{"2", "1", "3", "4", "5", "6"}));

    w->cornice->MostraScheda(w->tbsLetture);
    Vai("tblLetture", "idLettura", 10);
    Azione("actCreaLetture");
    const std::string u = std::to_string(nuovo);
    const Rows dettagli = Dettagli();
    ASSERT_EQ(dettagli.size(), 6u);
    EXPECT_EQ(Rows(dettagli.begin(), dettagli.begin() + 3), (Rows{"2", "1", u}))
        << "the readings in the same order";
}

} // namespace
