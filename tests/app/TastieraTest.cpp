// The main window worked from the keyboard, keys sent through Qt's
// window-system queue as a person's are: dates typed whole into the date
// fields, pages turned with Ctrl+Tab and the arrows on a tab, "Nuovo" and
// "Cancella scheda" on Ins and Ctrl+Canc, Tab along the instalments' grid.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatetimepicker.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Comctrls.h"
#include "tests/app/Finestraattiva.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Hangbound.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

class Tastiera : public apptest::FinestraAttiva {
protected:
    // Apportionment 1 with the instalments given ("(id,date,percent,order)"
    // each), its instalments' grid shown with the focus.
    TZorvanGrid* Rate(const std::vector<std::string>& rate) {
        Sql("insert into Riparti(idRiparto,idCondominio,Data) values(1,1,'31/12/2025')");
        for (const std::string& r : rate)
            Sql("insert into Rate(idRata,Data,Percentuale,Ordine,idRiparto) values" + r);
        Rileggi();
        w->tblCondomini->First();
        Vai("tblRiparti", "idRiparto", 1);
        w->cornice->MostraScheda(w->tbsRiparti);
        w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsRateazione"));
        auto* grid = Fuoco<TZorvanGrid>(w->tbsRiparti, "grdRate");
        if (grid) grid->SetRow(grid->FixedRows());
        return grid;
    }
    // The tab bar of the page control with the focus, or null.
    QTabBar* BarraConFuoco() { return qobject_cast<QTabBar*>(QApplication::focusWidget()); }
    // A click on the page's tab, through the window system.
    void CliccaScheda(TTabSheet* page) {
        auto* bar = w->pag->Widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(Window(), Qt::LeftButton, Qt::NoModifier,
                          bar->mapTo(w->Widget(), bar->tabRect(page->PageIndex()).center()));
        ASSERT_EQ(w->pag->ActivePage(), page) << "the page turned";
    }
};

// Each form a person writes a date in, over an empty field and a filled one;
// a day that does not exist is refused with the warning every field gives,
// naming it, and nothing is written.
TEST_F(Tastiera, ADateTypedWholeIsTakenInEachFormAndAnImpossibleOneIsRefused) {
    Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'','mc')");
    const struct {
        int id;
        const char* held; // what the row holds before
    } rows[] = {{11, ""}, {10, "01/01/2025"}};
    const struct {
        const char* typed;
        const char* stored; // null: refused
    } cases[] = {
        {"01/01/2024", "01/01/2024"}, {"1/1/2024", "01/01/2024"}, {"01012024", "01/01/2024"},
        {"01/01/24", "01/01/2024"},   {"31/12/2023", "31/12/2023"}, {"31/02/2024", nullptr},
        {"31022024", nullptr},        {"29/02/2023", nullptr},
    };
    for (const auto& row : rows) {
        for (const auto& c : cases) {
            const std::string label = std::string(c.typed) + " over \"" + row.held + "\"";
            const std::string where = " from Letture where idLettura=" + std::to_string(row.id);
            Sql("update Letture set Data='" + std::string(row.held) + "' where idLettura=" +
                std::to_string(row.id));
            Rileggi();
            Vai("tblLetture", "idLettura", row.id);
            auto* picker = Fuoco<TZorvanDateTimePicker>(w->tbsLetture, "dtpDataLettura");
            ASSERT_NE(picker, nullptr);
            script.messages.clear();
            Scrivi(c.typed);
            Tasto(Qt::Key_Tab);
            if (c.stored) {
                EXPECT_EQ(Text("select Data" + where), c.stored) << label;
                EXPECT_EQ(picker->Text().Str(), c.stored) << label;
                EXPECT_TRUE(script.messages.empty()) << label;
            } else {
                EXPECT_EQ(Text("select Data" + where), row.held) << label << ": nothing written";
                EXPECT_EQ(picker->Text().Str(), row.held) << label << ": the date as it was";
                // As found, the typed text was cleared: it stays, selected,
                // with the focus, as a refused number's does.
                const auto* field = picker->Widget()->findChild<QLineEdit*>();
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->text().toStdString(), c.typed) << label;
                EXPECT_EQ(field->selectedText().toStdString(), c.typed) << label;
                bool inPicker = false;
                for (TControl* f = FindControl(GetFocus()); f; f = f->Parent())
                    inPicker = inPicker || f == picker;
                EXPECT_TRUE(inPicker) << label << ": the focus stays";
                EXPECT_EQ(script.messages,
                          std::vector<std::string>{"Il campo \"Data di riferimento\" non accetta \"" +
                                                   std::string(c.typed) +
                                                   "\": vi si scrive una data che esista, come "
                                                   "31/12/2024."})
                    << label;
                // Typed again over it, the date is taken.
                Scrivi("02/01/2024");
                Tasto(Qt::Key_Tab);
                EXPECT_EQ(Text("select Data" + where), "02/01/2024") << label;
            }
        }
    }
}

