// Every way the window moves on, over an entry its field refuses. As found
// by hand: "3x1" typed as the amount to share, then a click on the Stampe
// tab: the refusal, then the page changed and the typed text was gone (the
// next "300" typed landed on Stampe while the slips printed 320); "x5" typed
// as a unit's persons, then the title bar's close: the refusal, then the
// program ended. Now a page change, a row change and a command stop over the
// refused entry, which stays, selected, for correction; the close, which
// nothing refuses, says that the text is not kept, naming the field, and
// saves the confirmed work.
#include "app/Cornice.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Passi.h"
#include "tests/app/Qtmodale.h"
#include "tests/support/Input.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

class Muoversi : public apptest::FinestraRiparto {
protected:
    // A click on the tab of page in its page control.
    void CliccaLinguetta(TPageControl* pages, TTabSheet* page) {
        auto* bar = pages->Widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        const QPoint at = bar->tabRect(page->PageIndex()).center();
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier, bar->mapTo(w->Widget(), at));
    }
    struct Via {
        const char* what;
        std::function<void()> go;
    };
    // The ways on every page has: another page's tab, Ctrl+Tab, the record
    // bar's next record; then the page's own.
    std::vector<Via> Vie(std::vector<Via> own) {
        std::vector<Via> ways = {
            {"a click on the tab of Stampe", [this] { CliccaLinguetta(w->pag, w->tbsStampe); }},
            {"Ctrl+Tab", [this] { Tasto(Qt::Key_Tab, Qt::ControlModifier); }},
            {"the record bar's next record", [this] { Tasto(Qt::Key_F12); }},
        };
        ways.insert(ways.end(), own.begin(), own.end());
        return ways;
    }
    // text typed into the readings' values grid, in the column of that
    // title on unit 1's row of the first reading, the editor left open.
    TZorvanGrid* ScriviInCella(const char* title, const char* text) {
        w->cornice->MostraScheda(w->tbsLetture);
        Vai("tblLetture", "idLettura", 10);
        Vai("tblDettagli", "idInterno", 1);
        auto* grid = w->Find<TZorvanGrid>("grdDettagli");
        int col = -1;
        for (int k = grid->FixedCols(); k < grid->ColCount(); ++k)
            if (Trim(grid->ColumnTitle(k)) == title) col = k;
        EXPECT_GE(col, 0) << title;
        const int row = RigaDi(grid, "tblDettagli", "idInterno", 1);
        grid->SetFocus();
        grid->SetSelection({col, row, col, row});
        grid->ShowEditor();
        EXPECT_TRUE(grid->EditorMode());
        if (!grid->EditorMode()) return grid;
        vcltest::SendKey(grid->InplaceEditor(), Qt::Key_A, "", Qt::ControlModifier);
        vcltest::TypeText(grid->InplaceEditor(), text);
        return grid;
    }
    // The row of the grid that shows the data set's row of that key.
    int RigaDi(TZorvanGrid* grid, const char* dataSet, const char* key, int value) {
        TZorvanDataSet* d = Data(dataSet);
        const int current = d->GetCurrentRow();
        const int row = d->FindRowByIntName(key, value, TZorvanDataSet::dsLocateFirst);
        d->SetCurrentRow(current);
        return row + grid->FixedRows();
    }
};

