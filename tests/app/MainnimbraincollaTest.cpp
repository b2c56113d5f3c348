// Commands that must say what they did, through the main window: "Incolla
// dati" (toolbar, menu, Ctrl+V) on the data grids, "Unisci archivio...",
// remote assistance declined, and the window's title after an update.
// Every case reads the archive afterwards.
#include "app/Cornice.h"
#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Menus.h"
#include "tests/app/Finestra.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/Webscope.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// "a" replaced by "b" once; the text as it was when a is not in it.
std::string Sostituisci(std::string text, const std::string& a, const std::string& b) {
    const std::size_t at = text.find(a);
    if (at != std::string::npos) text.replace(at, a.size(), b);
    return text;
}

// The window over the small condominium; the message boxes drawn as
// "<suite>-<case>-<n>.png".
class ConCondominio : public Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        Condominio();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        script.shots = std::string(test->test_suite_name()) + "-" + test->name();
    }
};

class Incolla : public ConCondominio {
protected:

    // The grid with the focus, on its first data row.
    TZorvanGrid* Griglia(TTabSheet* page, const char* name) {
        auto* grid = Fuoco<TZorvanGrid>(page, name);
        if (grid) grid->SetSelection({1, 1, 1, 1});
        return grid;
    }
    // The program's own copy of the page's table.
    std::string Copia() {
        Azione("actCopia");
        script.messages.clear();
        return Clipboard()->AsText().Str();
    }
    // Pastes text through "Incolla dati"; the one message it shows.
    std::string Incolla_(const std::string& text) {
        Clipboard()->SetAsText(text.c_str());
        script.messages.clear();
        Azione("actIncolla");
        EXPECT_EQ(script.messages.size(), 1u) << text;
        return script.messages.empty() ? std::string() : script.messages.back();
    }
    // A person's click on a button of the toolbar.
    void Clic(const char* button) {
        auto* b = w->Find<TToolButton>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b->Widget(), Qt::LeftButton);
    }
    TMenuItem* Voce(const char* menu, const char* caption) {
        TMenuItem* voce = apptest::VoceDiMenu(*w, menu, caption);
        if (!voce) ADD_FAILURE() << menu << " " << caption;
        return voce;
    }
};

