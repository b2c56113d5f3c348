// A field every row must hold, through the paths a person takes into it. A
// reading's date was refused only by the pane's date picker: the readings'
// grid stored the emptied cell without a word (F2, Ctrl+A, Backspace,
// Return, the check mark), a new reading was confirmed without one, and the
// calculation then billed from day 0. Now the rule is the data set's: the
// grid's cell, a paste, an import from a file and the check mark on a new
// row are refused as the picker refuses, in its words; the units' names
// alike.
#include "app/Cornice.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"

#include <QTest>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;
using Rows = std::vector<std::string>;

constexpr const char* kDataVuota =
    "Il campo \"Data di riferimento\" non pu\xF2 restare vuoto: scrivi una data.";

class CampiObbligatori : public apptest::FinestraAttiva {
protected:
    TZorvanGrid* Griglia(const char* name) { return w->Find<TZorvanGrid>(name); }
    // The grid's row of the data set's row holding key in field.
    int Riga(TZorvanGrid* grid, const char* dataSet, const char* field, int key) {
        const int row = Data(dataSet)->FindRowByIntName(field, key, TZorvanDataSet::dsLocateFirst);
        EXPECT_GE(row, 0) << field << " " << key;
        return grid->FixedRows() + row;
    }
    // F2 on the cell, its text selected and erased, Return.
    void Svuota(TZorvanGrid* grid, int col, int row) {
        CliccaCella(grid, col, row);
        Tasto(Qt::Key_F2);
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Tasto(Qt::Key_Backspace);
        Tasto(Qt::Key_Return);
    }
    int LetturaCorrente() {
        return Data("tblLetture")->GetIntFieldByName("idLettura", kCurrentRow, kPlainField);
    }
};

// The grid's cell emptied over a date (or a day that does not exist typed
// over it), Return, then the check mark: refused once, in the picker's
// words, and the date stays, also after Escape; the check mark says only
// that it does not go on over the text refused. Before, the emptied date
// was stored without a word, and a refused text was told twice, at Return
// and again at the check mark, in the same words; then the check mark
// stopped without a word.
TEST_F(CampiObbligatori, AReadingsDateEmptiedInItsGridCellIsRefusedOnceAndKept) {
    const struct {
        const char* typed;
        const char* said;
        const char* stopped; // what the check mark says after it
    } cases[] = {
        {"", kDataVuota,
         "Non vado avanti: il campo \"Data di riferimento\" lasciato vuoto non \xE8 stato "
         "accettato. Correggilo."},
        // A text the grid refuses names the field by the form's label.
        {"31/02/2025",
         "Il campo \"Data di riferimento\" non accetta \"31/02/2025\": vi si scrive una data "
         "che esista, come 31/12/2024.",
         "Non vado avanti: \"31/02/2025\", scritto nel campo \"Data di riferimento\", non \xE8 "
         "stato accettato. Correggilo."},
    };
    w->cornice->MostraScheda(w->tbsLetture);
    TZorvanGrid* grid = Griglia("grdLetture");
    ASSERT_NE(grid, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        script.Dimentica();
        script.shots = std::string("campi-data-griglia") + (*c.typed ? "-non-data" : "-vuota");
        // Data is the grid's first column (the keys are hidden).
        CliccaCella(grid, grid->FixedCols(), Riga(grid, "tblLetture", "idLettura", 10));
        Tasto(Qt::Key_F2);
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Tasto(Qt::Key_Backspace);
        Scrivi(c.typed);
        Tasto(Qt::Key_Return);
        Clicca(w->Find<TControl>("cmdOk"));
        script.shots.clear();
        EXPECT_EQ(script.messages, (Rows{c.said, c.stopped}));
        EXPECT_EQ(Text("select Data from Letture where idLettura=10"), "01/01/2025");
        Tasto(Qt::Key_Escape);
        EXPECT_EQ(Text("select Data from Letture where idLettura=10"), "01/01/2025");
        EXPECT_EQ(script.messages, (Rows{c.said, c.stopped})) << "said once";
    }
}