// Ctrl+Tab, Ctrl+PgDn and the keys back turn the main window's pages from a
// control anywhere on them; the focus then stands on the tabs, marked, and
// the arrows turn on from there. Every turn is the user's: the page's data
// set becomes the window's.
TEST_F(Tastiera, TheKeysTurnThePagesAndATabWithTheFocusTakesTheArrows) {
    const int usi = w->tbsUsi->PageIndex();
    Fuoco<TZorvanGrid>(w->tbsUsi, "grdUsi");
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page; // from Usi
    } turns[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+PgDn", Qt::Key_PageDown, Qt::ControlModifier, 2},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {"Ctrl+Shift+Tab from the first", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier,
         w->pag->PageCount() - 1},
        {"Ctrl+Tab from the last", Qt::Key_Tab, Qt::ControlModifier, 0},
        {"Right on the tab", Qt::Key_Right, Qt::NoModifier, 1},
        {"Left on the tab", Qt::Key_Left, Qt::NoModifier, 0},
    };
    for (const auto& t : turns) {
        Tasto(t.key, t.modifiers);
        EXPECT_EQ(w->pag->ActivePageIndex(), usi + t.page) << t.what;
        EXPECT_NE(BarraConFuoco(), nullptr) << t.what << ": the tabs have it";
        EXPECT_EQ(FindControl(GetFocus()), w->pag) << t.what;
    }
    // To the readings with the arrows, as a person goes there.
    for (int i = 0; i < w->tbsLetture->PageIndex(); ++i)
        Tasto(Qt::Key_Right);
    ASSERT_EQ(w->pag->ActivePage(), w->tbsLetture);
    EXPECT_EQ(w->cornice->DataSetCorrente, Data("tblLetture")) << "the window's page data set follows";
    Foto("tastiera-letture-con-il-fuoco-sulla-scheda");
}

// Tab from the grid of the first page reaches the page tabs in the window's
// tab order: the readings are a Tab and some arrows away, with no mouse.
TEST_F(Tastiera, TabReachesThePageTabs) {
    Fuoco<TZorvanGrid>(w->tbsUsi, "grdUsi");
    int presses = 0;
    while (!BarraConFuoco() && presses < 100) {
        Tasto(Qt::Key_Tab);
        ++presses;
    }
    ASSERT_NE(BarraConFuoco(), nullptr) << "after " << presses << " presses of Tab";
    EXPECT_EQ(w->pag->ActivePage(), w->tbsUsi) << "Tab itself turns no page";
}

