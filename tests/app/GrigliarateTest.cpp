// The instalments' grid worked with Return, keys sent through Qt's
// window-system queue as a person's are: Return takes the typed value and
// goes on along the row and down to the next one, and never makes a row, so
// no empty instalment is stored or counted when the apportionment goes.
// Down on the last instalment makes one, which goes again when it is left
// as it was made; an empty instalment of an older archive is neither
// counted nor billed.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestraattiva.h"
#include "tests/support/Hangbound.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class GrigliaRate : public apptest::FinestraAttiva {
protected:
    void SetUp() override {
        FinestraAttiva::SetUp();
        if (HasFatalFailure()) return;
        // The apportionment can be calculated: two readings of the three
        // units, the tariff "Acqua".
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'01/07/2025','mc')");
        const std::string dettaglio = "insert into Dettagli(idDettaglio,idCondominio,idLettura,"
                                      "idInterno,Lettura,NumPersone) values";
        for (int i = 1; i <= 3; ++i) {
            const std::string unit = std::to_string(i);
            Sql(dettaglio + "(" + unit + ",1,10," + unit + ",100,1)");
            Sql(dettaglio + "(" + std::to_string(i + 3) + ",1,11," + unit + ",1" + unit + "0,1)");
        }
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,Data,DataInizio,DataFine,Totale,TipoResiduo) "
            "values(1,1,1,10,11,'31/12/2025','01/01/2025','30/06/2025',100,0)");
        Sql("insert into Riparti(idRiparto,idCondominio,Data) values(2,1,'31/12/2024')");
        Sql("insert into Rate(idRata,Data,Percentuale,Ordine,idRiparto) "
            "values(1,'01/03/2026',40,1,1)");
        Sql("insert into Rate(idRata,Data,Percentuale,Ordine,idRiparto) "
            "values(2,'01/06/2026',60,2,1)");
        Rileggi();
        w->tblCondomini->First();
        Entra();
        ASSERT_NE(grid, nullptr);
    }

    // The instalments of apportionment 1 shown, the focus in their grid.
    void Entra() {
        w->cornice->MostraScheda(w->tbsRiparti);
        Vai("tblRiparti", "idRiparto", 1);
        w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsRateazione"));
        grid = Fuoco<TZorvanGrid>(w->tbsRiparti, "grdRate");
        Attiva();
    }

    // The grid's cursor on the cell (grid coordinates).
    void Cella(int col, int row) { grid->SetSelection({col, row, col, row}); }
    // A click in the middle of the grid's cell.
    void Clicca(int col, int row) {
        const TRect cell = grid->CellRect(col, row);
        ASSERT_GT(cell.Width(), 0) << col << "," << row << " in view";
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                          grid->ClientWidget()->mapTo(w->Widget(),
                                                      QPoint((cell.Left + cell.Right) / 2,
                                                             (cell.Top + cell.Bottom) / 2)));
    }
    int Rate() { return Count("select idRata from Rate where idRiparto=1"); }
    // The apportionment's delete question, answered No.
    std::string Domanda() {
        w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsDatiRiparti"));
        script.messages.clear();
        script.answers = {IDNO};
        Azione("actDelete");
        return script.messages.empty() ? std::string() : script.messages[0];
    }

    TZorvanGrid* grid = nullptr;
};

// Return on the last column goes to the next row's first column; on the
// last row it takes the value and stays, with no new instalment, however
// often it is pressed.
TEST_F(GrigliaRate, ReturnGoesDownTheInstalmentsAndNeverMakesOne) {
    const int first = grid->FixedRows();
    const int last = grid->ColCount() - 1; // Percentuale
    const int rows = grid->RowCount();
    Cella(last, first);
    Tasto(Qt::Key_Return);
    EXPECT_EQ(grid->Row(), first + 1) << "on to the next instalment";
    EXPECT_EQ(grid->Col(), grid->FixedCols()) << "at its date";

    Cella(last, first + 1);
    Scrivi("55");
    Tasto(Qt::Key_Return);
    EXPECT_EQ(Int("select Percentuale from Rate where idRata=2"), 55) << "the value is taken";
    for (int i = 0; i < 3; ++i)
        Tasto(Qt::Key_Return);
    EXPECT_EQ(Count("select idRata from Rate"), 2) << "no instalment made";
    EXPECT_EQ(grid->RowCount(), rows);
    EXPECT_EQ(grid->Row(), first + 1) << "it stays on the last instalment";
    EXPECT_EQ(Data("tblRate")->GetRowCount(), 2);

    // The apportionment's delete question counts the two instalments.
    w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsDatiRiparti"));
    script.messages.clear();
    script.answers = {IDNO};
    Azione("actDelete");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find(" 2 rate"), std::string::npos) << script.messages[0];
    EXPECT_EQ(Count("select idRiparto from Riparti where idRiparto=1"), 1) << "No keeps it";
}