// The same rule beside it: a unit's name emptied in the units' grid.
TEST_F(CampiObbligatori, AUnitsNameEmptiedInItsGridCellIsRefusedAndKept) {
    w->cornice->MostraScheda(w->tbsInterni);
    TZorvanGrid* grid = Griglia("grdInterni");
    ASSERT_NE(grid, nullptr);
    script.Dimentica();
    // Interno is the grid's first column.
    Svuota(grid, grid->FixedCols(), Riga(grid, "tblInterni", "idInterno", 2));
    Clicca(w->Find<TControl>("cmdOk"));
    EXPECT_EQ(script.messages,
              (Rows{"L'interno non ha un nome: scrivilo nel campo \"Interno\".",
                    "Non vado avanti: il campo \"Interno\" lasciato vuoto non \xE8 stato accettato. "
                    "Correggilo."}));
    EXPECT_EQ(Text("select Interno from Interni where idInterno=2"), "2");
}

// A reading made with "+" and left without a date: the check mark refuses
// it, keeps it and puts the focus on the picker; dated, it goes through.
// Another reading chosen instead leaves it: it goes, with a word (before,
// the check mark took the person back to it, and a save kept it).
TEST_F(CampiObbligatori, ANewReadingLeftWithoutADateIsNotConfirmed) {
    TZorvanGrid* grid = Griglia("grdLetture");
    w->cornice->MostraScheda(w->tbsLetture);
    Clicca(w->Find<TControl>("cmdNew"));
    const int id = LetturaCorrente();
    ASSERT_GT(id, 0);
    ASSERT_NE(id, 10);
    Clicca(w->Find<TControl>("txtUMLetture"));
    Scrivi("mc");
    script.Dimentica();
    script.shots = "campi-lettura-senza-data";
    Clicca(w->Find<TControl>("cmdOk"));
    script.shots.clear();
    EXPECT_EQ(script.messages, Rows{kDataVuota});
    EXPECT_EQ(LetturaCorrente(), id) << "on the new reading";
    auto* picker = w->Find<TZorvanDateTimePicker>("dtpDataLettura");
    EXPECT_TRUE(picker->Focused());
    EXPECT_EQ(Text("select UM from Letture where idLettura=" + std::to_string(id)), "mc");

    Scrivi("01/06/2025");
    script.Dimentica();
    Clicca(w->Find<TControl>("cmdOk"));
    EXPECT_EQ(script.messages, Rows{});
    EXPECT_EQ(Text("select Data from Letture where idLettura=" + std::to_string(id)),
              "01/06/2025");

    // Another reading chosen: the new one without a date goes.
    Clicca(w->Find<TControl>("cmdNew"));
    const int nuova = LetturaCorrente();
    ASSERT_NE(nuova, id);
    Clicca(w->Find<TControl>("txtUMLetture"));
    Scrivi("mc");
    script.Dimentica();
    script.shots = "campi-lettura-senza-data-lasciata";
    CliccaCella(grid, grid->FixedCols(), Riga(grid, "tblLetture", "idLettura", 10));
    script.shots.clear();
    EXPECT_EQ(script.messages, Rows{"La nuova lettura senza data non \xE8 stata salvata"});
    EXPECT_EQ(Count("select idLettura from Letture where idLettura=" + std::to_string(nuova)), 0);
    EXPECT_EQ(LetturaCorrente(), 10) << "on the reading chosen";
    script.Dimentica();
    Clicca(w->Find<TControl>("cmdOk"));
    EXPECT_EQ(script.messages, Rows{});
}