// Ins makes a new row of the page from wherever the focus is, after the text
// being typed went to the row it was typed on; Ctrl+Canc deletes the page's
// row after its question, and in a grid still deletes that grid's row.
TEST_F(Tastiera, InsAndCtrlCancRunNewAndDeleteFromTheWholeWindow) {
    auto* nome = Fuoco<TZorvanEdit>(w->tbsPersone, "txtPersonaNominativo");
    ASSERT_NE(nome, nullptr);
    Vai("tblPersone", "idPersona", 4);
    nome->SetFocus();
    const int persone = Count("select idPersona from Persone");
    QTest::keyClick(Window(), Qt::Key_A, Qt::ControlModifier);
    Scrivi("Nero");
    Tasto(Qt::Key_Insert);
    EXPECT_EQ(Count("select idPersona from Persone"), persone + 1) << "Ins made a row";
    EXPECT_EQ(Text("select Nominativo from Persone where idPersona=4"), "Nero")
        << "the typed name stayed with its row";
    EXPECT_EQ(nome->Text().Str(), "") << "the new row shows";

    // From the tabs: the question, then the page's current row goes.
    Vai("tblPersone", "idPersona", 5);
    Tasto(Qt::Key_Tab, Qt::ControlModifier);
    Tasto(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(w->pag->ActivePage(), w->tbsPersone);
    ASSERT_NE(BarraConFuoco(), nullptr);
    Vai("tblPersone", "idPersona", 5);
    script.messages.clear();
    script.answers = {IDYES};
    Tasto(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(script.messages.size(), 1u) << "the question";
    EXPECT_EQ(Count("select idPersona from Persone where idPersona=5"), 0);

    // In the instalments' grid Ctrl+Canc deletes an instalment, never the
    // apportionment the page shows.
    auto* rate = Rate({"(1,'01/03/2026',40,1,1)", "(2,'01/06/2026',60,2,1)"});
    ASSERT_NE(rate, nullptr);
    script.messages.clear();
    script.answers = {IDYES};
    Tasto(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Count("select idRata from Rate"), 1) << "one instalment went";
    EXPECT_EQ(Count("select idRiparto from Riparti"), 1) << "the apportionment stays";
}

// With the focus in a detail's grid (an apportionment's instalments, a
// reading's values) Ins adds a row to that grid, and the bar's red cross
// deletes that grid's row, as Ctrl+Canc there does, which its hint names.
// Before, Ins made a new apportionment, and the cross asked to delete the
// apportionment with its instalments. The bar's "+" makes what its hint
// says, a new apportionment ("crea una nuova scheda"), which the form shows.
TEST_F(Tastiera, InADetailsGridTheRecordBarWorksOnThatGridsRows) {
    auto* rate = Rate({"(1,'01/03/2026',40,1,1)", "(2,'01/06/2026',60,2,1)"});
    ASSERT_NE(rate, nullptr);
    rate->SetRow(rate->FixedRows());
    Tasto(Qt::Key_Insert);
    EXPECT_EQ(Count("select idRiparto from Riparti"), 1) << "no apportionment made";
    EXPECT_EQ(Count("select idRata from Rate where idRiparto=1"), 3) << "an instalment";
    EXPECT_EQ(rate->Row(), rate->RowCount() - 1) << "on the new instalment";
    EXPECT_TRUE(rate->EditorMode()) << "its date open";
    Scrivi("01/09/2026");
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(Count("select idRata from Rate where Data='01/09/2026'"), 1);

    // "+" from the same grid: a new apportionment, left empty and taken back
    // as the first one is shown again.
    apptest::Clicca(w->Find<TControl>("cmdNew"));
    EXPECT_EQ(Count("select idRiparto from Riparti"), 2) << "an apportionment made";
    EXPECT_NE(Data("tblRiparti")->GetIntFieldByName("idRiparto", kCurrentRow, kPlainField), 1);
    EXPECT_EQ(Count("select idRata from Rate"), 3) << "no instalment made";
    Vai("tblRiparti", "idRiparto", 1);
    EXPECT_EQ(Count("select idRiparto from Riparti"), 1) << "the empty one went";
    w->Find<TPageControl>("pagDatiRiparti")->SetActivePage(w->Find<TTabSheet>("tbsRateazione"));
    rate = Fuoco<TZorvanGrid>(w->tbsRiparti, "grdRate");
    ASSERT_NE(rate, nullptr);

    // The cross on the instalment the grid stands on: its own question, then
    // it goes and the apportionment stays.
    rate->SetRow(rate->FixedRows() + 1);
    script.messages.clear();
    script.answers = {IDYES};
    apptest::Clicca(w->Find<TControl>("ToolButton16"));
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{"Cancello la rata n. 2 del 01/06/2026 (60 %)?"}));
    EXPECT_EQ(Count("select idRata from Rate where idRiparto=1"), 2);
    EXPECT_EQ(Count("select idRata from Rate where idRata=2"), 0) << "the instalment it stood on";
    EXPECT_EQ(Count("select idRiparto from Riparti"), 1) << "the apportionment stays";

    // A reading's values: Ins adds a unit's row to the reading shown.
    auto* dettagli = Fuoco<TZorvanGrid>(w->tbsLetture, "grdDettagli");
    ASSERT_NE(dettagli, nullptr);
    const int letture = Count("select idLettura from Letture");
    Tasto(Qt::Key_Insert);
    EXPECT_EQ(Count("select idLettura from Letture"), letture) << "no reading made";
    EXPECT_EQ(Count("select idDettaglio from Dettagli where idLettura=10"), 1);
}