// Over "3x1" typed as the amount to share: a click on another page's tab,
// Ctrl+Tab, a click on the pane's other sheet, a click on another row of the
// page's grid, the record bar's next record and a command: each says the
// refusal once and moves nowhere; the text stays in its field, with the
// focus, and the amount as it was.
TEST_F(Muoversi, EveryWayOnStopsOverARefusedEntry) {
    Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,Numero,DataInizio,DataFine,Totale) "
        "values(2,1,1,'F-2','01/04/2025','30/06/2025',80)");
    Rileggi();
    w->tblCondomini->First();
    const std::vector<Via> ways = Vie({
        {"a click on the pane's sheet Rateazione",
         [&] {
             CliccaLinguetta(w->Find<TPageControl>("pagDatiRiparti"),
                             w->Find<TTabSheet>("tbsRateazione"));
         }},
        {"a click on another row of the grid",
         [&] {
             auto* grid = w->Find<TZorvanGrid>("grdRiparti");
             CliccaCella(grid, grid->FixedCols(), RigaDi(grid, "tblRiparti", "idRiparto", 2));
         }},
        {"Calcola riparto", [&] { Azione("actRicalcola"); }},
    });
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        w->cornice->MostraScheda(w->tbsRiparti);
        Vai("tblRiparti", "idRiparto", 1);
        auto* totale = Fuoco<TZorvanEdit>(w->tbsRiparti, "txtTotale");
        ASSERT_NE(totale, nullptr);
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Scrivi("3x1");
        script.Dimentica();
        way.go();
        ASSERT_EQ(script.messages.size(), 1u) << testing::PrintToString(script.messages);
        EXPECT_EQ(script.messages[0].rfind("Il campo \"Importo da ripartire\" non accetta \"3x1\"",
                                           0),
                  0u)
            << script.messages[0];
        EXPECT_EQ(w->pag->ActivePage(), w->tbsRiparti) << "the page stays";
        EXPECT_EQ(w->Find<TPageControl>("pagDatiRiparti")->ActivePage(),
                  w->Find<TTabSheet>("tbsDatiRiparti"));
        EXPECT_EQ(Data("tblRiparti")->GetIntFieldByName("idRiparto", kCurrentRow, kPlainField), 1)
            << "the row stays";
        EXPECT_TRUE(totale->Focused()) << "the focus stays";
        EXPECT_EQ(totale->Text().Str(), "3x1") << "the text stays, for correction";
        EXPECT_EQ(Text("select Totale from Riparti where idRiparto=1"), "70");
        Tasto(Qt::Key_Escape);
    }
    // Put right, the click on the tab takes the amount and moves on.
    w->cornice->MostraScheda(w->tbsRiparti);
    Vai("tblRiparti", "idRiparto", 1);
    ASSERT_NE(Fuoco<TZorvanEdit>(w->tbsRiparti, "txtTotale"), nullptr);
    Tasto(Qt::Key_A, Qt::ControlModifier);
    Scrivi("310");
    script.Dimentica();
    CliccaLinguetta(w->pag, w->tbsStampe);
    EXPECT_EQ(w->pag->ActivePage(), w->tbsStampe);
    EXPECT_EQ(Text("select Totale from Riparti where idRiparto=1"), "310");
}

// The same ways on over a refused text in a grid's cell, as found by hand:
// "abc" in the readings grid's Lettura, or "zz" in its Interno, then a
// click on another page's tab changed the page and dropped the text in
// silence; "Salva archivio..." opened its dialog; a click on another row
// said the refusal after the row had moved. Each now says it once and
// moves nowhere; the editor keeps the text, with the focus.
TEST_F(Muoversi, EveryWayOnStopsOverARefusedGridCell) {
    const std::vector<Via> ways = Vie({
        {"a click on another row of the grid",
         [&] {
             auto* grid = w->Find<TZorvanGrid>("grdDettagli");
             CliccaCella(grid, grid->FixedCols(), RigaDi(grid, "tblDettagli", "idInterno", 2));
         }},
        {"a click on another reading",
         [&] {
             auto* grid = w->Find<TZorvanGrid>("grdLetture");
             CliccaCella(grid, grid->FixedCols(), RigaDi(grid, "tblLetture", "idLettura", 11));
         }},
        {"Salva archivio...", [&] { Azione("actSalva"); }},
    });
    const struct {
        const char* title;
        const char* text;
    } cells[] = {{"Lettura", "abc"}, {"Interno", "zz"}};
    for (const auto& cell : cells)
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(cell.title) + ", " + way.what);
            const std::string prima = Text("select Lettura from Dettagli where idDettaglio=101");
            TZorvanGrid* grid = ScriviInCella(cell.title, cell.text);
            ASSERT_TRUE(grid->EditorMode());
            script.Dimentica();
            script.files.clear();
            way.go();
            ASSERT_EQ(script.messages.size(), 1u) << testing::PrintToString(script.messages);
            EXPECT_NE(script.messages[0].find(std::string("\"") + cell.text + "\""),
                      std::string::npos)
                << script.messages[0];
            EXPECT_TRUE(script.offered.empty()) << "no dialog opened";
            EXPECT_EQ(w->pag->ActivePage(), w->tbsLetture) << "the page stays";
            EXPECT_EQ(Data("tblLetture")->GetIntFieldByName("idLettura", kCurrentRow, kPlainField),
                      10)
                << "the reading stays";
            EXPECT_EQ(Data("tblDettagli")->GetIntFieldByName("idInterno", kCurrentRow, kPlainField),
                      1)
                << "the row stays";
            EXPECT_TRUE(grid->EditorMode()) << "the editor stays open";
            if (grid->EditorMode()) {
                EXPECT_EQ(grid->InplaceEditor()->Text().Str(), cell.text) << "the text stays";
                EXPECT_TRUE(grid->InplaceEditor()->Focused()) << "the focus stays";
            }
            EXPECT_EQ(Text("select Lettura from Dettagli where idDettaglio=101"), prima);
            if (grid->EditorMode())
                vcltest::SendKey(grid->InplaceEditor(), Qt::Key_Escape, "\x1B");
            grid->HideEditor();
        }
}