// "Incolla dati" on the readings' grid: a new reading without its date, or
// a reading's date emptied by its key, refuses the paste naming the line.
TEST_F(CampiObbligatori, APasteThatWouldLeaveAReadingWithoutItsDateIsRefused) {
    w->cornice->MostraScheda(w->tbsLetture);
    ASSERT_NE(Fuoco<TZorvanGrid>(w->tbsLetture, "grdLetture"), nullptr);
    const char* testi[] = {"Data\tUM\r\n\tmc\r\n", "idLettura\tData\r\n10\t\r\n"};
    for (const char* testo : testi) {
        SCOPED_TRACE(testo);
        const int letture = Count("select idLettura from Letture");
        Clipboard()->SetAsText(testo);
        script.Dimentica();
        Azione("actIncolla");
        EXPECT_EQ(script.messages,
                  Rows{std::string("Non ho incollato nulla (riga 2 del testo). ") + kDataVuota});
        EXPECT_EQ(Count("select idLettura from Letture"), letture);
        EXPECT_EQ(Text("select Data from Letture where idLettura=10"), "01/01/2025");
    }
}

// "Importa da file..." on the readings: a line that empties a date, or
// makes a reading without one, keeps the whole file out and says which.
TEST_F(CampiObbligatori, AnImportThatWouldLeaveAReadingWithoutItsDateImportsNothing) {
    w->cornice->MostraScheda(w->tbsLetture);
    const std::string file = dir.File("letture.txt");
    const char* righe[] = {"10\t1\t\t\"m3\"\r\n", "0\t1\t\t\"mc\"\r\n"};
    for (const char* riga : righe) {
        SCOPED_TRACE(riga);
        {
            std::ofstream out(file, std::ios::binary);
            out << "\"idLettura\"\t\"idCondominio\"\t\"Data\"\t\"UM\"\r\n" << riga;
        }
        const int letture = Count("select idLettura from Letture");
        script.files = {file};
        script.Dimentica();
        Azione("actImportaDaFile");
        EXPECT_EQ(script.messages,
                  Rows{"Non ho importato nulla dal file " + file + ", riga 2: " + kDataVuota});
        EXPECT_EQ(Count("select idLettura from Letture"), letture);
        EXPECT_EQ(Text("select Data from Letture where idLettura=10"), "01/01/2025");
        EXPECT_EQ(Text("select UM from Letture where idLettura=10"), "mc");
    }
}

} // namespace

namespace {

// "Importa da file..." on the units, beside the grid's cell and paste that
// refuse a person or a use no list holds: before, the file's unit went in
// under person 9, shown with no name and billed to nobody. A line keeping
// the key its unit holds, or naming a person and a use of the archive, goes
// in.
TEST_F(CampiObbligatori, AnImportThatNamesAPersonOrAUseOfNoRowImportsNothing) {
    w->cornice->MostraScheda(w->tbsInterni);
    const std::string file = dir.File("interni.txt");
    const struct {
        const char* riga;
        std::string detto; // empty: imported
    } casi[] = {
        {"0\t1\t\"4\"\t9\t2\r\n", "riga 2: Il campo \"Persona\" non ha un valore di chiave \"9\"."},
        {"2\t1\t\"2\"\t2\t99\r\n", "riga 2: Il campo \"Destinazione d'uso\" non ha un valore di chiave \"99\"."},
        {"0\t1\t\"4\"\t4\t3\r\n", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.riga);
        {
            std::ofstream out(file, std::ios::binary);
            out << "\"idInterno\"\t\"idCondominio\"\t\"Interno\"\t\"idPersona\"\t\"idUso\"\r\n"
                << c.riga;
        }
        const int interni = Count("select idInterno from Interni");
        script.files = {file};
        script.Dimentica();
        Azione("actImportaDaFile");
        ASSERT_EQ(script.messages.size(), 1u);
        if (c.detto.empty()) {
            EXPECT_EQ(Count("select idInterno from Interni"), interni + 1);
            EXPECT_EQ(script.messages[0].rfind("Ho importato il file ", 0), 0u) << script.messages[0];
        } else {
            EXPECT_EQ(script.messages[0], "Non ho importato nulla dal file " + file + ", " + c.detto);
            EXPECT_EQ(Count("select idInterno from Interni"), interni);
            EXPECT_EQ(Text("select idUso from Interni where idInterno=2"), "2");
        }
    }
}

} // namespace
