// Deleting rows that others refer to, through the window's delete commands:
// the question names the dependants, Yes takes them with the row, No leaves
// everything as it was; and the archive commands that must not lose work.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "app/Nimbradipendenti.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Actnlist.h"
#include "tests/app/Finestra.h"
#include "tests/support/TempDir.h"

#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

constexpr const char* kTabelle[] = {"Tariffe", "Usi",       "Voci",      "Condomini", "Persone",
                                    "Interni", "Letture",   "Dettagli",  "Riparti",   "Rate",
                                    "Valori",  "Parametri", "TotaliRate"};

class Cancella : public Finestra {
protected:
    // The condominium of the fixture with two reading dates, each unit's
    // readings, an apportionment over them with its instalment and totals.
    void Dati() {
        Condominio();
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(11,1,'01/07/2025','mc')");
        int id = 100;
        for (int lettura : {10, 11})
            for (int interno = 1; interno <= 3; ++interno)
                Sql("insert into Dettagli(idDettaglio,idCondominio,idLettura,idInterno,Lettura) "
                    "values(" +
                    std::to_string(id++) + ",1," + std::to_string(lettura) + "," +
                    std::to_string(interno) + "," + std::to_string(lettura * interno) + ")");
        Sql("insert into Riparti(idRiparto,idCondominio,idTariffa,idLetturaIniziale,"
            "idLetturaFinale,DataInizio,DataFine,Totale) "
            "values(1,1,1,10,11,'01/01/2025','30/06/2025',300)");
        Sql("insert into Rate(idRata,idRiparto,Data,Percentuale) values(1,1,'31/07/2025',100)");
        for (int interno = 1; interno <= 3; ++interno)
            Sql("insert into TotaliRate(idTotaleRata,idRiparto,idInterno,idPersona,Importo) "
                "values(" +
                std::to_string(interno) + ",1," + std::to_string(interno) + "," +
                std::to_string(interno) + ",100)");
        Sql("insert into Parametri(idParametro,idInterno,Nome,Valore) values(1,2,'Box','1')");
        Rileggi();
    }
    // Every row of every table, by table: the same before and after a No.
    std::map<std::string, Rows> Tutto() {
        std::map<std::string, Rows> all;
        for (const char* t : kTabelle)
            all[t] = Column(std::string("select ") + nimbra::ChiaveDi(t) + " from " + t);
        return all;
    }
    // The references to a row that is gone, over every reference of the schema.
    Rows Orfani() {
        Rows orphans;
        for (const nimbra::Riferimento& ref : nimbra::Riferimenti()) {
            const std::string tabella(ref.tabella), campo(ref.campo), riferita(ref.riferita),
                chiaveRiferita(ref.chiaveRiferita);
            const Rows keys = Column("select " + chiaveRiferita + " from " + riferita);
            const std::set<std::string> present(keys.begin(), keys.end());
            for (const std::string& value : Column("select " + campo + " from " + tabella))
                if (value != "0" && !value.empty() && !present.count(value))
                    orphans.push_back(tabella + "." + campo + "=" + value);
        }
        return orphans;
    }
};

struct Caso {
    const char* pagina;
    const char* dataSet;
    const char* chiave;
    int valore;
    const char* domanda;
    const char* rimasti; // a statement whose rows must all be gone after Yes
};

// The one question names the row and every dependant, however it is
// reached, each with the possessive of its gender and number.
const Caso kCasi[] = {
    {"tbsInterni", "tblInterni", "idInterno", 1,
     "Cancello l'interno 1, le sue 2 letture e il suo totale di rata?",
     "select * from Dettagli where idInterno=1"},
    {"tbsInterni", "tblInterni", "idInterno", 2,
     "Cancello l'interno 2, il suo parametro, le sue 2 letture e il suo totale di rata?",
     "select * from Parametri where idInterno=2"},
    {"tbsPersone", "tblPersone", "idPersona", 3,
     "Cancello la persona Verdi, il suo interno, le sue 2 letture e il suo totale di rata?",
     "select * from Interni where idPersona=3"},
    {"tbsLetture", "tblLetture", "idLettura", 10,
     "Cancello la data di lettura del 01/01/2025, le sue 3 letture, il suo riparto, la sua rata "
     "e i suoi 3 totali di rata?",
     "select * from Riparti where idLetturaIniziale=10"},
    {"tbsCondomini", "tblCondomini", "idCondominio", 1,
     "Cancello il condominio Aurora, le sue 5 persone, i suoi 3 interni, il suo parametro, le "
     "sue 2 date di lettura, le sue 6 letture, il suo riparto, la sua rata e i suoi 3 totali di "
     "rata?",
     "select * from Interni"},
};

