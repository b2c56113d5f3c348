// New rows as a person makes them on the main window: the record bar's "+"
// and the menu's "Nuovo record" make a row of the page's own table, also
// with the focus in a detail's grid, where Ins adds a detail row and Escape
// takes an empty one away again; Tab walks a values row cell by cell, and
// the row takes the persons of the unit chosen in it; a row whose
// confirmation was refused for a value its table requires stays in its form
// for correction, and goes, with a word, when the person leaves it, so it
// never reaches the file nor another page's choice list.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Mainnimbracomuni.h"
#include "app/righe/Pagine.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "schema/Regole.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

class SchedeNuove : public apptest::FinestraAttiva {
protected:
    void SetUp() override {
        FinestraAttiva::SetUp();
        if (HasFatalFailure()) return;
        // The values of the reading of 01/01/2025; a fourth unit of three
        // persons, which has none.
        const std::string dettaglio = "insert into Dettagli(idDettaglio,idCondominio,idLettura,"
                                      "idInterno,Lettura,NumPersone) values";
        Sql(dettaglio + "(1,1,10,1,100,2)");
        Sql(dettaglio + "(2,1,10,2,200,2.5)");
        Sql(dettaglio + "(3,1,10,3,300,1)");
        Sql("insert into Interni(idInterno,idCondominio,Interno,idPersona,Ordine,NumPersone,idUso) "
            "values(4,1,'4',4,4,3,2)");
        Rileggi();
        w->tblCondomini->First();
    }
    // The readings' page on the reading, the focus in its values' grid.
    TZorvanGrid* Valori(int lettura) {
        w->cornice->MostraScheda(w->tbsLetture);
        Vai("tblLetture", "idLettura", lettura);
        auto* grid = Fuoco<TZorvanGrid>(w->tbsLetture, "grdDettagli");
        Attiva();
        return grid;
    }
    // The grid's column of a field of its data set (the hidden ones left out).
    static int Colonna(TZorvanGrid* grid, TZorvanDataSet* dataSet, const char* field,
                       const std::string& hidden) {
        int col = grid->FixedCols();
        for (int f = 0; f < dataSet->GetFieldColumn(field); ++f)
            if (hidden.find("," + dataSet->GetFieldName(f).ToStd() + ",") == std::string::npos)
                ++col;
        return col;
    }
    int Lettura(TZorvanGrid* grid) {
        return Colonna(grid, Data("tblDettagli"), "Lettura", ",idLettura,idDettaglio,idCondominio,Ordine,");
    }
    static bool FuocoIn(TWinControl* control) {
        for (TControl* c = FindControl(GetFocus()); c; c = c->Parent())
            if (c == control) return true;
        return false;
    }
    void CliccaScheda(TTabSheet* page) {
        auto* bar = w->pag->Widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(w->Widget(), bar->tabRect(page->PageIndex()).center()));
        ASSERT_EQ(w->pag->ActivePage(), page);
    }
};

// As found: a value typed in the values' grid of the reading of 01/01/2025
// (Return after it), then the green "+": no new reading was made; an empty
// value row was added to the grid, the form still showed the reading, and
// the date typed there for the "new" one went over the old reading's date.
// Now "+", and the menu's "Nuovo record", make a new reading, which the form
// shows with the focus in its date.
TEST_F(SchedeNuove, PlusMakesARecordOfThePagesOwnTableAlsoFromADetailsGrid) {
    const struct {
        const char* what;
        std::function<void()> nuovo;
    } ways[] = {
        {"the record bar's +", [this] { apptest::Clicca(w->Find<TControl>("cmdNew")); }},
        {"the menu's Nuovo record",
         [this] {
             QMenu* menu = apptest::ApriMenu(*w, "Modifica");
             ASSERT_NE(menu, nullptr);
             ASSERT_TRUE(apptest::CliccaVoce(menu, "Nuovo record"));
         }},
    };
    auto* picker = w->Find<TZorvanDateTimePicker>("dtpDataLettura");
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        TZorvanGrid* grid = Valori(10);
        ASSERT_NE(grid, nullptr);
        apptest::FinestraAttiva::CliccaCella(grid, Lettura(grid), grid->FixedRows());
        Scrivi(std::to_string(150 + n));
        Tasto(Qt::Key_Return);
        const int letture = Count("select idLettura from Letture");
        way.nuovo();
        EXPECT_EQ(Count("select idLettura from Letture"), letture + 1) << "a new reading";
        EXPECT_EQ(Count("select idDettaglio from Dettagli where idLettura=10"), 3)
            << "no value row added";
        EXPECT_EQ(Int("select Lettura from Dettagli where idDettaglio=1"), 150 + n)
            << "the value typed stays";
        const int nuova = Data("tblLetture")->GetIntFieldByName("idLettura", kCurrentRow, kPlainField);
        EXPECT_NE(nuova, 10) << "the form shows the new reading";
        EXPECT_EQ(picker->Text().Str(), "") << "its date still to be written";
        EXPECT_TRUE(FuocoIn(picker)) << "the focus in it";
        const std::string data = "2" + std::to_string(n) + "/06/2025";
        Scrivi(data);
        Tasto(Qt::Key_Tab);
        EXPECT_EQ(Text("select Data from Letture where idLettura=10"), "01/01/2025")
            << "the old reading keeps its date";
        EXPECT_EQ(Text("select Data from Letture where idLettura=" + std::to_string(nuova)), data);
        ++n;
    }
}