// After a click on a page's tab the focus stands on the tab bar. A new row
// made from there (Ins, the record bar's "+", the menu's "Nuovo record")
// puts the focus in the first field of the page's form, so the text typed
// next lands in it and a run of Tab-separated fields each in its own.
// Before, the focus stayed on the tabs: the name went nowhere and the rest
// one field off (a person stored as "20100" living in "Milano").
TEST_F(Tastiera, ANewRowPutsTheFocusInTheFirstFieldOfItsForm) {
    const struct {
        const char* what;
        std::function<void()> nuova;
    } ways[] = {
        {"Ins", [&] { Tasto(Qt::Key_Insert); }},
        {"a click on +", [&] { apptest::Clicca(w->Find<TControl>("cmdNew")); }},
        {"the menu's Nuovo record", [&] { w->Find<TAction>("actNew")->Execute(); }},
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        w->cornice->MostraScheda(w->tbsCondomini);
        CliccaScheda(w->tbsPersone);
        ASSERT_NE(BarraConFuoco(), nullptr) << "the click leaves the focus on the tabs";
        const int prima = Count("select idPersona from Persone");
        way.nuova();
        ASSERT_EQ(Count("select idPersona from Persone"), prima + 1);
        const std::string nome = "Gialli " + std::to_string(++n);
        Scrivi(nome);
        Tasto(Qt::Key_Tab);
        Scrivi("Via Po 1");
        Tasto(Qt::Key_Tab);
        Tasto(Qt::Key_Tab);
        Scrivi("20100");
        Tasto(Qt::Key_Tab);
        Scrivi("Milano");
        Tasto(Qt::Key_F10);
        const std::string dove = " from Persone where Nominativo='" + nome + "'";
        EXPECT_EQ(Text("select Indirizzo" + dove), "Via Po 1");
        EXPECT_EQ(Text("select CAP" + dove), "20100");
        EXPECT_EQ(Text("select Comune" + dove), "Milano");
    }
    Foto("tastiera-persona-nuova-dalla-scheda");

    // Each page with a form: Ins from its tab lands in its first field.
    const struct {
        TTabSheet* TfrmMainNimbra::*page;
        const char* first;
    } pages[] = {
        {&TfrmMainNimbra::tbsUsi, "txtUsoNome"},
        {&TfrmMainNimbra::tbsTariffe, "txtTariffaNome"},
        {&TfrmMainNimbra::tbsVoci, "txtVociNome"},
        {&TfrmMainNimbra::tbsCondomini, "txtCondNome"},
        {&TfrmMainNimbra::tbsInterni, "txtInterno"},
        {&TfrmMainNimbra::tbsLetture, "dtpDataLettura"},
        {&TfrmMainNimbra::tbsRiparti, "cmbLetturaIniziale"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.first);
        w->cornice->MostraScheda(w->tbsPersone);
        CliccaScheda((*w).*p.page);
        ASSERT_NE(BarraConFuoco(), nullptr);
        Tasto(Qt::Key_Insert);
        TWinControl* focused = FindControl(GetFocus());
        EXPECT_EQ(focused, w->Find<TWinControl>(p.first))
            << (focused ? focused->Name().Str() : std::string("none"));
    }
}

// The keys show where a person looks for them: after the hints of the
// record bar's buttons.
TEST_F(Tastiera, TheRecordBarsHintsNameTheirKeys) {
    const struct {
        const char* button;
        const char* tip;
    } tips[] = {
        {"cmdOk", "Salva le modifiche alla scheda corrente (F10)"},
        {"cmdNew", "crea una nuova scheda (Ins)"},
        {"ToolButton16", "Cancella la scheda corrente (Ctrl+Canc)"},
        {"cmdNext", "Prossima scheda (F12)"},
    };
    for (const auto& t : tips) {
        auto* button = w->Find<TControl>(t.button);
        ASSERT_NE(button, nullptr) << t.button;
        EXPECT_EQ(static_cast<QToolButton*>(button->Widget())->toolTip().toStdString(), t.tip);
    }
}

// In the instalments' grid Tab takes the typed value into its cell and goes
// on to the next cell, in the grid.
TEST_F(Tastiera, TabInTheInstalmentsGridKeepsTheValueAndGoesToTheNextCell) {
    auto* rate = Rate({"(1,'01/03/2026',0,1,1)"});
    ASSERT_NE(rate, nullptr);
    // Percentuale, the last column shown.
    rate->SetCol(rate->ColCount() - 1);
    const int col = rate->Col();
    Scrivi("50");
    Tasto(Qt::Key_Tab);
    EXPECT_EQ(Int("select Percentuale from Rate where idRata=1"), 50);
    EXPECT_NE(rate->Col(), col) << "on to another cell";
    TWinControl* focused = FindControl(GetFocus());
    bool inGrid = false;
    for (TControl* c = focused; c; c = c->Parent())
        inGrid = inGrid || c == rate;
    EXPECT_TRUE(inGrid) << "the focus stays in the grid";
}