std::ostream& operator<<(std::ostream& out, const Caso& c) {
    return out << c.dataSet << " " << c.valore;
}

class Cancellazioni : public Cancella, public ::testing::WithParamInterface<Caso> {};

TEST_P(Cancellazioni, TheQuestionNamesTheDependantsAndYesLeavesNoRowReferringToAMissingOne) {
    const Caso& c = GetParam();
    Dati();
    ASSERT_EQ(Orfani(), Rows{});
    w->cornice->MostraScheda(w->Find<TTabSheet>(c.pagina));
    Vai(c.dataSet, c.chiave, c.valore);
    const auto before = Tutto();
    script.messages.clear();
    script.flags.clear();
    script.shots = std::string("cancella-") + (c.dataSet + 3);
    script.answers = {IDNO};
    Azione("actDelete");
    EXPECT_EQ(script.messages, Rows{c.domanda});
    EXPECT_EQ(Tutto(), before) << "No deletes nothing";
    // Yes and No only, No the default: Enter takes nothing with it.
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_EQ(script.flags[0], MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(MessageBoxDefault(script.flags[0]), IDNO);

    Vai(c.dataSet, c.chiave, c.valore);
    script.shots.clear();
    script.answers = {IDYES};
    Azione("actDelete");
    EXPECT_EQ(Count(std::string("select * from ") + (c.dataSet + 3) + " where " + c.chiave + "=" +
                    std::to_string(c.valore)),
              0);
    EXPECT_EQ(Count(c.rimasti), 0);
    EXPECT_EQ(Orfani(), Rows{});
}

INSTANTIATE_TEST_SUITE_P(Righe, Cancellazioni, ::testing::ValuesIn(kCasi));

// A tariff's delete asked twice: the dependants' question, then "Cancello
// la Tariffa e tutte le sue Voci?" from the data set's own delete. Now one
// question names the tariff and what goes with it.
TEST_F(Cancella, ATariffTakesItsItemsAndApportionmentsAfterOneQuestionNamingIt) {
    Dati();
    w->cornice->MostraScheda(w->tbsTariffe);
    Vai("tblTariffe", "idTariffa", 1);
    const Rows domanda{"Cancello la tariffa Acqua, la sua voce, il suo riparto, la sua rata e i "
                       "suoi 3 totali di rata?"};
    script.answers = {IDNO};
    Azione("actDelete");
    EXPECT_EQ(script.messages, domanda);
    EXPECT_EQ(Count("select * from Tariffe where idTariffa=1"), 1);
    EXPECT_EQ(Count("select * from Voci where idTariffa=1"), 1);
    EXPECT_EQ(Count("select * from Riparti"), 1) << "No keeps the dependants";

    // A tariff of items alone names their count.
    Vai("tblTariffe", "idTariffa", 2);
    script.Dimentica();
    script.shots = "cancella-tariffa";
    script.answers = {IDYES};
    Azione("actDelete");
    EXPECT_EQ(script.messages, Rows{"Cancello la tariffa Cinque voci e le sue 5 voci?"});
    EXPECT_EQ(Count("select * from Voci where idTariffa=2"), 0);

    script.Dimentica();
    script.shots.clear();
    script.answers = {IDYES};
    Vai("tblTariffe", "idTariffa", 1);
    Azione("actDelete");
    EXPECT_EQ(script.messages, domanda);
    EXPECT_EQ(Count("select * from Tariffe where idTariffa=1"), 0);
    EXPECT_EQ(Count("select * from Riparti"), 0);
    EXPECT_EQ(Orfani(), Rows{});
    Foto("cancella-tariffa");
}

TEST_F(Cancella, TheGridsRowDeleteAsksTheSameAndARowWithoutDependantsIsNamedAlone) {
    Dati();
    auto* grid = Fuoco<TZorvanGrid>(w->tbsLetture, "grdLetture");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(w->cornice->ControlloAttivo(), grid);
    grid->SetRow(grid->FixedRows()); // the date of 01/01/2025
    script.answers = {IDNO};
    Azione("actCancellaRiga");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].rfind("Cancello la data di lettura del 01/01/2025, le sue 3 "
                                       "letture",
                                       0),
              0u)
        << script.messages[0];
    EXPECT_EQ(Count("select * from Letture"), 2);

    Sql("insert into Persone(idPersona,idCondominio,Nominativo) values(9,1,'Sola')");
    Rileggi();
    w->cornice->MostraScheda(w->tbsPersone);
    Vai("tblPersone", "idPersona", 9);
    script.messages.clear();
    Azione("actDelete");
    EXPECT_EQ(script.messages, Rows{"Cancello la persona Sola?"});
    EXPECT_EQ(Count("select * from Persone where idPersona=9"), 0);
}

