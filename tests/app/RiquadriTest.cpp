// The pane of fields beside a page's grid shows the row the grid stands on
// as soon as something writes it: a paste through "Incolla dati", "Duplica
// Tariffa", a row typed into the grid, a page left and shown again. Keys go through Qt's window-system
// queue, as a person's do.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestraattiva.h"
#include "tests/support/Hangbound.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>

namespace {

class Riquadri : public apptest::FinestraAttiva {
protected:
    // What the pane's field shows.
    std::string Campo(const char* name) {
        auto* edit = w->Find<TZorvanEdit>(name);
        EXPECT_NE(edit, nullptr) << name;
        return edit ? edit->Text().Str() : std::string();
    }
    // The page's grid with the focus, on the cell of that data row and field.
    TZorvanGrid* Griglia(TTabSheet* page, const char* name, int row, const char* field) {
        auto* grid = Fuoco<TZorvanGrid>(page, name);
        if (!grid) return nullptr;
        grid->SetSelection({Colonna(grid, field), row + grid->FixedRows(), Colonna(grid, field),
                            row + grid->FixedRows()});
        return grid;
    }
    // The grid's column of a field: the fields before it less the hidden ones.
    static int Colonna(TZorvanGrid* grid, const char* field) {
        TZorvanDataSet* data = grid->GetZorvanDataSource()->GetZorvanDataSet();
        const std::string hidden = "," + grid->GetHiddenColumns().Str() + ",";
        int col = grid->FixedCols();
        for (int f = 0; f < data->GetFieldColumn(field); ++f)
            if (hidden.find("," + data->GetFieldName(f).ToStd() + ",") == std::string::npos) ++col;
        return col;
    }
    // The grid stands on the data set's current row.
    static void StaSullaRiga(TZorvanGrid* grid, TZorvanDataSet* data) {
        EXPECT_EQ(grid->Row() - grid->FixedRows(), data->GetCurrentRow());
    }
};

// "Incolla dati" over the condominium the grid stands on, and a paste that
// adds one: the pane shows the grid's row with the values pasted.
TEST_F(Riquadri, APasteShowsInThePaneAtOnce) {
    TZorvanDataSet* condomini = Data("tblCondomini");
    auto* grid = Griglia(w->tbsCondomini, "grdCondomini", 0, "Nome");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(Campo("txtCondNome"), "Aurora");

    Clipboard()->SetAsText("idCondominio\tNome\tComune\r\n1\tAurora Due\tLodi");
    Azione("actIncolla");
    EXPECT_EQ(Text("select Nome from Condomini where idCondominio=1"), "Aurora Due");
    EXPECT_EQ(Campo("txtCondNome"), "Aurora Due");
    EXPECT_EQ(Campo("txtCondComune"), "Lodi");
    StaSullaRiga(grid, condomini);

    // A row added: the cursor stays where the person was, and grid and pane
    // agree on it.
    Clipboard()->SetAsText("Nome\tComune\r\nBorgo\tMilano");
    Azione("actIncolla");
    EXPECT_EQ(Count("select idCondominio from Condomini"), 2);
    StaSullaRiga(grid, condomini);
    EXPECT_EQ(Campo("txtCondNome"), "Aurora Due");
    EXPECT_EQ(Campo("txtCondComune"), "Lodi");
}

// "Duplica Tariffa": the pane shows the copy, under its own name, and the
// items' page lists the copy's items.
TEST_F(Riquadri, ADuplicatedTariffShowsInThePaneAndItsItemsOnTheirPage) {
    TZorvanDataSet* tariffe = Data("tblTariffe");
    auto* grid = Griglia(w->tbsTariffe, "grdTariffe", 0, "Nome");
    ASSERT_NE(grid, nullptr);
    Vai("tblTariffe", "idTariffa", 1);
    ASSERT_EQ(Campo("txtTariffaNome"), "Acqua");
    script.answers = {IDYES};
    Azione("actDuplicaTariffa");
    const int copia = tariffe->GetIntFieldByName("idTariffa", kCurrentRow, kPlainField);
    ASSERT_GT(copia, 3) << "the copy is current";
    const std::string nome =
        Text("select Nome from Tariffe where idTariffa=" + std::to_string(copia));
    EXPECT_NE(nome, "Acqua");
    EXPECT_EQ(Campo("txtTariffaNome"), nome);
    StaSullaRiga(grid, tariffe);
    EXPECT_EQ(Data("tblVoci")->GetRowCount(),
              Count("select idVoce from Voci where idTariffa=" + std::to_string(copia)));
    EXPECT_EQ(Data("tblVoci")->GetRowCount(), 1);
}

// A condominium typed into the grid row by row from the keyboard: Down on the
// last row makes it, each value shows in the pane once its cell is left; a
// value changed in an existing row too.
TEST_F(Riquadri, ARowTypedIntoTheGridShowsInThePane) {
    TZorvanDataSet* condomini = Data("tblCondomini");
    auto* grid = Griglia(w->tbsCondomini, "grdCondomini", 0, "Comune");
    ASSERT_NE(grid, nullptr);
    Scrivi("Lodi");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Text("select Comune from Condomini where idCondominio=1"), "Lodi");
    EXPECT_EQ(Campo("txtCondComune"), "Lodi");

    grid->SetSelection(
        {Colonna(grid, "Nome"), grid->FixedRows(), Colonna(grid, "Nome"), grid->FixedRows()});
    Tasto(Qt::Key_Down);
    ASSERT_EQ(Count("select idCondominio from Condomini"), 2) << "Down made the row";
    EXPECT_EQ(Campo("txtCondNome"), "") << "the new row shows";
    Scrivi("Borgo");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Campo("txtCondNome"), "Borgo");
    Scrivi("Via Roma 1");
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(Campo("txtCondNome"), "Borgo");
    EXPECT_EQ(Campo("txtCondIndirizzo"), "Via Roma 1");
    StaSullaRiga(grid, condomini);
    Foto("riquadri-condominio-scritto");
}

// The units' page shown again after another: its grid read the rows afresh
// and stood on the first one, while the pane and the record bar stayed on
// the unit the person was on. From the readings the person comes back to
// that unit; from the condominiums, whose row moves read the units again,
// to the first one; grid and pane agree either way.
TEST_F(Riquadri, APageShownAgainHasItsGridOnThePanesRow) {
    TZorvanDataSet* interni = Data("tblInterni");
    auto* grid = Griglia(w->tbsInterni, "grdInterni", 0, "Interno");
    ASSERT_NE(grid, nullptr);
    interni->SetCurrentRow(interni->GetRowCount() - 1);
    StaSullaRiga(grid, interni);
    const auto corrente = [&] {
        return interni->GetTextFieldByName("Interno", kCurrentRow, kPlainField).ToStd();
    };
    const std::string ultimo = corrente();
    for (TTabSheet* altra : {w->tbsLetture, w->tbsCondomini}) {
        SCOPED_TRACE(altra->Caption().Str());
        w->cornice->MostraScheda(altra);
        w->cornice->MostraScheda(w->tbsInterni);
        if (altra == w->tbsLetture) {
            EXPECT_EQ(corrente(), ultimo);
        }
        EXPECT_EQ(Campo("txtInterno"), corrente());
        StaSullaRiga(grid, interni);
    }
}

} // namespace