// As a person meets it, with Qt's own box, which takes the window's focus
// while it is up: "x5" typed as a unit's persons, then a click on the tab
// of Letture. Before, the box came twice, then the page changed and the
// unit was saved without the text; a click on the pane's other tab changed
// it after one box. Each click, and one on another row of the grid, says
// the refusal once and moves nothing.
TEST_F(Muoversi, AClickOverARefusedEntrySaysItOnceWithQtsOwnBox) {
    const TModalHookScope qt(apptest::QtModalHook());
    const struct {
        const char* what;
        std::function<void()> go;
    } ways[] = {
        {"the tab of Letture", [&] { CliccaLinguetta(w->pag, w->tbsLetture); }},
        {"the pane's tab Parametri",
         [&] {
             CliccaLinguetta(w->Find<TPageControl>("pagDatiInterni"),
                             w->Find<TTabSheet>("tbsParametri"));
         }},
        {"another row of the grid",
         [&] {
             auto* grid = w->Find<TZorvanGrid>("grdInterni");
             CliccaCella(grid, grid->FixedCols(), RigaDi(grid, "tblInterni", "idInterno", 2));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Vai("tblInterni", "idInterno", 1);
        auto* persone = Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone");
        ASSERT_NE(persone, nullptr);
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Scrivi("x5");
        std::vector<std::string> said;
        {
            apptest::Passi passi({apptest::Bottone("OK", &said)});
            way.go();
            for (int i = 0; i < 20; ++i)
                QTest::qWait(10);
            EXPECT_TRUE(passi.Finiti());
        }
        ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
        EXPECT_EQ(said[0].rfind("Il campo \"Numero Persone\" non accetta \"x5\"", 0), 0u)
            << said[0];
        EXPECT_EQ(w->pag->ActivePage(), w->tbsInterni) << "the page stays";
        EXPECT_EQ(w->Find<TPageControl>("pagDatiInterni")->ActivePage(),
                  w->Find<TTabSheet>("tbsInterno"));
        EXPECT_EQ(Data("tblInterni")->GetIntFieldByName("idInterno", kCurrentRow, kPlainField), 1)
            << "the row stays";
        EXPECT_EQ(persone->Text().Str(), "x5") << "the text stays, for correction";
        Tasto(Qt::Key_Escape);
    }
}

// As found by hand with Qt's own box: "qq" typed in the readings grid's
// Lettura, then a click on another row of that grid: the refusal, then the
// cell showed "qq" without the focus, and a click on another reading moved
// to it, the text gone. Each click now says the refusal once and leaves the
// text in the cell, with the focus.
TEST_F(Muoversi, AClickOverARefusedGridCellKeepsItWithQtsOwnBox) {
    const TModalHookScope qt(apptest::QtModalHook());
    auto* grid = w->Find<TZorvanGrid>("grdDettagli");
    auto* letture = w->Find<TZorvanGrid>("grdLetture");
    const std::string prima = Text("select Lettura from Dettagli where idDettaglio=101");
    ScriviInCella("Lettura", "qq");
    ASSERT_TRUE(grid->EditorMode());
    const struct {
        const char* what;
        std::function<void()> go;
    } clicks[] = {
        {"another row of the grid",
         [&] { CliccaCella(grid, grid->FixedCols(), RigaDi(grid, "tblDettagli", "idInterno", 2)); }},
        {"another reading",
         [&] {
             CliccaCella(letture, letture->FixedCols(),
                         RigaDi(letture, "tblLetture", "idLettura", 11));
         }},
        {"another row of the grid again",
         [&] { CliccaCella(grid, grid->FixedCols(), RigaDi(grid, "tblDettagli", "idInterno", 3)); }},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        std::vector<std::string> said;
        {
            apptest::Passi passi({apptest::Bottone("OK", &said)});
            click.go();
            for (int i = 0; i < 20; ++i)
                QTest::qWait(10);
            EXPECT_TRUE(passi.Finiti());
        }
        EXPECT_EQ(said.size(), 1u) << testing::PrintToString(said);
        // The window is active again once the box is gone, as a window
        // manager makes it.
        Attiva();
        EXPECT_EQ(Data("tblLetture")->GetIntFieldByName("idLettura", kCurrentRow, kPlainField), 10)
            << "the reading stays";
        ASSERT_TRUE(grid->EditorMode()) << "the editor stays open";
        EXPECT_EQ(grid->InplaceEditor()->Text().Str(), "qq") << "the text stays";
        EXPECT_TRUE(grid->InplaceEditor()->Focused()) << "the focus stays";
    }
    EXPECT_EQ(Text("select Lettura from Dettagli where idDettaglio=101"), prima);
    // Typed again, the cell takes a number and the click moves on.
    vcltest::SendKey(grid->InplaceEditor(), Qt::Key_A, "", Qt::ControlModifier);
    vcltest::TypeText(grid->InplaceEditor(), "105");
    CliccaCella(letture, letture->FixedCols(), RigaDi(letture, "tblLetture", "idLettura", 11));
    EXPECT_EQ(Text("select Lettura from Dettagli where idDettaglio=101"), "105");
}

// The close over "x5" typed as a unit's persons: one box says the text is
// not kept, naming the field and the text, and why; the name confirmed just
// before reaches the file.
TEST_F(Muoversi, TheCloseSaysWhatItDoesNotKeepAndSavesTheRest) {
    const std::string file = w->archivio->GetArchive().ToStd();
    Sql("update Condomini set Nome='Aurora Nuova' where idCondominio=1");
    Rileggi();
    auto* persone = Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone");
    ASSERT_NE(persone, nullptr);
    Tasto(Qt::Key_A, Qt::ControlModifier);
    Scrivi("x5");
    script.Dimentica();
    script.shots = "chiusura-testo-rifiutato";
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    script.shots.clear();
    EXPECT_EQ(script.messages,
              Rows{"Chiudo senza tenere \"x5\", scritto nel campo \"Numero Persone\", che il campo "
                   "non accetta; il resto del lavoro si salva.\n\nIl campo \"Numero Persone\" non "
                   "accetta \"x5\": vi si scrive un numero intero da 0 a 999."});
    w->Hide();
    w.reset();
    EXPECT_EQ(apptest::CondominiNelFile(file), Rows{"Aurora Nuova"});
}

// The close over "abc" refused in the readings grid's Lettura says the text
// is not kept, naming the column, and saves the confirmed work.
TEST_F(Muoversi, TheCloseOverARefusedGridCellSaysWhatItDoesNotKeep) {
    const std::string file = w->archivio->GetArchive().ToStd();
    Sql("update Condomini set Nome='Aurora Nuova' where idCondominio=1");
    Rileggi();
    ASSERT_TRUE(ScriviInCella("Lettura", "abc")->EditorMode());
    script.Dimentica();
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    ASSERT_EQ(script.messages.size(), 1u) << testing::PrintToString(script.messages);
    EXPECT_EQ(script.messages[0].rfind(
                  "Chiudo senza tenere \"abc\", scritto nel campo \"Lettura\", che il campo non "
                  "accetta; il resto del lavoro si salva.",
                  0),
              0u)
        << script.messages[0];
    w->Hide();
    w.reset();
    EXPECT_EQ(apptest::CondominiNelFile(file), Rows{"Aurora Nuova"});
}

} // namespace