// Ctrl+Canc in a page's grid is the page's delete: the question naming the
// dependants, No keeping every row, Yes taking them with it. The row never
// went without a word, leaving a unit without its person.
TEST_F(Cancella, CtrlCancInAGridAsksAsTheDeleteDoesAndNoKeepsEverything) {
    Dati();
    auto* grid = Fuoco<TZorvanGrid>(w->tbsPersone, "grdPersone");
    ASSERT_NE(grid, nullptr);
    Vai("tblPersone", "idPersona", 3);
    ASSERT_EQ(grid->Row() - grid->FixedRows(), Data("tblPersone")->GetCurrentRow());
    const auto before = Tutto();
    const Rows domanda{"Cancello la persona Verdi, il suo interno, le sue 2 letture e il suo "
                       "totale di rata?"};
    script.messages.clear();
    script.answers = {IDNO};
    Premi(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(script.messages, domanda);
    EXPECT_EQ(Tutto(), before) << "No deletes nothing";

    script.messages.clear();
    script.answers = {IDYES};
    Premi(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(script.messages, domanda);
    EXPECT_EQ(Count("select * from Persone where idPersona=3"), 0);
    EXPECT_EQ(Count("select * from Interni where idPersona=3"), 0);
    EXPECT_EQ(Orfani(), Rows{});
}

// A tariff gone behind the window's back (an older file, a merge) no longer
// turns the whole bill into a residual: "Calcola riparto" refuses, saying
// why, and the instalments stay as they were.
TEST_F(Cancella, AnApportionmentWhoseTariffIsGoneIsRefusedWithTheReason) {
    Dati();
    Sql("delete from Tariffe where idTariffa=1");
    Rileggi();
    w->cornice->MostraScheda(w->tbsRiparti);
    Vai("tblRiparti", "idRiparto", 1);
    script.messages.clear();
    Azione("actRicalcola");
    EXPECT_EQ(script.messages, Rows{"Non riesco a calcolare il riparto.\n\nLa tariffa del "
                                    "riparto non esiste pi\xF9 (n. 1)"});
    EXPECT_EQ(Column("select Importo from TotaliRate where idRiparto=1"),
              (Rows{"100", "100", "100"}));
}

// The calculation's question about a lower reading and its refusal, as the
// apportionment page shows them.
TEST_F(Cancella, ALowerReadingIsAskedAboutAndNoRefusesTheCalculation) {
    Dati();
    Sql("update Dettagli set Lettura=5 where idDettaglio=103"); // unit 1: 10, then 5
    Rileggi();
    w->cornice->MostraScheda(w->tbsRiparti);
    Vai("tblRiparti", "idRiparto", 1);
    script.shots = "lettura-minore";
    script.answers = {IDNO};
    Azione("actRicalcola");
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_NE(script.messages[0].find("minore della precedente"), std::string::npos)
        << script.messages[0];
    EXPECT_EQ(script.messages[1].rfind("Non riesco a calcolare il riparto.\n\n", 0), 0u)
        << script.messages[1];
}

// A lower reading, as found: the question came again at every build of the
// preview (opening Stampe, another template, the refresh, the zoom). Now it
// is asked once per calculation; a change of the readings, or "Calcola
// riparto", asks again. A No is said once; the preview keeps its line.
TEST_F(Cancella, ALowerReadingIsAskedOnceWhateverBuildsThePrintAgain) {
    Dati();
    Sql("update Dettagli set Lettura=5 where idDettaglio=103"); // unit 1: 10, then 5
    Rileggi();
    w->tblCondomini->First();
    Vai("tblRiparti", "idRiparto", 1);
    const std::string domanda = "La lettura dell'interno 1 \xE8 minore della precedente "
                                "(contatore sostituito?).\n\nContinuo il calcolo?";
    const std::string rifiuto = "Non riesco a calcolare il riparto.\n\nLa lettura dell'interno 1 "
                                "\xE8 minore della precedente";
    auto* moduli = Data("tblModuli");
    const struct {
        const char* what;
        std::function<void()> run;
    } builds[] = {
        {"the refresh", [&] { w->Stampe().cmdRefresh->Click(); }},
        {"the zoom", [&] { w->Stampe().cmdZoom->Click(); }},
        {"the zoom again", [&] { w->Stampe().cmdZoom->Click(); }},
        {"another template", [&] { moduli->Next(); }},
        {"the first template", [&] { moduli->First(); }},
        {"another page and back",
         [&] {
             w->cornice->MostraScheda(w->tbsRiparti);
             w->cornice->MostraScheda(w->tbsStampe);
         }},
    };
    script.Dimentica();
    script.answers = {IDYES};
    w->cornice->MostraScheda(w->tbsStampe);
    EXPECT_EQ(script.messages, Rows{domanda});
    for (const auto& b : builds) {
        b.run();
        EXPECT_EQ(script.messages, Rows{domanda}) << b.what;
    }
    EXPECT_NE(w->Stampe().StampaCorrente, nullptr);

    // Another lower value: the readings changed, the question comes again.
    Sql("update Dettagli set Lettura=4 where idDettaglio=103");
    script.Dimentica();
    script.answers = {IDNO};
    w->Stampe().cmdRefresh->Click();
    EXPECT_EQ(script.messages, (Rows{domanda, rifiuto}));
    const std::string detto =
        rifiuto + " (hai risposto No; \"Calcola riparto\" lo chiede di nuovo)";
    for (const auto& b : builds) {
        script.Dimentica();
        b.run();
        EXPECT_EQ(script.messages, Rows{}) << b.what;
        EXPECT_EQ(w->Stampe().NessunaStampa().Str(), detto) << b.what;
    }
    Foto("lettura-minore-ricordata");

    // "Calcola riparto" asks again, once, its answer then holding for the
    // preview behind it.
    script.Dimentica();
    script.answers = {IDYES};
    Azione("actRicalcola");
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_EQ(script.messages[0], domanda);
    EXPECT_EQ(script.messages[1].rfind("Riparto calcolato per 3 interni", 0), 0u)
        << script.messages[1];
    script.Dimentica();
    w->Stampe().cmdRefresh->Click();
    EXPECT_EQ(script.messages, Rows{});
    EXPECT_NE(w->Stampe().StampaCorrente, nullptr);
}

// The calculation's question about instalments that do not add up to 100,
// and its refusal, as the apportionment page shows them.
TEST_F(Cancella, InstalmentsNotAddingUpTo100AreAskedAboutAndNoRefusesTheCalculation) {
    Dati();
    Sql("update Rate set Percentuale=90 where idRata=1");
    Rileggi();
    w->cornice->MostraScheda(w->tbsRiparti);
    Vai("tblRiparti", "idRiparto", 1);
    script.shots = "rate-non-100";
    script.answers = {IDNO};
    Azione("actRicalcola");
    EXPECT_EQ(script.messages, (Rows{"Le rate sommano al 90%: le riproporziono a 100%?",
                                     "Non riesco a calcolare il riparto.\n\nLe rate sommano al "
                                     "90% invece che al 100%"}));
    // The instalments written before stay as they were.
    EXPECT_EQ(Column("select Importo from TotaliRate"), (Rows{"100", "100", "100"}));
}

// --- Archive commands that must not lose work ----------------------------------------

TEST_F(Finestra, ANewArchiveSavesWhatWasTypedInTheOpenOneFirst) {
    const std::string perUser = w->archivio->GetArchive().ToStd();
    Condominio();
    script.files = {dir.File("nuovo.dat")};
    Azione("actNuovo");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), dir.File("nuovo.dat"));
    zorvan::clsArchivio saved;
    ASSERT_EQ(saved.Open(perUser.c_str()), zorvan::clsArchivio::kLoadOk);
    EXPECT_EQ(saved.QueryStr("select Nome from Condomini", "<none>").ToStd(), "Aurora");
}