// Each way a person pastes, with the focus on the grid or in a cell being
// edited, takes the program's own copy with a name changed.
TEST_F(Incolla, EveryWayOfPastingChangesTheRowAndSaysSo) {
    struct Modo {
        const char* what;
        bool editing;
        std::function<void()> paste;
    } const modi[] = {
        {"toolbar", false, [&] { Clic("ToolButton9"); }},
        {"menu Modifica", false, [&] { Voce("&Modifica", "Incolla dati")->Click(); }},
        {"Ctrl+V", false, [&] { Premi(Qt::Key_V, Qt::ControlModifier); }},
        {"toolbar, a cell open", true, [&] { Clic("ToolButton9"); }},
        {"menu, a cell open", true, [&] { Voce("&Modifica", "Incolla dati")->Click(); }},
        {"Ctrl+V, a cell open", true, [&] { Premi(Qt::Key_V, Qt::ControlModifier); }},
    };
    std::string nome = "Aurora";
    int n = 0;
    for (const Modo& m : modi) {
        SCOPED_TRACE(m.what);
        TZorvanGrid* grid = Griglia(w->tbsCondomini, "grdCondomini");
        ASSERT_NE(grid, nullptr);
        const std::string nuovo = "Aurora " + std::to_string(++n);
        Clipboard()->SetAsText(
            Sostituisci(Copia(), "\"" + nome + "\"", "\"" + nuovo + "\"").c_str());
        if (m.editing) {
            grid->ShowEditor();
            ASSERT_TRUE(grid->EditorMode());
            grid->InplaceEditor()->SetFocus();
        }
        m.paste();
        EXPECT_EQ(script.messages, (Rows{"Ho incollato i dati: 1 riga cambiata."}));
        EXPECT_EQ(Column("select Nome from Condomini"), (Rows{nuovo}));
        EXPECT_EQ(Text("select Comune from Condomini where idCondominio=1"), "Pavia");
        script.messages.clear();
        nome = nuovo;
    }
    // A single value into a cell being edited is the editor's own paste.
    TZorvanGrid* grid = Griglia(w->tbsCondomini, "grdCondomini");
    grid->ShowEditor();
    grid->InplaceEditor()->SetFocus();
    Clipboard()->SetAsText("Borgo");
    Premi(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(Count("select * from Condomini"), 1);
}

// What a paste into the condominiums cannot do is said, and nothing changes;
// what it does is counted.
TEST_F(Incolla, TheCondominiumsTakeKeyedRowsAndSayWhyNot) {
    const std::string key = "idCondominio\tNome\r\n";
    struct Caso {
        const char* what;
        std::string text; // "<none>": no text on the clipboard
        std::string message;
        Rows nomi;        // of Condomini afterwards, in key order
    } const casi[] = {
        {"no text", "<none>", "Non ho incollato nulla: negli appunti non c'\xE8 testo.", {"Aurora"}},
        {"blank lines", "\r\n \t \r\n", "Non ho incollato nulla: il testo negli appunti \xE8 vuoto.",
         {"Aurora"}},
        {"names only", key, "Non ho incollato nulla: il testo ha solo i nomi delle colonne, "
                            "nessuna riga di valori.",
         {"Aurora"}},
        {"a key of no row", key + "1\tCastello\r\n7\tTorre",
         "Non ho incollato nulla (riga 3 del testo). Nessuna riga di questa tabella ha "
         "\"idCondominio\" 7: per aggiungerla come riga nuova lascia vuota quella colonna.",
         {"Aurora"}},
        {"a key that is no number", key + "uno\tCastello",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"idCondominio\" non accetta "
         "\"uno\": vi si scrive un numero intero da -2.147.483.648 a 2.147.483.647.",
         {"Aurora"}},
        {"a column of no field", "Nome\tColore\r\nCastello\tverde",
         "Non ho incollato nulla: la colonna \"Colore\" del testo non \xE8 di questa tabella, "
         "che ha le colonne Nome, Indirizzo, Indirizzo2, CAP, Comune, Provincia, Telefono, Fax, "
         "EMail, CF, Note, IBAN.",
         {"Aurora"}},
        {"more cells than columns", "Castello" + std::string(11, '\t') + "\tx",
         "Non ho incollato nulla: la riga 1 del testo ha 13 colonne, la tabella ne mostra 12.",
         {"Aurora"}},
        {"the same row again", key + "1\tAurora",
         "Non ho cambiato nulla: la riga incollata \xE8 gi\xE0 uguale a quella della tabella.",
         {"Aurora"}},
        {"titles, a new row and one the same, a final line end",
         "Nome\tComune\tCAP\r\nCastello\tLodi\t26900\r\n",
         "Ho incollato i dati: 1 riga aggiunta.", {"Aurora", "Castello"}},
        {"a changed row, a new one and one the same",
         key + "1\tAurora Due\r\n\tTorre\r\n2\tCastello",
         "Ho incollato i dati: 1 riga cambiata, 1 riga aggiunta; 1 riga era gi\xE0 uguale.",
         {"Aurora Due", "Castello", "Torre"}},
        {"no names: the shown columns in order", "Ponte\t\t\t\tCremona",
         "Ho incollato i dati: 1 riga aggiunta.", {"Aurora Due", "Castello", "Torre", "Ponte"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        Griglia(w->tbsCondomini, "grdCondomini");
        script.messages.clear();
        if (c.text == "<none>") {
            Clipboard()->Clear();
            Azione("actIncolla");
            EXPECT_EQ(script.messages, (Rows{c.message}));
        } else {
            EXPECT_EQ(Incolla_(c.text), c.message);
        }
        EXPECT_EQ(Column("select Nome,idCondominio from Condomini order by idCondominio"), c.nomi);
    }
    EXPECT_EQ(Text("select Comune from Condomini where Nome='Castello'"), "Lodi");
    EXPECT_EQ(Text("select CAP from Condomini where Nome='Castello'"), "26900");
    EXPECT_EQ(Text("select Comune from Condomini where Nome='Ponte'"), "Cremona");
    EXPECT_EQ(Text("select Comune from Condomini where idCondominio=1"), "Pavia");

    // With the focus outside every grid.
    w->cornice->MostraScheda(w->tbsPersone);
    auto* edit = w->Find<TZorvanEdit>("txtPersonaNominativo");
    edit->SetFocus();
    EXPECT_EQ(Incolla_(key + "1\tAltro"),
              "Non ho incollato nulla: fai clic sulla tabella in cui incollare i dati, poi "
              "scegli di nuovo \"Incolla dati\".");
    EXPECT_EQ(Count("select * from Condomini where Nome='Altro'"), 0);
}

// A long text's line and a line's cells are counted as every sentence of
// the program counts ("1.000 interni"); a key reads as its column shows it.
// Before, "riga 1234".
TEST_F(Incolla, TheLinesOfALongTextAreCountedAsTheProgramCounts) {
    std::string chiavi = "idCondominio\tNome\r\n", nomi;
    for (int i = 2; i < 1234; ++i)
        chiavi += "\tCondominio " + std::to_string(i) + "\r\n";
    for (int i = 1; i < 1234; ++i)
        nomi += "Condominio " + std::to_string(i) + "\r\n";
    struct Caso {
        const char* what;
        std::string text;
        std::string message;
    } const casi[] = {
        {"a value refused", chiavi + "uno\tCastello",
         "Non ho incollato nulla (riga 1.234 del testo). Il campo \"idCondominio\" non accetta "
         "\"uno\": vi si scrive un numero intero da -2.147.483.648 a 2.147.483.647."},
        {"a key of no row", chiavi + "1234\tTorre",
         "Non ho incollato nulla (riga 1.234 del testo). Nessuna riga di questa tabella ha "
         "\"idCondominio\" 1234: per aggiungerla come riga nuova lascia vuota quella colonna."},
        {"more cells than columns", nomi + "Castello" + std::string(11, '\t') + "\tx",
         "Non ho incollato nulla: la riga 1.234 del testo ha 13 colonne, la tabella ne mostra "
         "12."},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        Griglia(w->tbsCondomini, "grdCondomini");
        EXPECT_EQ(Incolla_(c.text), c.message);
        EXPECT_EQ(Column("select Nome from Condomini"), Rows{"Aurora"});
    }
}

// The readings page: the program copies the units' readings; the copy comes
// back into their grid, not into the grid of the readings.
TEST_F(Incolla, TheReadingsPageTakesItsOwnCopyAndTypedTables) {
    for (int interno : {1, 2, 3})
        Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,Ordine,idInterno,Lettura,"
            "NumPersone) values(" +
            std::to_string(100 + interno) + ",1,10," + std::to_string(interno) + "," +
            std::to_string(interno) + "," + std::to_string(interno * 10) + ",1)");
    Rileggi();
    w->tblCondomini->First();
    ASSERT_NE(Griglia(w->tbsLetture, "grdDettagli"), nullptr);
    const std::string copia = Copia();
    ASSERT_TRUE(Has(copia, "\"idDettaglio\"")) << copia;
    // Ordine, unit and reading of the first and the third unit.
    std::string cambiata = Sostituisci(copia, "\t1\t1\t10\t", "\t1\t1\t15\t");
    cambiata = Sostituisci(cambiata, "\t3\t3\t30\t", "\t3\t3\t32,5\t");
    ASSERT_NE(cambiata, copia);

    Griglia(w->tbsLetture, "grdLetture");
    const std::string rifiuto = Incolla_(cambiata);
    EXPECT_TRUE(Has(rifiuto, "Non ho incollato nulla: le colonne ")) << rifiuto;
    EXPECT_TRUE(Has(rifiuto, "\"idDettaglio\"")) << rifiuto;
    EXPECT_EQ(Column("select Lettura,idDettaglio from Dettagli order by idDettaglio"),
              (Rows{"10", "20", "30"}));

    Griglia(w->tbsLetture, "grdDettagli");
    EXPECT_EQ(Incolla_(cambiata), "Ho incollato i dati: 2 righe cambiate; 1 riga era gi\xE0 uguale.");
    EXPECT_EQ(Column("select Lettura,idDettaglio from Dettagli order by idDettaglio"),
              (Rows{"15", "20", "32.5"}));
    EXPECT_EQ(Column("select idInterno,idDettaglio from Dettagli order by idDettaglio"), (Rows{"1", "2", "3"}));

    Griglia(w->tbsLetture, "grdLetture");
    EXPECT_EQ(Incolla_("idLettura\tNote\r\n10\tControllata"),
              "Ho incollato i dati: 1 riga cambiata.");
    EXPECT_EQ(Text("select Note from Letture where idLettura=10"), "Controllata");
    EXPECT_EQ(Incolla_("01/02/2025\tmc\r\n01/03/2025\tmc"), "Ho incollato i dati: 2 righe aggiunte.");
    EXPECT_EQ(Column("select Data from Letture where idCondominio=1 order by Data"),
              (Rows{"01/01/2025", "01/02/2025", "01/03/2025"}));
}

// A reading's unit is one of the reading's condominium, whichever way it
// comes: pasted as a new line, written by a setter, merged as a line. A
// pasted value was stored under no condominium before, its unit shown
// blank.
// A new line of the readings' values holds no condominium of its own: the
// reading's stands for it, so a unit of the condominium is taken; a unit of
// another condominium is refused, where before a file's line stored it.
TEST_F(Incolla, AReadingsUnitIsOneOfItsCondominiumWhicheverWayItComes) {
    Sql("insert into Condomini(idCondominio,Nome) values(2,'Betulla')");
    Sql("insert into Interni(idInterno,idCondominio,Interno,Ordine) values(7,2,'7',1)");
    Rileggi();
    w->tblCondomini->First();
    ASSERT_NE(Griglia(w->tbsLetture, "grdDettagli"), nullptr);
    EXPECT_EQ(Incolla_("Interno\tLettura\r\n3\t40"), "Ho incollato i dati: 1 riga aggiunta.");
    EXPECT_EQ(Column("select idInterno from Dettagli where idLettura=10"), Rows{"3"});
    // It belongs to the reading's condominium, so the grid names its unit.
    EXPECT_EQ(Column("select idCondominio from Dettagli where idLettura=10"), Rows{"1"});
    EXPECT_EQ(Incolla_("Interno\tLettura\r\n7\t40"),
              "Non ho incollato nulla (riga 2 del testo). Il campo \"Interno\" non accetta "
              "\"7\": vi si scrive una voce del suo elenco: \"1\", \"2\" o \"3\".");

    TZorvanDataSet* dettagli = w->Find<TZorvanDataSet>("tblDettagli");
    EXPECT_FALSE(dettagli->SetIntFieldByName("idInterno", 7, kCurrentRow, kPlainField));
    EXPECT_TRUE(dettagli->SetIntFieldByName("idInterno", 2, kCurrentRow, kPlainField));

    // A merge of lines: a new line reads the reading's condominium.
    for (const auto& [riga, rifiuto] : std::vector<std::pair<const char*, std::string>>{
             {"0\t10\t7\t50", "riga 2: Il campo \"Interno\" non ha un valore di chiave \"7\"."},
             {"0\t10\t1\t50", ""}}) {
        SCOPED_TRACE(riga);
        quilbase::clsCStrings righe;
        righe.AddValue("idDettaglio\tidLettura\tidInterno\tLettura", 1);
        righe.AddValue(riga, 1);
        EXPECT_EQ(dettagli->MergeFromList(righe, {.withHeader = true}), rifiuto.empty());
        EXPECT_EQ(dettagli->MergeRefusal().Str(), rifiuto);
    }
    EXPECT_EQ(Column("select idInterno from Dettagli where idLettura=10 order by idInterno"),
              (Rows{"1", "2"}));
}

// A linked field takes the text the grid shows under its title and the key
// it stores under its own name; either must name one of its values.
TEST_F(Incolla, LinkedFieldsTakeTheirTextOrUnderTheirNameTheirKey) {
    struct Caso {
        const char* text;
        std::string message;
        const char* persona; // of unit 1 afterwards
    } const casi[] = {
        {"idInterno\tPersona\r\n1\tBianchi", "Ho incollato i dati: 1 riga cambiata.", "2"},
        {"idInterno\tidPersona\r\n1\t3", "Ho incollato i dati: 1 riga cambiata.", "3"},
        {"idInterno\tPersona\r\n1\tNessuno",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Persona\" non accetta "
         "\"Nessuno\": vi si scrive una voce del suo elenco: \"Bianchi\", \"Gialli\", \"Neri\", "
         "\"Rossi\" o \"Verdi\".",
         "3"},
        {"idInterno\tidPersona\r\n1\t99",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Persona\" non ha un valore di "
         "chiave \"99\".",
         "3"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.text);
        Griglia(w->tbsInterni, "grdInterni");
        EXPECT_EQ(Incolla_(c.text), c.message);
        EXPECT_EQ(Text("select idPersona from Interni where idInterno=1"), c.persona);
    }
    Griglia(w->tbsInterni, "grdInterni");
    EXPECT_EQ(Incolla_(Copia()),
              "Non ho cambiato nulla: le 3 righe incollate sono gi\xE0 uguali a quelle della "
              "tabella.");
    EXPECT_EQ(Count("select * from Interni"), 3);
}

// A row pasted over one of the table: an empty cell empties its field as a
// person's emptied cell does, and a value a column refuses, shown or hidden,
// refuses the paste naming line and field. Before, an empty CAP left 20100
// with "1 riga era gi\xE0 uguale", and "abc" under the hidden Ordine went
// without a word.
TEST_F(Incolla, AnEmptyCellEmptiesItsFieldAndEveryColumnIsChecked) {
    Sql("update Persone set CAP='20100',Comune='Milano',Ordine=3 where idPersona=1");
    Rileggi();
    w->tblCondomini->First();
    const std::string uguale =
        "Non ho cambiato nulla: la riga incollata \xE8 gi\xE0 uguale a quella della tabella.";
    struct Caso {
        const char* what;
        TTabSheet* TfrmMainNimbra::*page;
        const char* grid;
        std::string text;
        std::string message;
        const char* sql; // what it reads afterwards
        const char* held;
    } const casi[] = {
        {"a bad number under the hidden Ordine", &TfrmMainNimbra::tbsPersone, "grdPersone",
         "idPersona\tCAP\tOrdine\r\n1\t\tabc",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Ordine\" non accetta \"abc\": vi "
         "si scrive un numero intero da -2.147.483.648 a 2.147.483.647.",
         "select CAP from Persone where idPersona=1", "20100"},
        {"the CAP emptied", &TfrmMainNimbra::tbsPersone, "grdPersone",
         "idPersona\tCAP\tComune\r\n1\t\tMilano", "Ho incollato i dati: 1 riga cambiata.",
         "select CAP from Persone where idPersona=1", ""},
        {"the same again", &TfrmMainNimbra::tbsPersone, "grdPersone",
         "idPersona\tCAP\tComune\r\n1\t\tMilano", uguale,
         "select CAP from Persone where idPersona=1", ""},
        {"a line that ends before a column is not an empty cell", &TfrmMainNimbra::tbsPersone,
         "grdPersone", "idPersona\tCAP\tComune\r\n1\t20100",
         "Ho incollato i dati: 1 riga cambiata.", "select Comune from Persone where idPersona=1",
         "Milano"},
        {"a number emptied", &TfrmMainNimbra::tbsInterni, "grdInterni",
         "idInterno\tNumPersone\r\n1\t", "Ho incollato i dati: 1 riga cambiata.",
         "select NumPersone from Interni where idInterno=1", "0"},
        {"a number of 0 emptied again", &TfrmMainNimbra::tbsInterni, "grdInterni",
         "idInterno\tNumPersone\r\n1\t", uguale, "select NumPersone from Interni where idInterno=1",
         "0"},
        // As found, the field's name "NumPersone", then the column's title "Num
        // Persone": a refusal names the field by the label its form shows.
        {"a refusal names the field by its label", &TfrmMainNimbra::tbsInterni, "grdInterni",
         "idInterno\tNumPersone\r\n1\tabc",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Numero Persone\" non accetta \"abc\": "
         "vi si scrive un numero intero da 0 a 999.",
         "select NumPersone from Interni where idInterno=1", "0"},
        {"a linked field has no empty value", &TfrmMainNimbra::tbsInterni, "grdInterni",
         "idInterno\tPersona\r\n1\t",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Persona\" non accetta una "
         "cella vuota: vi si scrive uno dei suoi valori.",
         "select idPersona from Interni where idInterno=1", "1"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        Griglia((*w).*c.page, c.grid);
        EXPECT_EQ(Incolla_(c.text), c.message);
        EXPECT_EQ(Text(c.sql), c.held);
    }
    EXPECT_EQ(Text("select Ordine from Persone where idPersona=1"), "3");
}

// On Voci, after an item of Domestico with "Infinito" ticked, a pasted
// item meant for every unit holds what its text gives and, for the rest,
// what an empty new row holds. Before, it stored the use and the flags of
// the item above (the new-item handler that copies the last item ran for
// each pasted row): units of other uses never paid it. "+" still repeats
// the last item, as it is designed to.
TEST_F(Incolla, APastedItemTakesNothingFromTheItemBeforeIt) {
    Sql("update Voci set Infinito=1 where idVoce=1");
    Rileggi();
    w->tblCondomini->First();
    Vai("tblTariffe", "idTariffa", 1);
    ASSERT_NE(Griglia(w->tbsVoci, "grdVoci"), nullptr);
    EXPECT_EQ(Incolla_("Nome\tTipo\tPrezzo\tIVA\r\nDepurazione\t1\t0,4\t10"),
              "Ho incollato i dati: 1 riga aggiunta.");
    const std::string dove = " from Voci where Nome='Depurazione'";
    EXPECT_EQ(Text("select idUso" + dove), "0");
    EXPECT_EQ(Text("select Infinito" + dove), "0");
    EXPECT_EQ(Text("select Minimo" + dove), "0") << "not the band's end of the item above";
    EXPECT_EQ(Text("select Tipo" + dove), "1");
    EXPECT_EQ(Text("select Prezzo" + dove), "0.4");
    EXPECT_EQ(Text("select IVA" + dove), "10");
    EXPECT_EQ(Text("select idTariffa" + dove), "1");

    // "+" makes the next item as a copy of the last one.
    Azione("actNew");
    TZorvanDataSet* voci = Data("tblVoci");
    EXPECT_EQ(voci->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(), "Depurazione");
    EXPECT_EQ(voci->GetIntFieldByName("Tipo", kCurrentRow, kPlainField), 1);
    EXPECT_EQ(voci->GetIntFieldByName("idTariffa", kCurrentRow, kPlainField), 1);
}

// An empty cell under a lookup column that allows no value (an item's use:
// none is every use) takes no value. Before, it was refused as a column
// without an empty value is ("Tipo": 0 is one of its values).
TEST_F(Incolla, AnEmptyUseIsNoUseAndAnEmptyKindIsRefused) {
    Vai("tblTariffe", "idTariffa", 1);
    const struct {
        const char* text;
        std::string message;
        const char* uso;
        const char* tipo;
    } casi[] = {
        {"idVoce\tUso\r\n1\t", "Ho incollato i dati: 1 riga cambiata.", "0", "0"},
        {"idVoce\tUso\r\n1\tDomestico", "Ho incollato i dati: 1 riga cambiata.", "2", "0"},
        {"idVoce\tidUso\r\n1\t", "Ho incollato i dati: 1 riga cambiata.", "0", "0"},
        {"idVoce\tTipo\r\n1\t",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Tipo\" non accetta una cella "
         "vuota: vi si scrive uno dei suoi valori.",
         "0", "0"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.text);
        Griglia(w->tbsVoci, "grdVoci");
        EXPECT_EQ(Incolla_(c.text), c.message);
        EXPECT_EQ(Text("select idUso from Voci where idVoce=1"), c.uso);
        EXPECT_EQ(Text("select Tipo from Voci where idVoce=1"), c.tipo);
    }
}

// A lookup column takes the text the grid shows as well as the key, under
// its title and under its own name. Before, "Fisso per interno" under
// "Tipo" was refused: only 0 to 6 were taken.
TEST_F(Incolla, ALookupColumnTakesTheShownTextAndTheKey) {
    Vai("tblTariffe", "idTariffa", 1);
    const struct {
        const char* text;
        std::string message;
        const char* tipo;
    } casi[] = {
        {"idVoce\tTipo\r\n1\tFisso per interno", "Ho incollato i dati: 1 riga cambiata.", "2"},
        {"idVoce\tTipo\r\n1\tformula", "Ho incollato i dati: 1 riga cambiata.", "5"},
        {"idVoce\tTipo\r\n1\t4", "Ho incollato i dati: 1 riga cambiata.", "4"},
        {"idVoce\tTipo\r\n1\tA lettura", "Ho incollato i dati: 1 riga cambiata.", "1"},
        {"idVoce\tTipo\r\n1\tA caso",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Tipo\" non accetta \"A caso\": vi "
         "si scrive una voce del suo elenco: \"A fasce\", \"A lettura\", \"Fisso per interno\", "
         "\"Formula\", \"Per persona\", \"Variabile al consumo\" o \"Variabile parti uguali\".",
         "1"},
        {"idVoce\tTipo\r\n1\t9",
         "Non ho incollato nulla (riga 2 del testo). Il campo \"Tipo\" non ha un valore di "
         "chiave \"9\".",
         "1"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.text);
        Griglia(w->tbsVoci, "grdVoci");
        EXPECT_EQ(Incolla_(c.text), c.message);
        EXPECT_EQ(Text("select Tipo from Voci where idVoce=1"), c.tipo);
    }
    // A unit's person by its key under the column's title.
    Griglia(w->tbsInterni, "grdInterni");
    EXPECT_EQ(Incolla_("idInterno\tPersona\r\n1\t4"), "Ho incollato i dati: 1 riga cambiata.");
    EXPECT_EQ(Text("select idPersona from Interni where idInterno=1"), "4");
}

// "Cancella riga" finds its grid from a cell being edited as well.
TEST_F(Incolla, DeletingARowFromACellBeingEditedDeletesIt) {
    TZorvanGrid* grid = Griglia(w->tbsPersone, "grdPersone");
    Vai("tblPersone", "idPersona", 4);
    ASSERT_EQ(Data("tblPersone")->GetIntFieldByName("idPersona", grid->Row() - 1, kPlainField), 4);
    grid->ShowEditor();
    grid->InplaceEditor()->SetFocus();
    script.messages.clear();
    Azione("actCancellaRiga");
    EXPECT_EQ(script.messages.size(), 1u) << "the question";
    EXPECT_EQ(Column("select Nominativo from Persone where idPersona=4"), Rows{});
    EXPECT_EQ(Count("select * from Persone"), 4);
}

// --- Unisci archivio ----------------------------------------------------------------------

class Unisci : public ConCondominio {
protected:
    void SetUp() override {
        ConCondominio::SetUp();
        mio = dir.File("mio.dat");
        script.files = {mio};
        Azione("actSalva");
        ASSERT_EQ(w->archivio->GetArchive().ToStd(), mio);
        script.messages.clear();
    }
    // The rows of the tables a merge tells.
    std::vector<int> Conta() {
        std::vector<int> n;
        for (const char* t : {"Condomini", "Persone", "Interni", "Letture", "Tariffe", "Voci",
                              "Usi", "ZSYSMODULI", "ZSYSCELLEMODULO"})
            n.push_back(Count(std::string("select * from ") + t));
        return n;
    }
    std::string mio;
};

// The open archive's own file, or a copy of it, is merged only after a
// question whose default is No.
TEST_F(Unisci, TheArchiveItselfOrACopyIsMergedOnlyAfterYes) {
    const std::string copia = dir.File("copia.dat");
    std::filesystem::copy_file(mio, copia);
    const std::vector<int> prima = Conta();
    const std::string raddoppia =
        ". Unendolo, ogni sua riga comparirebbe due volte.\r\rAggiungerei: 1 condominio, 5 "
        "persone, 3 interni, 1 lettura, 3 tariffe, 10 voci, 8 usi, 3 moduli.\r\rLo unisco lo "
        "stesso?";
    struct Caso {
        const char* what;
        std::string file;
        std::string question;
    } const casi[] = {
        {"itself", mio, "Il file " + mio + " \xE8 l'archivio aperto" + raddoppia},
        {"a copy", copia,
         "Tutte le righe dell'archivio " + copia + " ci sono gi\xE0 in quello aperto: \xE8 una "
                                                   "sua copia" +
             raddoppia},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        script.messages.clear();
        script.flags.clear();
        script.files = {c.file};
        script.answers = {IDNO};
        Azione("actUnisci");
        EXPECT_EQ(script.messages, (Rows{c.question}));
        ASSERT_EQ(script.flags.size(), 1u);
        EXPECT_EQ(script.flags[0] & 0xF, MB_YESNO);
        EXPECT_EQ(script.flags[0] & MB_DEFMASK, MB_DEFBUTTON2) << "No is the default";
        EXPECT_EQ(Conta(), prima);
    }
    script.messages.clear();
    // Yes merges; the uses of one name, offered to be merged, are kept apart.
    script.files = {copia};
    script.answers = {IDYES, IDNO};
    Azione("actUnisci");
    ASSERT_EQ(script.messages.size(), 3u);
    EXPECT_EQ(script.messages[2], "Aggiunti: 1 condominio, 5 persone, 3 interni, 1 lettura, "
                                  "3 tariffe, 10 voci, 8 usi, 3 moduli.\n\nCon un nome che "
                                  "c'era gi\xE0, ora si chiamano Acqua (2), Cinque voci (2), "
                                  "Usi (2), Tabella di riparto (2), Bollettini generici (2) e "
                                  "Bollettini postali (2).");
    std::vector<int> doppio;
    for (int n : prima)
        doppio.push_back(2 * n);
    EXPECT_EQ(Conta(), doppio);
    EXPECT_EQ(Column("select Nome from Condomini"), (Rows{"Aurora", "Aurora"}));
}

// Another archive, without names the open one has, merges without a
// question and is told kind by kind; a file that is no archive merges
// nothing, and says so.
TEST_F(Unisci, AnotherArchiveIsToldKindByKind) {
    const std::string altro = dir.File("altro.dat");
    script.files = {altro};
    Azione("actNuovo");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), altro);
    for (const char* table : {"Usi", "ZSYSCELLEMODULO", "ZSYSMODULI"})
        Sql(std::string("delete from ") + table);
    Sql("insert into Condomini(idCondominio,Nome) values(1,'Betulla')");
    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(1,1,'Blu')");
    Sql("insert into Tariffe(idTariffa,Ordine,Nome,Data) values(1,1,'Lago','01/01/2025')");
    script.files = {altro};
    Azione("actSalva");
    script.files = {mio};
    Azione("actCarica");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), mio);
    const std::vector<int> prima = Conta();

    const std::string rotto = dir.File("rotto.dat");
    std::ofstream(rotto) << "questo non \xE8 un archivio";
    struct Caso {
        const char* what;
        std::string file;
        std::string message;
        std::vector<int> aggiunte; // to prima, table by table
    } const casi[] = {
        {"no archive", rotto, "Non ho unito nulla: il file " + rotto + " non \xE8 un archivio.",
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"missing", dir.File("manca.dat"),
         "Non ho unito nulla: il file " + dir.File("manca.dat") + " non esiste.",
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"another archive", altro, "Aggiunti: 1 condominio, 1 persona, 1 tariffa.",
         {1, 1, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        script.messages.clear();
        script.files = {c.file};
        Azione("actUnisci");
        EXPECT_EQ(script.messages, (Rows{c.message}));
        std::vector<int> attese;
        for (std::size_t i = 0; i < prima.size(); ++i)
            attese.push_back(prima[i] + c.aggiunte[i]);
        EXPECT_EQ(Conta(), attese);
    }
    EXPECT_EQ(Column("select Nome,idCondominio from Condomini order by idCondominio"),
              (Rows{"Aurora", "Betulla"}));
}

// --- Remote assistance and update -----------------------------------------------------------

// Declining the assistance's appointment: the question names the buttons it
// has, and after No the program goes on, as the answer says.
TEST_F(Finestra, DecliningRemoteAssistanceSaysTheProgramGoesOn) {
    Condominio();
    script.shots = "assistenza-rifiutata";
    script.flags.clear();
    script.answers = {IDNO};
    Azione("actAssistenzaRemota");
    ASSERT_EQ(script.messages.size(), 2u);
    ASSERT_EQ(script.flags.size(), 2u);
    EXPECT_EQ(script.flags[0] & 0xF, MB_YESNO);
    const std::string& domanda = script.messages[0];
    const std::string ultima = domanda.substr(domanda.rfind("\r\n") + 2);
    EXPECT_EQ(ultima, "Per accettare premere il pulsante S\xEC; per rifiutare premere il pulsante No.");
    const std::string& risposta = script.messages[1];
    EXPECT_FALSE(Has(risposta, "chiuder")) << risposta;
    EXPECT_TRUE(Has(risposta, "l'assistenza remota non parte")) << risposta;
    EXPECT_TRUE(Has(risposta, "continuare a lavorare")) << risposta;
    EXPECT_TRUE(w->Visible());
    EXPECT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(Count("select * from Condomini"), 1);
}

// However an update ends, the title names the archive again rather than the
// last step of the download.
class Aggiorna : public Finestra {
protected:
    void SetUp() override {
        web.emplace(NIMBRA_QUILCALL_LIBRARY, server.Url(""));
        Finestra::SetUp();
        appdata.emplace("APPDATA", dir.File("appdata").c_str());
        // The program's title follows the window it made.
        frmMainNimbra = w.get();
    }
    void TearDown() override {
        frmMainNimbra = nullptr;
        Finestra::TearDown();
        web.reset();
    }
    testsupport::LoopbackServer server;
    std::optional<testsupport::WebScope> web;
    std::optional<testsupport::EnvScope> appdata;
};

// After consent "Assistenza remota" says what came of it: with no tool to
// start, that the tool is missing and whether its page opened.
TEST_F(Aggiorna, RemoteAssistanceAfterConsentSaysWhatCameOfIt) {
    const std::string pagina = server.Url("/index-assistenza-quil.php");
    struct Caso {
        int opener; // how the desktop's opener ends
        std::string detto;
    } const casi[] = {
        {0, "\r\rHo aperto nel browser la pagina dell'assistenza."},
        {4, "\r\rNon riesco ad aprire la pagina dell'assistenza " + pagina + "."},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.opener);
        testsupport::OpenerRecorder opener(dir.File("opener" + std::to_string(c.opener)), c.opener);
        script.messages.clear();
        script.answers = {IDYES};
        Azione("actAssistenzaRemota");
        ASSERT_EQ(script.messages.size(), 2u);
        EXPECT_EQ(script.messages[1], "Software di Assistenza non disponibile." + c.detto);
        EXPECT_EQ(opener.Next(), pagina);
    }
}

