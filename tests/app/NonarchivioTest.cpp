// A start over a file that is no archive at all, as found by hand after a
// text export had replaced the season's Nimbra.dat: the window came up
// empty, without an archive in its title and without a word, and nothing
// pointed at the backups that still held the season. Now the start names
// the file, offers the backups beside it newest first, and never writes
// over it; with no backup it offers a new archive or another one.
#include "archive/Clsarchivio.h"
#include "tests/app/Finestra.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// What "Esporta su file..." of the people wrote over the archive.
const char* const kTesto = "\"idPersona\"\t\"idCondominio\"\t\"Nominativo\"\r\n1\t1\t\"Rossi\"\r\n";

class NonArchivio : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        Condominio();
        archivio = dir.File("Nimbra.dat");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(archivio));
        // Two saves, each leaving the file of before as a backup.
        for (const char* comune : {"Lodi", "Crema"}) {
            Sql(std::string("update Condomini set Comune='") + comune + "' where idCondominio=1");
            ASSERT_TRUE(w->SalvaArchivio());
        }
        Chiudi();
        // A backup of each save over the file (the close's too, when it had
        // something to save), each written a day after the one before.
        quilbase::clsStrings copie;
        zorvan::clsArchivio::ListBackups(archivio.c_str(), copie);
        ASSERT_GE(copie.Count(), 2);
        for (int i = 0; i < copie.Count(); ++i)
            backup.push_back(copie.ValueAt(i).ToStd());
        std::sort(backup.begin(), backup.end(), std::greater<>());
        for (std::size_t i = 0; i < backup.size(); ++i)
            fs::last_write_time(backup[i], fs::file_time_type::clock::now() -
                                               std::chrono::hours(24 * static_cast<int>(i + 1)));
        ultima = ComuneDi(backup[0]);
        testsupport::WriteWholeFile(archivio, kTesto);
    }
    void Chiudi() {
        TCloseAction action = caHide;
        w->FormClose(w.get(), action);
        w->Hide();
        w.reset();
    }
    // The program started again: the window opens the archive its settings name.
    void Avvia() {
        script.Dimentica();
        w = std::make_unique<TfrmMainNimbra>(nullptr);
        w->SplashMilliseconds = 0;
        w->Show();
        w->FormActivate(w.get());
    }
    bool Intatto() const { return testsupport::ReadWholeFile(archivio) == kTesto; }
    std::string Comune() { return Text("select Comune from Condomini where idCondominio=1"); }
    // The town of the condominium in an archive file.
    static std::string ComuneDi(const std::string& file) {
        zorvan::clsArchivio letto;
        if (letto.Open(file.c_str()) != zorvan::clsArchivio::kLoadOk) return "<non si apre>";
        return letto.QueryStr("select Comune from Condomini where idCondominio=1", "").ToStd();
    }

    std::string archivio;
    std::vector<std::string> backup; // newest first
    std::string ultima;              // the town the newest backup holds
};

const char* const kNonArchivio = " non \xE8 un archivio di Nimbra: non si pu\xF2 aprire. Il file "
                                 "resta com'\xE8 e non verr\xE0 scritto.";

TEST_F(NonArchivio, AStartNamesTheFileAndOffersItsBackupsNewestFirst) {
    script.shots = "non-archivio-copie";
    Rows offerte;
    script.answers = {IDYES};
    script.choose = [&](TfrmSceltaLista& f) {
        for (int i = 0; i < f.lst->Items()->Count(); ++i)
            offerte.push_back(f.lst->Items()->Strings(i).Str());
        f.lst->SetItemIndex(0);
        f.actOk->Execute();
    };
    Avvia();
    ASSERT_FALSE(script.messages.empty()) << "the start said nothing";
    const std::string& detto = script.messages[0];
    EXPECT_EQ(detto.rfind("Il file " + archivio + kNonArchivio, 0), 0u) << detto;
    EXPECT_NE(detto.find("Accanto ci sono " + std::to_string(backup.size()) +
                         " copie di riserva; la pi\xF9 recente \xE8 " +
                         fs::path(backup[0]).filename().string()),
              std::string::npos)
        << detto;
    ASSERT_EQ(offerte.size(), backup.size());
    for (std::size_t i = 0; i < backup.size(); ++i)
        EXPECT_EQ(offerte[i].rfind(fs::path(backup[i]).filename().string(), 0), 0u) << i;
    ASSERT_TRUE(w->archivio->GetConnected());
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), backup[0]);
    EXPECT_EQ(Comune(), ultima) << "the season of the newest backup";
    Foto("non-archivio-copia-aperta");
    Chiudi();
    EXPECT_TRUE(Intatto());
}

// No to the backups leaves the window without an archive; nothing is
// written over the file, also at the end, and the next start asks again.
TEST_F(NonArchivio, NoToTheBackupsWritesNothingAndTheNextStartAsksAgain) {
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        script.answers = {IDNO};
        Avvia();
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_NE(script.messages[0].find("\r\rNo: la finestra resta senza archivio"),
                  std::string::npos)
            << script.messages[0];
        EXPECT_FALSE(w->archivio->GetConnected());
        Chiudi();
        EXPECT_TRUE(Intatto());
    }
}