// A file the user made read-only is not replaced: the window says so and
// keeps the archive open with what was typed, rather than open another.
TEST_F(Finestra, AnArchiveThatCannotBeSavedSaysSoAndStaysOpen) {
    const std::string open = w->archivio->GetArchive().ToStd();
    std::string file = open; // the path as the system takes it
    std::replace(file.begin(), file.end(), '\\', '/');
    const std::string bytes = testsupport::ReadWholeFile(file);
    Condominio();
    script.shots = "sola-lettura";
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // Another archive to open: the one open must be saved first.
    const std::string other = dir.File("altro.dat");
    std::filesystem::copy_file(file, other);
    script.files = {other};
    Azione("actCarica");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].rfind("Non riesco a salvare l'archivio " + open + ":", 0), 0u)
        << script.messages[0];
    ASSERT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), open);
    EXPECT_EQ(Count("select * from Condomini"), 1);
    EXPECT_EQ(testsupport::ReadWholeFile(file), bytes) << "the file stays as it was";
    Foto("comandi-sola-lettura");
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

// Whatever its size, a file that is not an archive is named and refused
// before the open archive is touched; so is a damaged archive, which the
// engine refuses as it loads, and which is named for what it is (before:
// "non è un archivio", of a file that begins as one). The frame never
// passes over any of them for its per-user archive.
TEST_F(Finestra, AFileThatIsNoArchiveIsNamedAndTheOpenArchiveStays) {
    Condominio();
    const std::string open = w->archivio->GetArchive().ToStd();
    const std::string bytes = testsupport::ReadWholeFile(open);
    const std::string resta =
        " Il file resta com'\xE8 e non verr\xE0 scritto.\r\rResta aperto l'archivio " + open + ".";
    struct Case {
        const char* file;
        std::string content;
        std::string detto; // % for the file's path
    } cases[] = {
        {"foto.jpg", std::string(5000, '\xFF'),
         "Il file % non \xE8 un archivio di Nimbra: non si pu\xF2 aprire." + resta},
        {"nota.txt", "Lettura di marzo: 1.500",
         "Il file % non \xE8 un archivio di Nimbra: non si pu\xF2 aprire." + resta},
        {"vuoto.dat", "",
         "Il file % \xE8 vuoto: non \xE8 un archivio di Nimbra e non si pu\xF2 aprire." + resta},
        // The magic number of an archive, and nothing after it.
        {"tagliato.dat", std::string("\xBB\xC5\xA8\x8D\x01"),
         "L'archivio % \xE8 danneggiato: il file finisce prima del tempo (forse una copia "
         "interrotta) e non si \xE8 potuto leggere per intero." +
             resta},
        {"mancante.dat", "", "Non riesco ad aprire il file %: non esiste."},
    };
    for (const Case& c : cases) {
        const std::string other = dir.File(c.file);
        if (std::string(c.file) != "mancante.dat") std::ofstream(other) << c.content;
        script.messages.clear();
        script.shots = std::string("non-archivio-") + c.file;
        script.files = {other};
        Azione("actCarica");
        // No backup beside any of them.
        std::string detto = c.detto;
        detto.replace(detto.find('%'), 1, other);
        EXPECT_EQ(script.messages, Rows{detto}) << c.file;
        ASSERT_TRUE(w->archivio->GetConnected()) << c.file;
        EXPECT_EQ(w->archivio->GetArchive().ToStd(), open) << c.file;
        EXPECT_EQ(Count("select * from Condomini"), 1) << c.file << ": what was typed is there";
        EXPECT_NE(w->Caption().Str().find(open.substr(open.rfind('/') + 1)), std::string::npos)
            << c.file;
    }
    Foto("comandi-non-archivio");
}