// The record bar's moves from a field being typed in: F11 and F12 are pressed
// in the field, and the bar's buttons take no focus, so the field is never
// left. What was typed lands on the row it was typed on, and the cursor
// moves; a refused entry keeps the cursor there, with its warning.
TEST_F(Tastiera, TheRecordBarWritesWhatIsBeingTypedBeforeItMoves) {
    const struct {
        const char* what;
        std::function<void()> move;
    } moves[] = {
        {"F12", [this] { Tasto(Qt::Key_F12); }},
        {"F11", [this] { Tasto(Qt::Key_F11); }},
        {"Ctrl+F11", [this] { Tasto(Qt::Key_F11, Qt::ControlModifier); }},
        {"Ctrl+F12", [this] { Tasto(Qt::Key_F12, Qt::ControlModifier); }},
        {"a click on the bar's next", [this] { apptest::Clicca(w->Find<TControl>("cmdNext")); }},
    };
    for (const auto& m : moves) {
        Sql("update Persone set Nominativo='Neri' where idPersona=4");
        Rileggi();
        w->cornice->MostraScheda(w->tbsPersone);
        Vai("tblPersone", "idPersona", 4);
        ASSERT_NE(Fuoco<TZorvanEdit>(w->tbsPersone, "txtPersonaNominativo"), nullptr);
        script.messages.clear();
        Tasto(Qt::Key_A, Qt::ControlModifier);
        Scrivi("Neri Carlo");
        m.move();
        EXPECT_EQ(Text("select Nominativo from Persone where idPersona=4"), "Neri Carlo") << m.what;
        EXPECT_NE(Data("tblPersone")->GetIntFieldByName("idPersona", kCurrentRow, kPlainField), 4)
            << m.what << ": the cursor moved on";
        EXPECT_TRUE(script.messages.empty()) << m.what;
    }

    // "1.500" could be either number: refused, and the cursor stays.
    w->cornice->MostraScheda(w->tbsInterni);
    Vai("tblInterni", "idInterno", 2);
    ASSERT_NE(Fuoco<TZorvanEdit>(w->tbsInterni, "txtPersone"), nullptr);
    script.messages.clear();
    Tasto(Qt::Key_A, Qt::ControlModifier);
    Scrivi("1.500");
    Tasto(Qt::Key_F12);
    EXPECT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(Data("tblInterni")->GetIntFieldByName("idInterno", kCurrentRow, kPlainField), 2);
    EXPECT_EQ(Text("select NumPersone from Interni where idInterno=2"), "2.5") << "as it was";
}

// The bar's next on the last row and previous on the first took the cursor
// off every row: the pane went blank while the grid still showed the row.
TEST_F(Tastiera, TheRecordBarStaysOnTheLastOrFirstRowAtItsEnd) {
    TZorvanDataSet* interni = Data("tblInterni");
    const struct {
        const char* button;
        int row;
    } ends[] = {{"cmdNext", interni->GetRowCount() - 1}, {"cmdPrevious", 0}};
    for (const auto& end : ends) {
        w->cornice->MostraScheda(w->tbsInterni);
        interni->SetCurrentRow(end.row);
        const std::string interno =
            interni->GetTextFieldByName("Interno", kCurrentRow, kPlainField).ToStd();
        apptest::Clicca(w->Find<TControl>(end.button));
        EXPECT_EQ(interni->GetCurrentRow(), end.row) << end.button;
        EXPECT_EQ(w->Find<TZorvanEdit>("txtInterno")->Text().Str(), interno) << end.button;
    }
}