// With no backup beside it the start offers a new archive under another
// name or another archive; Annulla leaves the window without one.
TEST_F(NonArchivio, WithoutBackupsANewArchiveOrAnotherOneIsOffered) {
    fs::copy_file(backup[0], dir.File("altro.dat"));
    for (const std::string& b : backup)
        fs::remove(b);
    const std::string domanda =
        "Il file " + archivio + kNonArchivio +
        "\r\rNon ci sono copie di riserva.\r\rS\xEC: un nuovo archivio con un altro nome "
        "(\"Nuovo archivio...\").\rNo: un altro archivio (\"Apri archivio...\").\rAnnulla: la "
        "finestra resta senza archivio.";
    const struct {
        int risposta;
        std::string file;   // what the dialog takes
        std::string aperto; // the archive the window ends on; empty: none
    } casi[] = {
        {IDYES, apptest::kInvio, dir.File("Nuovo archivio.dat")},
        {IDNO, dir.File("altro.dat"), dir.File("altro.dat")},
        {IDCANCEL, "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.risposta);
        script.answers = {c.risposta};
        script.files = {c.file};
        script.shots = "non-archivio-senza-copie";
        Avvia();
        ASSERT_FALSE(script.messages.empty());
        EXPECT_EQ(script.messages[0], domanda);
        EXPECT_EQ(script.flags[0] & 0xF, MB_YESNOCANCEL);
        EXPECT_EQ(w->archivio->GetConnected(), !c.aperto.empty());
        if (!c.aperto.empty()) {
            EXPECT_EQ(w->archivio->GetArchive().ToStd(), c.aperto);
        }
        if (c.risposta == IDYES) {
            EXPECT_EQ(script.offered, Rows{dir.File("Nuovo archivio.dat")})
                << "a free name beside the file";
        }
        Chiudi();
        EXPECT_TRUE(Intatto());
        // The next start opens what this one ended on: the file again.
        RegWriteString("\\Software\\Quil\\Nimbra", "Archive", archivio.c_str());
    }
}

// Found by hand: the archive the settings name is gone (a backup opened
// once, then moved away), so the start takes the per-user Nimbra.dat, which
// a text export had replaced: the window came up empty without a word. That
// file is named and kept as the one the settings name is.
TEST_F(NonArchivio, ThePerUserArchiveTakenInPlaceOfAMissingOneIsNamedToo) {
    const std::string proprio = dir.File("data") + "/QUIL/Nimbra/Nimbra.dat";
    fs::create_directories(fs::path(proprio).parent_path());
    testsupport::WriteWholeFile(proprio, kTesto);
    RegWriteString("\\Software\\Quil\\Nimbra", "Archive", dir.File("sparito.dat").c_str());
    script.answers = {IDNO};
    script.shots = "non-archivio-proprio";
    Avvia();
    ASSERT_EQ(script.messages.size(), 1u) << "the start said nothing";
    EXPECT_EQ(script.messages[0].rfind("Il file " + proprio + kNonArchivio, 0), 0u)
        << script.messages[0];
    EXPECT_FALSE(w->archivio->GetConnected());
    Chiudi();
    EXPECT_EQ(testsupport::ReadWholeFile(proprio), kTesto);
    EXPECT_FALSE(fs::exists(dir.File("sparito.dat")));
}

// "Apri archivio..." of the same file with another archive open says the
// same, offers the backups, and keeps the open archive when they are not
// wanted.
TEST_F(NonArchivio, OpenArchiveOverTheFileOffersItsBackupsAndKeepsTheOpenOne) {
    fs::copy_file(backup[1], dir.File("altro.dat"));
    RegWriteString("\\Software\\Quil\\Nimbra", "Archive", dir.File("altro.dat").c_str());
    Avvia();
    ASSERT_TRUE(w->archivio->GetConnected());
    script.Dimentica();
    script.answers = {IDNO};
    script.files = {archivio};
    Azione("actCarica");
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].rfind("Il file " + archivio + kNonArchivio, 0), 0u)
        << script.messages[0];
    EXPECT_NE(
        script.messages[0].find("\r\rNo: resta aperto l'archivio " + dir.File("altro.dat") + "."),
        std::string::npos)
        << script.messages[0];
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), dir.File("altro.dat"));
    EXPECT_TRUE(w->archivio->GetConnected());

    script.Dimentica();
    script.answers = {IDYES};
    script.choose = [](TfrmSceltaLista& f) {
        f.lst->SetItemIndex(0);
        f.actOk->Execute();
    };
    script.files = {archivio};
    Azione("actCarica");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), backup[0]);
    EXPECT_EQ(Comune(), ultima);
    Chiudi();
    EXPECT_TRUE(Intatto());
}

// With no archive open, "Nuovo archivio..." onto the file the start could
// not open said "è l'archivio aperto": none was. It is refused for what it
// is, and the file stays as it was.
TEST_F(NonArchivio, ANewArchiveOverTheFileSaysWhatTheFileIs) {
    for (const std::string& b : backup)
        fs::remove(b);
    script.answers = {IDYES};
    script.files = {archivio};
    Avvia();
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_EQ(script.messages[1],
              "Il file " + archivio +
                  " \xE8 quello che non si \xE8 potuto aprire come archivio: il nuovo archivio "
                  "lo sostituirebbe. Scegli un altro nome.");
    EXPECT_FALSE(w->archivio->GetConnected());
    Chiudi();
    EXPECT_TRUE(Intatto());
}

// "Salva tariffe..." with no archive open wrote nothing and said only that
// the writing did not succeed: it says that no archive is open, as every
// command on the archive's data does before it runs.
TEST_F(NonArchivio, SaveTariffsWithNoArchiveOpenSaysWhy) {
    script.answers = {IDNO};
    Avvia();
    ASSERT_FALSE(w->archivio->GetConnected());
    script.Dimentica();
    script.files = {dir.File("Tariffe.dat")};
    Azione("actSalvaTariffe");
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Nessun archivio aperto: aprine uno o creane uno nuovo."});
    EXPECT_FALSE(fs::exists(dir.File("Tariffe.dat")));
    Chiudi();
    EXPECT_TRUE(Intatto());
}

} // namespace