// A handler that throws, run by the message loop: its text is shown, the
// window stays, and what was typed reaches the file when the window closes.
TEST_F(Finestra, AHandlerThatThrowsShowsItsTextAndNothingTypedIsLost) {
    const std::string perUser = w->archivio->GetArchive().ToStd();
    Condominio();
    script.shots = "eccezione";
    auto* aiuto = w->Find<TAction>("actHelp");
    ASSERT_NE(aiuto, nullptr);
    aiuto->OnExecute = [](TObject*) { throw Exception("Qualcosa non va."); };
    bool after = false;
    QTimer::singleShot(0, [aiuto] { aiuto->Execute(); });
    QTimer::singleShot(0, [&after] { after = true; });
    Application->ProcessMessages();
    EXPECT_EQ(script.messages, Rows{"Qualcosa non va."});
    EXPECT_TRUE(after) << "the loop went on";
    EXPECT_TRUE(w->Visible());
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    w->Hide();
    w.reset();
    zorvan::clsArchivio saved;
    ASSERT_EQ(saved.Open(perUser.c_str()), zorvan::clsArchivio::kLoadOk);
    EXPECT_EQ(saved.QueryStr("select Nome from Condomini", "<none>").ToStd(), "Aurora");
}

TEST_F(Finestra, ANoToANewTemplateShowsTheAnswerAndTheWindowGoesOn) {
    w->Stampe().CreaStampa(); // the first, skipped build
    w->cornice->MostraScheda(w->tbsStampe);
    const int before = Count("select * from ZSYSMODULI");
    script.shots = "nuovo-modulo";
    script.answers = {IDNO};
    Azione("actNew");
    EXPECT_EQ(script.messages,
              (Rows{"Vuoi creare un nuovo modulo?", "Creazione modulo annullata."}));
    EXPECT_EQ(Count("select * from ZSYSMODULI"), before);
    EXPECT_TRUE(w->Visible());
}

} // namespace