// A detail's row asked about by what it is, on every way of deleting it: the
// question was the generic "Cancello la scheda selezionata?" while the
// apportionment's row stood highlighted beside it. One question, Yes and No,
// No the default; No keeps the row.
TEST_F(Tastiera, EveryWayOfDeletingADetailsRowAsksOneQuestionNamingIt) {
    auto* rate =
        Rate({"(1,'31/07/2024',25,1,1)", "(2,'31/10/2024',50,2,1)", "(3,'31/12/2024',25,3,1)"});
    ASSERT_NE(rate, nullptr);
    const struct {
        const char* how;
        std::function<void()> run;
    } ways[] = {
        {"the cross", [&] { apptest::Clicca(w->Find<TControl>("ToolButton16")); }},
        {"Ctrl+Canc", [&] { Tasto(Qt::Key_Delete, Qt::ControlModifier); }},
        {"the menu", [&] { Azione("actCancellaRiga"); }},
    };
    const std::vector<std::string> domanda{"Cancello la rata n. 2 del 31/10/2024 (50 %)?"};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        rate->SetFocus();
        rate->SetRow(rate->FixedRows() + 1);
        script.Dimentica();
        script.shots = "cancella-rata";
        script.answers = {IDNO};
        way.run();
        EXPECT_EQ(script.messages, domanda);
        ASSERT_EQ(script.flags.size(), 1u);
        EXPECT_EQ(script.flags[0], MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_EQ(Count("select idRata from Rate where idRiparto=1"), 3) << "No keeps it";
    }
    // Yes: the instalment goes, and the next one takes its number.
    const char* const dette[] = {"Cancello la rata n. 2 del 31/10/2024 (50 %)?",
                                 "Cancello la rata n. 2 del 31/12/2024 (25 %)?"};
    for (std::size_t i = 0; i < std::size(dette); ++i) {
        SCOPED_TRACE(ways[i].how);
        rate->SetFocus();
        rate->SetRow(rate->FixedRows() + 1);
        script.Dimentica();
        script.shots.clear();
        script.answers = {IDYES};
        ways[i].run();
        EXPECT_EQ(script.messages, std::vector<std::string>{dette[i]});
    }
    EXPECT_EQ(Column("select idRata from Rate where idRiparto=1"), std::vector<std::string>{"1"});
    EXPECT_EQ(Count("select idRiparto from Riparti"), 1) << "the apportionment stays";

    // A reading's values: the unit and the date they were read on.
    Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
        "values(100,1,10,3,25)");
    Rileggi();
    w->tblCondomini->First();
    auto* dettagli = Fuoco<TZorvanGrid>(w->tbsLetture, "grdDettagli");
    ASSERT_NE(dettagli, nullptr);
    dettagli->SetRow(dettagli->FixedRows());
    script.Dimentica();
    script.answers = {IDYES};
    Tasto(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Cancello la lettura dell'interno 3 del 01/01/2025?"});
    EXPECT_EQ(Count("select idDettaglio from Dettagli"), 0);
}

// As found: "abc" typed in a reading's values named the field "NumPersone"
// while its column reads "Num Persone". A grid's refusal names the field by
// the label its form shows ("Numero Persone" of a unit), and a field no form
// shows by its column's title.
TEST_F(Tastiera, AGridsRefusalNamesTheColumnByItsTitle) {
    Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura,NumPersone) "
        "values(100,1,10,3,25,1)");
    Rileggi();
    w->tblCondomini->First();
    const struct {
        TTabSheet* TfrmMainNimbra::*page;
        const char* grid;
        const char* title;
        const char* typed;
        const char* named;
    } cells[] = {
        {&TfrmMainNimbra::tbsLetture, "grdDettagli", "Num Persone", "abc", "Num Persone"},
        {&TfrmMainNimbra::tbsInterni, "grdInterni", "Num Persone", "abc", "Numero Persone"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.grid);
        w->cornice->MostraScheda((*w).*c.page);
        auto* grid = Fuoco<TZorvanGrid>((*w).*c.page, c.grid);
        ASSERT_NE(grid, nullptr);
        int col = -1;
        for (int i = grid->FixedCols(); i < grid->ColCount() && col < 0; ++i)
            if (Trim(grid->ColumnTitle(i)) == c.title) col = i;
        ASSERT_GE(col, 0);
        grid->SetRow(grid->FixedRows());
        grid->SetCol(col);
        script.Dimentica();
        Scrivi(c.typed);
        Tasto(Qt::Key_Tab);
        ASSERT_EQ(script.messages.size(), 1u) << testing::PrintToString(script.messages);
        EXPECT_EQ(script.messages[0].rfind("Il campo \"" + std::string(c.named) + "\" non accetta \"" +
                                               c.typed + "\"",
                                           0),
                  0u)
            << script.messages[0];
        Tasto(Qt::Key_Escape);
    }
}

} // namespace
