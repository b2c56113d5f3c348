// The main window's archive commands (new, open, save, merge), the actions
// on the current page's rows and the general actions, through its actions.
#include "app/Cornice.h"
#include "archive/Clsarchivio.h"
#include "calc/Clsriparto.h"
#include "components/controls/Zorvanedit.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Clipbrd.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "table/Clsrowset.h"
#include "tests/app/Finestra.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Odbc.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"
#include "tests/support/Workedapportionment.h"
#include "utilities/core/Utilitiescomuni.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

using Rows = std::vector<std::string>;

// The totals of an apportionment as the calculation makes them.
struct Totali {
    // The -1 defaults stand for a calculation that did not run to its end. A real total of 0 and
    // no total at all therefore stay apart, and a source that failed cannot get past the check
    // that its amounts are above 0.
    double importi = -1;
    double consumo = -1;
    int righe = -1;
};

// Runs the calculation on a clsRiparto that lives only for this call and copies the totals out.
// The result holds plain numbers, so it stays comparable after the window has moved on to another
// archive.
Totali Calcola(TZorvanArchive* archive, int id) {
    clsRiparto riparto(archive, id);
    Totali t;
    if (!riparto.Calcola()) return t;
    t.importi = riparto.TotaleImporti;
    t.consumo = riparto.TotaleConsumoInPeriodo;
    t.righe = riparto.Calcoli.Count();
    return t;
}

TEST_F(Finestra, AMergedApportionmentPointsAtTheMergedReadingsAndTwiceGivesTwoCopies) {
    // The archive to merge: the worked apportionment, saved under a name of its own.
    Sql("delete from Usi");
    // The lambda receives the table, the field list and the values as ready SQL text and joins
    // them into one insert. Quoting is up to the giver of the values, since nothing is escaped
    // here.
    testsupport::WorkedApportionment(
        [&](const char* table, const char* fields, const std::string& values) {
            Sql(std::string("insert into ") + table + "(" + fields + ") values(" + values + ")");
        });
    // The reference totals must be taken now, while the source is the open archive. After
    // actNuovo, w->archivio holds other data.
    const Totali fonte = Calcola(w->archivio, 7);
    ASSERT_GT(fonte.importi, 0);
    // The calculation drops the detail of a unit that is not there, and the
    // merge leaves it out: here it would belong to a unit of that key.
    const int dettagli = Count("select * from Dettagli") - 1;
    const std::string merged = dir.File("fonte.dat");
    // A fatal failure inside a helper only leaves the helper. The macro turns it into an end of
    // the test, so that no merge is tried from a file that was not saved.
    ASSERT_NO_FATAL_FAILURE(SalvaCome(merged));

    // Another archive whose readings take the keys the merged ones had.
    script.files = {dir.File("unito.dat")};
    // The action takes its file name from script.files in place of a dialog, so the list has to be
    // filled before the call.
    Azione("actNuovo");
    ASSERT_TRUE(w->archivio->GetConnected());
    Sql("insert into Condomini(idCondominio,Nome) values(1,'Altro')");
    // These three readings belong to condominium 1. If a merged apportionment kept an old key such
    // as 10, it would find one of these rows instead of its own, and the condominium check further
    // down would see 1.
    for (int key : {10, 11, 12})
        Sql("insert into Letture(idLettura,idCondominio,Data,UM) values(" + std::to_string(key) +
            ",1,'01/01/2020','mc')");
    // The second pass merges the same file into an archive that already holds its first copy.
    // Nothing may be recognised as present and skipped, so each count below grows by the same
    // amount per pass.
    for (int copies = 1; copies <= 2; ++copies) {
        script.files = {merged};
        Azione("actUnisci");
        ASSERT_TRUE(w->archivio->GetConnected());
        EXPECT_EQ(Count("select * from Riparti"), copies);
        // Three readings of the archive itself and three for each merge: 6 after the first pass, 9
        // after the second.
        EXPECT_EQ(Count("select * from Letture"), 3 + 3 * copies);
        EXPECT_EQ(Count("select * from Dettagli"), dettagli * copies);
        ASSERT_FALSE(script.messages.empty());
        // Only this paragraph of the message is compared, so the text before it may vary. The
        // accented letter is a single byte, \xE8, and the space after it ends the hex escape. The
        // count stays at 1 in the second pass because the source file is the same.
        EXPECT_NE(
            script.messages.back().find("\n\n1 lettura senza il suo interno non \xE8 stata unita."),
            std::string::npos)
            << script.messages.back();
        EXPECT_EQ(Count("select * from Rate"), 3 * copies);
        EXPECT_EQ(Count("select * from Parametri"), 3 * copies);
    }
    // Both copies are checked through the keys the merge gave them, read back from the table,
    // since the new keys are not known beforehand.
    for (const std::string& key : Column("select idRiparto from Riparti")) {
        const std::string where = " from Riparti where idRiparto=" + key;
        const int condominio = Int("select idCondominio" + where);
        EXPECT_NE(condominio, 1) << "its own condominium, whose readings are all merged ones";
        // The three references are followed one by one: the key is read from the apportionment,
        // then the reading with that key must lie in the apportionment's own condominium.
        for (const char* field : {"idLetturaIniziale", "idLetturaFinale", "idLetturaResiduo"}) {
            const int lettura = Int(std::string("select ") + field + where);
            EXPECT_EQ(
                Int("select idCondominio from Letture where idLettura=" + std::to_string(lettura)),
                condominio)
                << field;
        }
        // Calculating again from the merged rows tests the links as a whole. A detail, rate or
        // parameter tied to the wrong parent could leave the row counts right and still change the
        // totals.
        const Totali unito = Calcola(w->archivio, std::stoi(key));
        EXPECT_DOUBLE_EQ(unito.importi, fonte.importi) << key;
        EXPECT_DOUBLE_EQ(unito.consumo, fonte.consumo) << key;
        EXPECT_EQ(unito.righe, fonte.righe) << key;
    }
}