// Ins in the values' grid adds a value row to the reading shown, and Escape
// on it, made by mistake and left empty, takes it away again (before, the
// empty row stayed).
TEST_F(SchedeNuove, InsInADetailsGridAddsARowThereAndEscapeTakesAnEmptyOneAway) {
    TZorvanGrid* grid = Valori(10);
    ASSERT_NE(grid, nullptr);
    const int righe = grid->RowCount();
    const int letture = Count("select idLettura from Letture");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Tasto(Qt::Key_Insert);
        EXPECT_EQ(Count("select idLettura from Letture"), letture) << "no reading made";
        EXPECT_EQ(Count("select idDettaglio from Dettagli where idLettura=10"), 4);
        EXPECT_EQ(grid->RowCount(), righe + 1);
        EXPECT_EQ(grid->Row(), grid->RowCount() - 1) << "on the new row";
        Tasto(Qt::Key_Escape);
        EXPECT_EQ(Count("select idDettaglio from Dettagli where idLettura=10"), 3) << "taken away";
        EXPECT_EQ(grid->RowCount(), righe);
        EXPECT_TRUE(FuocoIn(grid)) << "the focus stays in the grid";
    }
    // A row holding a value stays.
    Tasto(Qt::Key_Insert);
    Tasto(Qt::Key_Tab);
    Scrivi("44");
    Tasto(Qt::Key_Return);
    Tasto(Qt::Key_Escape);
    EXPECT_EQ(Count("select idDettaglio from Dettagli where idLettura=10 and Lettura=44"), 1);
}