TEST_F(Aggiorna, TheTitleNamesTheArchiveAgainHoweverItEnds) {
    const std::string setup = "MZ setup di prova";
    server.Serve("/files/setup-nimbra.exe", 200, setup);
    const std::string md5 = quilbase::Md5Digest(quilbase::clsString(setup.c_str())).ToStd();
    const std::string riga = server.Url("/files/setup-nimbra.exe");
    const std::string titolo = w->Caption().Str();
    ASSERT_TRUE(Has(titolo, w->archivio->GetArchive().ToStd())) << titolo;
    testsupport::OpenerRecorder opener(dir.File("opener"));
    struct Caso {
        const char* what;
        int status;
        std::string list;
        std::vector<int> answers;
        std::size_t messages;
    } const casi[] = {
        {"no release list", 404, "", {IDYES}, 2},
        {"a wrong digest", 200, "[Nimbra]\n" + riga + "\t00000000000000000000000000000000\n",
         {IDYES}, 2},
        {"installation declined", 200, "[Nimbra]\n" + riga + "\t" + md5 + "\n", {IDYES, IDNO}, 2},
        {"installation started", 200, "[Nimbra]\n" + riga + "\t" + md5 + "\n", {IDYES, IDYES}, 2},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        server.Serve("/release/release.txt", c.status, c.list);
        script.messages.clear();
        script.answers.assign(c.answers.begin(), c.answers.end());
        Azione("actAggiornaNimbra");
        EXPECT_EQ(script.messages.size(), c.messages);
        EXPECT_EQ(w->Caption().Str(), titolo);
    }
    EXPECT_EQ(opener.Next(), dir.File("appdata") + "/QUIL/Nimbra/Setups/setup-nimbra.exe");
}

} // namespace