// A file whose ZSYSODBC names a database in the test's folder (the SQLite
// driver creates the file it names when it connects): merged, loaded as
// tariffs or imported as templates it connects nothing; opened as the user's
// archive it links as before.
TEST_F(Finestra, OnlyTheArchiveTheUserOpensLinksItsDatabases) {
    const std::string driver = testsupport::SqliteDriverPath();
    if (driver.empty())
        GTEST_SKIP() << "the SQLite ODBC driver (Debian libsqliteodbc) is not installed";
    const std::string database = dir.File("data.db");
    zorvan::clsRowSet* links = w->archivio->GetEngine()->FindRowSet("ZSYSODBC");
    ASSERT_NE(links, nullptr);
    // The row number is kept and passed to each setter, so the three fields land in the same new
    // row whatever the current row is.
    const int row = links->NewRow(false);
    links->SetTextFieldByName("Name", "Dati", row);
    links->SetTextFieldByName("Driver", driver.c_str(), row);
    links->SetTextFieldByName("Options", ("Database=" + database + ";").c_str(), row);
    const std::string outside = dir.File("fuori.dat");
    ASSERT_NO_FATAL_FAILURE(SalvaCome(outside));

    // The window leaves the archive that holds the link row. Otherwise the open archive itself
    // would name the database, and the counts of 0 below would say nothing about the file brought
    // in.
    script.files = {dir.File("mio.dat")};
    Azione("actNuovo");
    ASSERT_TRUE(w->archivio->GetConnected());
    for (const char* action : {"actUnisci", "actCaricaTariffe", "actImportaModulo"}) {
        script.files = {outside};
        Azione(action);
        EXPECT_TRUE(w->archivio->GetConnected()) << action;
        EXPECT_EQ(w->merge->GetEngine()->GetOdbcDatabaseCount(), 0) << action;
        EXPECT_EQ(w->archivio->GetEngine()->GetOdbcDatabaseCount(), 0) << action;
        // The counts show only the links that exist after the action. The missing file also rules
        // out a connection opened and closed again on the way, because connecting would have
        // created it.
        EXPECT_FALSE(std::filesystem::exists(database)) << action;
    }

    script.files = {outside};
    Azione("actCarica");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), outside);
    EXPECT_NE(w->archivio->GetEngine()->FindOdbcDatabase("Dati"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(database));
}