// As found: in a new values row, Tab from the unit's cell (its drop-down)
// left the grid, the next value went nowhere, and the row took the persons
// of the unit current on the units' page (1), not of the unit chosen (3).
TEST_F(SchedeNuove, TabWalksAValuesRowAndTheRowTakesTheChosenUnitsPersons) {
    Vai("tblInterni", "idInterno", 3); // 1 person
    const struct {
        const char* what;
        std::function<void()> scegli;
    } ways[] = {
        {"the unit typed", [this] { Scrivi("4"); }},
        {"the unit picked from the drop-down",
         [this] {
             Tasto(Qt::Key_F4);
             auto* list = qobject_cast<QListWidget*>(QApplication::activePopupWidget());
             ASSERT_NE(list, nullptr) << "the list dropped down";
             const auto found = list->findItems("4", Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1);
             list->setCurrentItem(found.front());
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Sql("delete from Dettagli where idInterno=4");
        Rileggi();
        TZorvanGrid* grid = Valori(10);
        ASSERT_NE(grid, nullptr);
        Tasto(Qt::Key_Insert);
        ASSERT_TRUE(grid->EditorMode()) << "the editor open on the unit";
        const int unita = grid->Col();
        way.scegli();
        Tasto(Qt::Key_Tab);
        EXPECT_TRUE(FuocoIn(grid)) << "Tab stays in the grid";
        EXPECT_EQ(grid->Col(), unita + 1) << "on the next cell";
        Scrivi("444");
        Tasto(Qt::Key_Tab);
        EXPECT_EQ(grid->Col(), unita + 2);
        Tasto(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(grid->Col(), unita + 1) << "Shift+Tab goes back a cell";
        EXPECT_TRUE(FuocoIn(grid));
        Tasto(Qt::Key_Escape);
        const std::string riga = " from Dettagli where idLettura=10 and idInterno=4";
        EXPECT_EQ(Int("select Lettura" + riga), 444) << "the value went into the row";
        EXPECT_EQ(Int("select NumPersone" + riga), 3) << "the persons of unit 4";
    }
}

// As found: on the readings' page, "+", "mc" in "Unita' di misura", the
// check mark: refused for the missing date, but the row stayed in the table;
// a later save or the program's end wrote it, and an apportionment offered
// it as a reading. Now it stays in its form for correction, and leaving it
// (another row, another page, a save, the program's end) drops it with a
// word.
TEST_F(SchedeNuove, AReadingRefusedAtTheCheckMarkIsDroppedWhenItIsLeft) {
    const std::string file = dir.File("riparti.dat");
    SalvaCome(file);
    const struct {
        const char* what;
        std::function<void()> lascia;
    } ways[] = {
        {"another row",
         [this] {
             auto* grid = w->Find<TZorvanGrid>("grdLetture");
             TZorvanDataSet* letture = Data("tblLetture");
             int r = 0;
             while (r < letture->GetRowCount() &&
                    letture->GetIntFieldByName("idLettura", r, kPlainField) != 10)
                 ++r;
             apptest::FinestraAttiva::CliccaCella(grid, grid->FixedCols(), grid->FixedRows() + r);
         }},
        {"another page", [this] { CliccaScheda(w->tbsRiparti); }},
        {"Salva archivio",
         [this] {
             script.files = {apptest::kInvio};
             apptest::Clicca(w->Find<TControl>("actSalvaArchivio"));
         }},
        {"the program's end",
         [this] {
             TCloseAction action = caHide;
             w->FormClose(w.get(), action);
         }},
    };
    const int letture = Count("select idLettura from Letture");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        w->cornice->MostraScheda(w->tbsLetture);
        Attiva();
        apptest::Clicca(w->Find<TControl>("cmdNew"));
        apptest::Clicca(w->Find<TControl>("txtUMLetture"));
        Scrivi("m3");
        script.Dimentica();
        apptest::Clicca(w->Find<TControl>("cmdOk"));
        EXPECT_EQ(script.messages,
                  Rows{"Il campo \"Data di riferimento\" non pu\xF2 restare vuoto: scrivi una data."});
        EXPECT_EQ(Count("select idLettura from Letture"), letture + 1) << "still in its form";
        EXPECT_TRUE(FuocoIn(w->Find<TWinControl>("dtpDataLettura")));
        script.Dimentica();
        way.lascia();
        EXPECT_NE(std::find(script.messages.begin(), script.messages.end(),
                            "La nuova lettura senza data non \xE8 stata salvata"),
                  script.messages.end())
            << (script.messages.empty() ? std::string("nothing said") : script.messages.front());
        if (!w->archivio->GetConnected()) {
            // The program ended: its file, opened again.
            w->archivio->SetArchive(file.c_str());
            ASSERT_TRUE(w->ApriArchivio());
            Rileggi();
            w->tblCondomini->First();
        }
        EXPECT_EQ(Count("select idLettura from Letture"), letture) << "dropped";
        EXPECT_EQ(Count("select idLettura from Letture where UM='m3'"), 0);
        // Never offered as an apportionment's reading.
        w->cornice->MostraScheda(w->tbsRiparti);
        EXPECT_EQ(Data("tblLettureView")->GetRowCount(), letture);
    }
}

// Every table the window confirms: a new row left without the value its
// table requires is refused at the check mark, stays, and goes with its
// word when the page is left; its table holds the rows it held.
TEST_F(SchedeNuove, EveryConfirmedTableDropsANewRowLeftWithoutItsRequiredValue) {
    struct Pagina {
        const char* dataSet;
        TTabSheet* TfrmMainNimbra::*page;
        const char* other;   // a field of the form that takes something else
        const char* typed;
        const char* table;
        const char* dropped; // what the person is told
    };
    const Pagina pagine[] = {
        {"tblCondomini", &TfrmMainNimbra::tbsCondomini, "txtCondComune", "Pavia", "Condomini",
         "Il nuovo condominio senza nome non \xE8 stato salvato"},
        {"tblPersone", &TfrmMainNimbra::tbsPersone, "txtPersonaComune", "Pavia", "Persone",
         "La nuova persona senza nome non \xE8 stata salvata"},
        {"tblInterni", &TfrmMainNimbra::tbsInterni, "txtPersone", "2", "Interni",
         "Il nuovo interno senza nome non \xE8 stato salvato"},
        {"tblLetture", &TfrmMainNimbra::tbsLetture, "txtUMLetture", "m3", "Letture",
         "La nuova lettura senza data non \xE8 stata salvata"},
    };
    std::vector<const char*> required;
    for (const mainnimbra::DataSetRow& d : mainnimbra::kDataSets)
        if (d.tabella && tabelle::HaObblighi(*d.tabella)) required.push_back(d.dataSet);
    ASSERT_FALSE(required.empty());
    for (const char* dataSet : required) {
        SCOPED_TRACE(dataSet);
        const auto p = std::find_if(std::begin(pagine), std::end(pagine),
                                    [&](const Pagina& q) { return std::string(q.dataSet) == dataSet; });
        ASSERT_NE(p, std::end(pagine)) << "every table the window confirms is tried";
        const std::string righe = std::string("select * from ") + p->table;
        const int prima = Count(righe);
        w->cornice->MostraScheda((*w).*(p->page));
        Attiva();
        apptest::Clicca(w->Find<TControl>("cmdNew"));
        apptest::Clicca(w->Find<TControl>(p->other));
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Scrivi(p->typed);
        script.Dimentica();
        apptest::Clicca(w->Find<TControl>("cmdOk"));
        ASSERT_EQ(script.messages.size(), 1u) << "refused";
        EXPECT_EQ(Count(righe), prima + 1) << "in its form";
        script.Dimentica();
        CliccaScheda(w->tbsUsi);
        EXPECT_EQ(script.messages, Rows{p->dropped});
        EXPECT_EQ(Count(righe), prima);
    }
}

} // namespace
