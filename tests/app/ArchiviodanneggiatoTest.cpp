// An archive file that loads only in part: the program's own model archive
// whose header states 10 tables where it holds 35. The engine reads the 10,
// answers that the load went well and flags the archive damaged. Before,
// the window opened it as a good archive without a word and the next save
// (a close, another archive, "Salva archivio") wrote the part it had read
// over the whole file: the rest was gone for good.
#include "tests/app/Finestra.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The model data file the build writes beside the program.
std::string Modello() {
    return (fs::path(NIMBRA_PROGRAM).parent_path() / "Modelli" / "Nimbra.dat").string();
}

class ArchivioDanneggiato : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        danneggiato = dir.File("Condominio.dat");
        byte = testsupport::WithTableCount(testsupport::ReadWholeFile(Modello()), 10);
        testsupport::WriteWholeFile(danneggiato, byte);
        script.shots = "archivio-danneggiato";
    }
    // "Apri archivio..." on the damaged file.
    void Apri() {
        script.files = {danneggiato};
        Azione("actCarica");
    }
    bool Intatto() const { return testsupport::ReadWholeFile(danneggiato) == byte; }

    std::string danneggiato;
    std::string byte;
};

const char* const kDetto =
    " \xE8 danneggiato: se ne \xE8 potuta leggere solo una parte (mancano le tabelle Riparti, "
    "Tariffe, TotaliRate, Usi, Valori e Voci). Il file resta com'\xE8 e non verr\xE0 salvato "
    "sopra.";

TEST_F(ArchivioDanneggiato, OpeningItSaysWhatIsMissingAndNoSaveGoesOverIt) {
    Apri();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0],
              "L'archivio " + danneggiato + kDetto +
                  "\r\rNon ci sono copie di riserva: resta aperto quello che si \xE8 letto; per "
                  "tenerlo, salvalo con un altro nome (\"Salva archivio...\").");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), danneggiato);
    EXPECT_NE(w->Caption().Str().find("(danneggiato)"), std::string::npos);

    // "Salva archivio..." offers a name of its own; the damaged file is
    // refused if typed.
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Dopo il danno')");
    script.Dimentica();
    const std::string recuperato = dir.File("Condominio (recuperato).dat");
    script.files = {danneggiato, apptest::kInvio};
    Azione("actSalva");
    ASSERT_EQ(script.offered.size(), 2u);
    EXPECT_EQ(script.offered[0], recuperato);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0], "Il file " + danneggiato +
                                      " \xE8 l'archivio danneggiato: salvando sopra di esso si "
                                      "perderebbe quello che non si \xE8 potuto leggere. Scegli "
                                      "un altro nome.");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), recuperato);
    EXPECT_TRUE(Intatto());
    EXPECT_EQ(w->Caption().Str().find("(danneggiato)"), std::string::npos);
}

// The paths beside: the window closed, another archive opened; each asks,
// and only Yes saves, to another name.
TEST_F(ArchivioDanneggiato, ACloseOrAnotherArchiveAsksAndNeverSavesOverIt) {
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "Yes" : "No");
        Apri();
        Sql("insert into Condomini(idCondominio,Nome) values(7,'Dopo il danno')");
        script.Dimentica();
        script.answers = {si ? IDYES : IDNO};
        script.files = {apptest::kInvio};
        w->ChiudiArchivio();
        ASSERT_GE(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0],
                  "L'archivio " + danneggiato +
                      " \xE8 danneggiato: non lo salvo sopra il suo file, che resta com'\xE8.\r\r"
                      "Vuoi salvare con un altro nome quello che si \xE8 letto, con le modifiche "
                      "di ora?\r\rNo: le modifiche di ora non si salvano.");
        EXPECT_TRUE(Intatto());
        const std::string recuperato = dir.File("Condominio (recuperato).dat");
        EXPECT_EQ(fs::exists(recuperato), si);
        fs::remove(recuperato);
    }
}

// Opened and closed without a change, it asked all the same whether to save
// the changes under another name: there were none to save.
TEST_F(ArchivioDanneggiato, ACloseWithoutChangesAsksNothing) {
    Apri();
    script.Dimentica();
    w->ChiudiArchivio();
    EXPECT_EQ(script.messages, std::vector<std::string>{});
    EXPECT_TRUE(Intatto());
    EXPECT_FALSE(fs::exists(dir.File("Condominio (recuperato).dat")));
}

// A moment of the local clock as a file's time.
fs::file_time_type OraLocale(int anno, int mese, int giorno, int ora, int minuto, int secondo) {
    std::tm quando{};
    quando.tm_year = anno - 1900;
    quando.tm_mon = mese - 1;
    quando.tm_mday = giorno;
    quando.tm_hour = ora;
    quando.tm_min = minuto;
    quando.tm_sec = secondo;
    quando.tm_isdst = -1;
    return std::chrono::file_clock::from_sys(
        std::chrono::system_clock::from_time_t(std::mktime(&quando)));
}

// The backups a save left beside the file are offered; the chosen one is
// opened and the damaged file stays as it is.
TEST_F(ArchivioDanneggiato, TheBackupsBesideItAreOffered) {
    fs::copy_file(Modello(), dir.File("Condominio.~3_1"));
    fs::copy_file(Modello(), dir.File("Condominio.~4_1"));
    // When each was written, as the program writes a date and its time
    // everywhere else (before, "del 31/12/2025 10:30", the seconds cut).
    fs::last_write_time(dir.File("Condominio.~3_1"), OraLocale(2025, 12, 29, 9, 5, 7));
    fs::last_write_time(dir.File("Condominio.~4_1"), OraLocale(2025, 12, 31, 10, 30, 15));
    // Not a backup: another name, and numbers that are not.
    testsupport::WriteWholeFile(dir.File("Condominio.~4_x"), "x");
    testsupport::WriteWholeFile(dir.File("Altro.~4_1"), "x");

    script.answers = {IDYES};
    std::vector<std::string> offerte;
    script.choose = [&](TfrmSceltaLista& f) {
        for (int i = 0; i < f.lst->Items()->Count(); ++i)
            offerte.push_back(f.lst->Items()->Strings(i).Str());
        f.lst->SetItemIndex(1);
        f.actOk->Execute();
    };
    Apri();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_NE(script.messages[0].find(kDetto), std::string::npos);
    EXPECT_NE(script.messages[0].find("Accanto ci sono 2 copie di riserva; la pi\xF9 recente "
                                      "\xE8 Condominio.~4_1, del 31/12/2025 10:30:15. Vuoi "
                                      "aprirne una?"),
              std::string::npos)
        << script.messages[0];
    EXPECT_EQ(offerte, (std::vector<std::string>{"Condominio.~4_1, del 31/12/2025 10:30:15",
                                                 "Condominio.~3_1, del 29/12/2025 09:05:07"}));
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), dir.File("Condominio.~3_1"));
    EXPECT_TRUE(w->archivio->GetDamagedFile().IsEmpty());
    EXPECT_TRUE(w->archivio->GetConnected());
    EXPECT_TRUE(Intatto());
}

} // namespace