TEST_F(Finestra, NewArchiveOverAFileIsAnEmptyArchiveAtTheCurrentRelease) {
    // Gives the open archive a condominium first, so that the count of 0 after actNuovo shows a
    // real change of archive.
    Condominio();
    const std::string file = dir.File("sopra.dat");
    // The chosen path already holds 2000 bytes that are no archive. They must be replaced on disk
    // too, which the separate load further down confirms.
    std::ofstream(file) << std::string(2000, 'x');
    script.files = {file};
    Azione("actNuovo");
    ASSERT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), file);
    EXPECT_EQ(w->archivio->GetUserRelease(), clsNimbra::kCurrentRelease);
    EXPECT_EQ(Count("select * from Condomini"), 0);
    EXPECT_NE(w->Caption().Str().find("sopra.dat"), std::string::npos);
    // What a first start gets, so that it can bill and print at once, and
    // on disk already.
    EXPECT_EQ(Count("select * from Usi where idUso>0"), 8);
    EXPECT_EQ(Column("select Nome from ZSYSMODULI order by Nome"),
              (Rows{"Bollettini generici", "Bollettini postali", "Tabella di riparto"}));
    // A second archive object reads the file from disk, apart from the window's copy in memory, so
    // it sees only what has really been written.
    zorvan::clsArchivio saved;
    ASSERT_EQ(saved.Open(file.c_str()), zorvan::clsArchivio::kLoadOk);
    EXPECT_EQ(saved.QueryStr("select Nome from ZSYSMODULI where idSubKey=2", "<none>").ToStd(),
              "Bollettini postali");

    script.files = {""}; // cancelled: nothing changes
    Azione("actNuovo");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), file);
}

// A small file is no archive either: the window stays on the archive it
// has, never on the per-user one the frame would take in its place.
TEST_F(Finestra, OpeningAFileUnder1000BytesKeepsTheOpenArchive) {
    Condominio();
    // Saving gives the open archive a known path, which the failed opening must leave in place.
    ASSERT_NO_FATAL_FAILURE(SalvaCome(dir.File("salvato.dat")));
    const std::string small = dir.File("piccolo.dat");
    // The unnamed stream is closed at the end of the statement, so the four bytes are in the file
    // before the action reads it.
    std::ofstream(small) << "poco";
    script.files = {small};
    Azione("actCarica");
    ASSERT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), dir.File("salvato.dat"));
    EXPECT_EQ(testsupport::ReadWholeFile(small), "poco") << "the small file is left alone";

    // The saved file opens as it is, its rows with it.
    script.files = {dir.File("salvato.dat")};
    Azione("actCarica");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), dir.File("salvato.dat"));
    EXPECT_EQ(Count("select * from Condomini"), 1);
    Foto("comandi-apri");
}

TEST_F(Finestra, TheCommandPromptShowsWhatTheEngineAnswered) {
    struct Case {
        const char* what;
        // The optional keeps an empty line typed by the user apart from a cancelled prompt, which
        // is nullopt. Both must show no message.
        std::optional<std::string> typed;
        bool connected;
        Rows shown;
    } cases[] = {
        {"executed", std::string("insert into Usi(Nome) values('Orto')"), true, {"Esito: 1"}},
        {"refused", std::string("insert into Nessuna(Nome) values('x')"), true, {"Esito: 0"}},
        {"empty", std::string(""), true, {}},
        {"cancelled", std::nullopt, true, {}},
        {"not connected", std::string("delete from Usi"), false, {"Esito: -1"}},
    };
    for (const Case& c : cases) {
        // Nothing connects the archive again inside the loop, so the case without a connection has
        // to stay last in the table.
        if (!c.connected) w->archivio->SetConnected(false);
        script.messages.clear();
        script.inputs = {c.typed};
        w->lblStato->OnDblClick(w->lblStato);
        EXPECT_EQ(script.messages, c.shown) << c.what;
    }
}

