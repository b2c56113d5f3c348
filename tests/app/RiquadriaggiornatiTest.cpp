// After a command that changes rows, every grid, pane and the preview show
// what the archive holds, by one rule rather than one per command. Before:
// a deleted tariff left its form blank and Voci empty while the grid still
// highlighted a tariff; "Accorpa usi duplicati" said "Fatto!" while Usi
// listed every use twice until ↻; and a calculation refused on the print
// page left the last table in the preview behind its box.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestra.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class RiquadriAggiornati : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
    }
    // The grid's highlighted row is the data set's current row, and the
    // pane's field shows that row's value of field.
    void Coerenti(const char* grid, const char* dataSet, const char* edit, const char* field) {
        auto* g = w->Find<TZorvanGrid>(grid);
        TZorvanDataSet* d = Data(dataSet);
        ASSERT_GE(d->GetCurrentRow(), 0) << dataSet;
        EXPECT_EQ(g->Row() - g->FixedRows(), d->GetCurrentRow()) << grid;
        EXPECT_EQ(w->Find<TZorvanEdit>(edit)->Text().Str(),
                  d->GetTextFieldByName(field, kCurrentRow, kPlainField).ToStd())
            << edit;
    }
};

TEST_F(RiquadriAggiornati, ADeletedTariffLeavesTheNextOneShownInItsFormAndItsItems) {
    for (const int id : {3, 1, 2}) {
        for (const bool griglia : {false, true}) {
            SCOPED_TRACE(std::to_string(id) + (griglia ? " Ctrl+Canc" : " the red cross"));
            Sql("delete from Tariffe");
            Sql("delete from Voci");
            Condominio();
            Fuoco<TZorvanGrid>(w->tbsTariffe, "grdTariffe");
            Vai("tblTariffe", "idTariffa", id);
            script.answers = {IDYES};
            if (griglia) {
                Premi(Qt::Key_Delete, Qt::ControlModifier);
            } else {
                Azione("actDelete");
            }
            EXPECT_EQ(Count("select idTariffa from Tariffe where idTariffa=" + std::to_string(id)), 0);
            Coerenti("grdTariffe", "tblTariffe", "txtTariffaNome", "Nome");
            EXPECT_FALSE(w->Find<TZorvanEdit>("txtTariffaNome")->Text().IsEmpty());
            const int tariffa =
                Data("tblTariffe")->GetIntFieldByName("idTariffa", kCurrentRow, kPlainField);
            EXPECT_EQ(Data("tblVoci")->GetRowCount(),
                      Count("select idVoce from Voci where idTariffa=" + std::to_string(tariffa)));
        }
    }
}

TEST_F(RiquadriAggiornati, MergedUsesLeaveTheirListAtOnce) {
    // Every use twice under its name.
    for (int i = 1; i <= 8; ++i)
        Sql("insert into Usi(Nome,Ordine) select Nome,Ordine from Usi where idUso=" +
            std::to_string(i));
    Rileggi();
    w->cornice->MostraScheda(w->tbsUsi);
    ASSERT_EQ(Data("tblUsi")->GetRowCount(), 16);
    script.answers = {IDYES};
    w->Find<TButton>("cmdAccorpaUsi")->Click();
    EXPECT_EQ(Data("tblUsi")->GetRowCount(), Count("select idUso from Usi"));
    Coerenti("grdUsi", "tblUsi", "txtUsoNome", "Nome");
}

TEST_F(RiquadriAggiornati, ARefusedCalculationEmptiesThePreviewBehindItsBox) {
    RipartoDiTreInterni();
    Rileggi();
    w->cornice->MostraScheda(w->tbsStampe);
    ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << "the table shows";
    // A unit goes from under the apportionment's readings (a statement, as
    // another command could), then the calculation is asked for.
    Sql("delete from Interni where idInterno=3");
    script.Dimentica();
    // What the preview holds when the box shows.
    bool tabellaDietro = true;
    script.choose = nullptr;
    const TModalHookScope guarda([&](TModalRequest& r) {
        tabellaDietro = w->Stampe().StampaCorrente != nullptr;
        script.messages.push_back(r.Text.Str());
        return MessageBoxDefault(r.Flags);
    });
    Azione("actRicalcola");
    EXPECT_FALSE(tabellaDietro) << "behind the box";
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(w->Stampe().StampaCorrente, nullptr) << "no table of the unit that is gone";
    EXPECT_FALSE(w->Stampe().grdPrint->Visible());
}

} // namespace