// Down on the last instalment makes an empty one, with the editor open on
// its date; Down on it makes no other. Left as it was made, it goes again,
// however the cursor leaves it, and the delete question counts what is left.
TEST_F(GrigliaRate, AnInstalmentLeftEmptyGoesAgainWhenTheCursorLeavesIt) {
    const int rows = grid->RowCount();
    const int first = grid->FixedRows(), percentuale = grid->ColCount() - 1;
    const struct {
        const char* way;
        std::function<void()> leave;
        // The grid's cell then, in the grid left (-1: not looked at).
        int col, row;
    } ways[] = {
        {"Up", [&] { Tasto(Qt::Key_Up); }, grid->FixedCols(), rows - 1},
        {"a click on the first instalment", [&] { Clicca(percentuale, first); }, percentuale, first},
        {"another page", [&] { w->cornice->MostraScheda(w->tbsCondomini); }, -1, -1},
        {"Ok", [&] { Azione("actOk"); }, -1, -1},
        {"Calcola riparto", [&] { Azione("actRicalcola"); }, -1, -1},
        {"another apportionment", [&] { Vai("tblRiparti", "idRiparto", 2); }, -1, -1},
        {"Salva archivio",
         [&] {
             script.files = {apptest::kInvio};
             Azione("actSalva");
         },
         -1, -1},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        Entra();
        Cella(percentuale, rows - 1);
        Tasto(Qt::Key_Down);
        ASSERT_EQ(Rate(), 3) << "Down made the instalment";
        EXPECT_EQ(grid->RowCount(), rows + 1);
        EXPECT_EQ(grid->Row(), rows);
        EXPECT_EQ(grid->Col(), grid->FixedCols()) << "at its date";
        EXPECT_TRUE(grid->EditorMode());
        Tasto(Qt::Key_Down);
        EXPECT_EQ(Rate(), 3) << "none more";
        EXPECT_EQ(grid->RowCount(), rows + 1);

        script.messages.clear();
        way.leave();
        EXPECT_EQ(Rate(), 2) << "the empty instalment went";
        if (way.row >= 0) {
            EXPECT_EQ(grid->RowCount(), rows);
            EXPECT_EQ(grid->Row(), way.row) << "the row the person went to";
            EXPECT_EQ(grid->Col(), way.col);
            EXPECT_EQ(Data("tblRate")->GetCurrentRow(), way.row - first);
        }
        Entra();
        EXPECT_EQ(Data("tblRate")->GetRowCount(), 2);
        EXPECT_EQ(grid->RowCount(), rows);
    }
    const std::string domanda = Domanda();
    EXPECT_NE(domanda.find(" 2 rate"), std::string::npos) << domanda;
}

// Whatever is written into the new instalment keeps it; a value typed and
// taken back with Escape, or typed and erased, is nothing written.
TEST_F(GrigliaRate, AnInstalmentWithAnythingWrittenStays) {
    const int percentuale = grid->ColCount() - 1;
    const struct {
        const char* what;
        std::function<void()> write;
        bool stays;
    } cases[] = {
        {"12 typed, then Escape",
         [&] {
             Scrivi("12");
             Tasto(Qt::Key_Escape);
         },
         false},
        {"5 typed and erased",
         [&] {
             Cella(percentuale, grid->Row());
             Scrivi("5");
             Tasto(Qt::Key_Backspace);
         },
         false},
        {"a date", [&] { Scrivi("01/09/2026"); }, true},
        {"a percentage",
         [&] {
             Cella(percentuale, grid->Row());
             Scrivi("7");
             Tasto(Qt::Key_Return);
         },
         true},
    };
    int rate = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cella(percentuale, grid->RowCount() - 1);
        Tasto(Qt::Key_Down);
        ASSERT_EQ(Rate(), rate + 1);
        c.write();
        Tasto(Qt::Key_Up);
        if (c.stays) ++rate;
        EXPECT_EQ(Rate(), rate);
    }
    EXPECT_EQ(Text("select Data from Rate where idRiparto=1 and Percentuale=0"), "01/09/2026");
    EXPECT_EQ(Int("select Percentuale from Rate where idRiparto=1 and idRata>2 and Percentuale>0"), 7);
}

// An instalment left empty by an older release (no date, 0 %) is none: the
// calculation bills the two others, the delete question counts them, and
// the apportionment's deletion takes it too.
TEST_F(GrigliaRate, AnEmptyInstalmentOfAnOlderArchiveIsNeitherBilledNorCounted) {
    Sql("insert into Rate(idRata,Percentuale,Ordine,idRiparto) values(3,0,3,1)");
    Rileggi();
    Entra();
    script.messages.clear();
    Azione("actRicalcola");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(Count("select idTotaleRata from TotaliRate where idRiparto=1 and idInterno=1"), 2);
    EXPECT_EQ(Count("select idTotaleRata from TotaliRate where idRiparto=1"), 6);
    const std::string domanda = Domanda();
    EXPECT_NE(domanda.find(" 2 rate e i suoi 6 totali di rata"), std::string::npos) << domanda;

    script.messages.clear();
    script.answers = {IDYES};
    Azione("actDelete");
    EXPECT_EQ(Count("select idRata from Rate"), 0) << "the empty one went with the others";
}

} // namespace