TEST_F(Finestra, TheProgressBarCyclesFromOneToAHundred) {
    std::vector<int> positions;
    // 102 steps go just past one full cycle: step 100 (index 99) reaches 100, the next starts
    // again at 1, not 0, and the last gives 2.
    for (int i = 0; i < 102; ++i) {
        w->barStatoEnter(w->barStato);
        positions.push_back(w->barStato->Position());
    }
    EXPECT_EQ(positions[0], 1);
    EXPECT_EQ(positions[99], 100);
    EXPECT_EQ(positions[100], 1);
    EXPECT_EQ(positions[101], 2);
    // A transfer of unknown size shows no share of it.
    w->barStatoEnter(2048, 0);
    EXPECT_EQ(w->Caption(), "byte trasferiti: 2 KB");
    // 1024 of 4096 bytes is 1 of 4 KB, hence 25%. With a total of 0, as above, there is nothing to
    // divide by and only the amount is shown.
    w->barStatoEnter(1024, 4096);
    EXPECT_EQ(w->Caption(), "byte trasferiti: 1/4 KB - 25%");
}

TEST_F(Finestra, TheNavigatorMovesAndDeletesOnTheCurrentPage) {
    Condominio();
    w->cornice->MostraScheda(w->tbsPersone);
    TZorvanDataSet* persone = Data("tblPersone");
    Azione("actLast");
    // Rows count from 0, so the last of the five people is row 4.
    EXPECT_EQ(persone->GetCurrentRow(), 4);
    Azione("actPrevious");
    EXPECT_EQ(persone->GetCurrentRow(), 3);
    Azione("actFirst");
    EXPECT_EQ(persone->GetCurrentRow(), 0);
    Azione("actNext");
    EXPECT_EQ(persone->GetCurrentRow(), 1);
    Azione("actNew");
    EXPECT_EQ(persone->GetRowCount(), 6);
    EXPECT_EQ(persone->GetIntFieldByName("idCondominio", kCurrentRow, kPlainField), 1) << "of the condominium";
    // Only one answer is queued. The first deletion is refused and keeps the 6 rows; the second
    // finds no queued answer and goes through, leaving 5.
    script.answers = {IDNO};
    Azione("actDelete");
    EXPECT_EQ(persone->GetRowCount(), 6);
    Azione("actDelete");
    EXPECT_EQ(script.messages,
              (Rows{"Cancello la persona senza nome?", "Cancello la persona senza nome?"}));
    EXPECT_EQ(persone->GetRowCount(), 5);
}

TEST_F(Finestra, TheCurrentPageGoesToATextFileAndBack) {
    Condominio();
    // Export and import act on the page in view, so the people page must be shown before either
    // action.
    w->cornice->MostraScheda(w->tbsPersone);
    // Each person's note holds values a line of text must carry.
    const std::string note[] = {"due\r\nrighe\rCR\nLF", "a\tb\t", "\"virgolette\"; e ;",
                                "  spazi  ", std::string(64 * 1024, 'x') + "\r\n#10"};
    TZorvanDataSet* persone = Data("tblPersone");
    // Keys run from 1 and the array from 0, hence note[id - 1]. The notes cover the three kinds of
    // line break, tabs, quotes, outer spaces, and a text of over 64 KB ending in a line break
    // followed by "#10", which must come back as those literal characters.
    for (int id = 1; id <= 5; ++id) {
        Vai("tblPersone", "idPersona", id);
        ASSERT_TRUE(persone->SetTextFieldByName("Note", note[id - 1].c_str(), kCurrentRow, kPlainField));
    }
    const std::string file = dir.File("persone.txt");
    script.files = {file};
    Azione("actEsportaSuFile");
    // As found, a written file was not said.
    EXPECT_EQ(script.messages, Rows{"Ho esportato 5 righe nel file " + file + "."});
    script.messages.clear();
    const std::string text = testsupport::ReadWholeFile(file);
    for (const char* name : {"Rossi", "Bianchi", "Verdi", "Neri", "Gialli"})
        EXPECT_NE(text.find(name), std::string::npos) << name;

    // Back over changed notes: each comes back as it was, and no row is added.
    Sql("update Persone set Note='x'");
    script.files = {file};
    Azione("actImportaDaFile");
    EXPECT_EQ(script.messages,
              Rows{"Ho importato il file " + file +
                   ": 5 righe cambiate, nessuna nuova, nessuna lasciata com'era."});
    script.messages.clear();
    EXPECT_EQ(Count("select * from Persone"), 5);
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ(Text("select Note from Persone where idPersona=" + std::to_string(id)),
                  note[id - 1])
            << id;

    // A file cut inside a line is refused with a message; nothing changes.
    Sql("update Persone set Note='x'");
    const std::string cut = dir.File("tagliato.txt");
    // The copy stops just before the name "Bianchi", in the middle of that person's line. All five
    // notes must still be 'x' afterwards, so even lines that stand whole before the cut may not be
    // applied.
    testsupport::WriteWholeFile(cut, text.substr(0, text.find("Bianchi")));
    script.files = {cut};
    Azione("actImportaDaFile");
    EXPECT_EQ(script.messages,
              Rows{"Non ho importato righe dal file " + cut +
                   ": manca, non si legge, \xE8 troncato o non ha righe per questa scheda."});
    EXPECT_EQ(Count("select * from Persone where Note='x'"), 5);
    script.messages.clear();

    // An empty key makes a row of its own.
    std::ofstream(dir.File("nuove.txt"))
        << "idPersona\tNominativo\tidCondominio\n\tViola\t1\n\tAzzurri\t1\n";
    // Both lines start with a tab, which leaves idPersona empty. They are added to the five
    // people, giving 7 rows.
    script.files = {dir.File("nuove.txt")};
    Azione("actImportaDaFile");
    EXPECT_EQ(Count("select * from Persone where Nominativo='Viola'"), 1);
    EXPECT_EQ(Data("tblPersone")->GetRowCount(), 7);
    EXPECT_EQ(script.messages, Rows{"Ho importato il file " + dir.File("nuove.txt") +
                                    ": nessuna riga cambiata, 2 nuove, nessuna lasciata com'era."});
}

TEST_F(Finestra, TheDataPaneOfThePageIsShownAndHidden) {
    struct Case {
        TTabSheet* TfrmMainNimbra::*page;
        const char* pane;
    } cases[] = {
        {&TfrmMainNimbra::tbsUsi, "pagDatiUsi"},
        {&TfrmMainNimbra::tbsLetture, "pagDatiLetture"},
        {&TfrmMainNimbra::tbsStampe, "pagStampe"},
    };
    for (const Case& c : cases) {
        // The table holds pointers to members, so each page is looked up on the window of this
        // test. The plain pointer from get() is needed because the standard smart pointers have no
        // ->* operator.
        w->cornice->MostraScheda(w.get()->*c.page);
        auto* pane = w->Find<TPageControl>(c.pane);
        // The state found is the reference, not a fixed value, so a pane may start shown or
        // hidden. The first action must flip it and the second bring it back.
        const bool before = pane->Visible();
        Azione("actMostra");
        EXPECT_NE(pane->Visible(), before) << c.pane;
        Azione("actMostra");
        EXPECT_EQ(pane->Visible(), before) << c.pane;
    }
    w->cornice->MostraScheda(w->tbsStampe);
    Azione("actMostra");
    EXPECT_EQ(w->Find<TPanel>("panStampe")->Align(), alClient) << "the templates fill the page";
    Azione("actMostra");
    // Filling the page stretches the panel, so going back must restore its width of 200 as well as
    // its alignment.
    EXPECT_EQ(w->Find<TPanel>("panStampe")->Align(), alLeft);
    EXPECT_EQ(w->Find<TPanel>("panStampe")->Width(), 200);
}

TEST_F(Finestra, PastingGoesToTheFocusedGridOnly) {
    Condominio();
    w->cornice->MostraScheda(w->tbsPersone);
    // Qt gives keyboard focus only within the active window. Without this call the focus checks
    // below could fail although SetFocus was called.
    QApplication::setActiveWindow(w->Widget());
    Clipboard()->SetAsText("Viola");
    auto* edit = w->Find<TZorvanEdit>("txtPersonaNominativo");
    edit->SetFocus();
    ASSERT_TRUE(edit->Focused());
    Azione("actIncolla");
    EXPECT_EQ(Count("select * from Persone where Nominativo='Viola'"), 0) << "an edit: nothing";
    auto* grid = w->Find<TZorvanGrid>("grdPersone");
    grid->SetFocus();
    // The frame's own idea of the active control is checked first, so a paste that adds no row
    // cannot be mistaken for a focus that never arrived.
    ASSERT_EQ(w->cornice->ControlloAttivo(), grid);
    Azione("actIncolla");
    EXPECT_EQ(Count("select * from Persone where Nominativo='Viola'"), 1);
}

TEST_F(Finestra, TheArchivesFolderGoesToTheDesktop) {
    // The recorder must exist before the action, since it stands in for the desktop's opener and
    // Next() gives back the path it was handed.
    testsupport::OpenerRecorder opener(dir.File("opener"));
    Azione("actMostraArchivio");
    EXPECT_EQ(opener.Next(), dir.File("data") + "/QUIL/Nimbra/");
}

// Where no program opens folders (the desktop's opener fails, or there is
// none) "Mostra archivio" says so instead of doing nothing.
TEST_F(Finestra, AnArchivesFolderThatNothingOpensIsSaid) {
    // Kept without the final slash, as the message shows it; the opener receives the same path
    // with the slash added.
    const std::string cartella = dir.File("data") + "/QUIL/Nimbra";
    const Rows detto{"Non riesco ad aprire la cartella " + cartella +
                     ": nessun programma per le cartelle."};
    {
        testsupport::OpenerRecorder opener(dir.File("opener"), 4);
        Azione("actMostraArchivio");
        EXPECT_EQ(opener.Next(), cartella + "/");
        EXPECT_EQ(script.messages, detto);
    }
    script.messages.clear();
    // The recorder of the first half is gone with its block. PATH now names only a folder under
    // the test's own, so no opener can be found at all.
    testsupport::EnvScope senza("PATH", dir.File("vuota").c_str());
    Azione("actMostraArchivio");
    EXPECT_EQ(script.messages, detto);
}

// "Manuale" opens the manual next to the program, or says it is not there.
TEST_F(Finestra, TheManualOpensOrIsSaidToBeMissing) {
    // The two parts are joined without a separator, so the comparison relies on ProgramFolder()
    // ending in one.
    const std::string manuale = ProgramFolder().Str() + "Nimbra.pdf";
    ASSERT_FALSE(std::filesystem::exists(manuale)) << "no manual is built";
    testsupport::OpenerRecorder opener(dir.File("opener"));
    Azione("actManuale");
    EXPECT_EQ(script.messages,
              (Rows{"Il manuale di Nimbra non \xE8 installato: manca il file " + manuale + "."}));
    script.messages.clear();
    testsupport::WriteWholeFile(manuale, "%PDF-1.4\n");
    Azione("actManuale");
    // The manual lies in the program's folder, not in the test's own, so it has to be removed
    // here. Left behind, it would stop the next run at the check that no manual exists.
    std::filesystem::remove(manuale);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(opener.Next(), manuale);
}

TEST_F(Finestra, AnUpdateAnsweredNoLeavesTheWindowOpen) {
    // The refusal must end the command at the question: one message, and the window still visible.
    script.answers = {IDNO};
    Azione("actAggiornaNimbra");
    EXPECT_EQ(script.messages, (Rows{"Vuoi aggiornare Nimbra?"}));
    EXPECT_TRUE(w->Visible());
}

} // namespace
