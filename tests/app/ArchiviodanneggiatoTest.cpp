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
#include <sys/stat.h>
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
    std::string Copia() const { return dir.File("Condominio.~3_1"); }
    std::string DaParte() const { return dir.File("Condominio (danneggiato).dat"); }
    // The one backup beside the damaged file, opened at the offer: its bytes.
    std::string ApriLaCopia();

    std::string danneggiato;
    std::string byte;
};

// A moment of the local clock as a file's time.
fs::file_time_type OraLocale(int anno, int mese, int giorno, int ora, int minuto, int secondo);

std::string ArchivioDanneggiato::ApriLaCopia() {
    fs::copy_file(Modello(), Copia());
    fs::last_write_time(Copia(), OraLocale(2025, 12, 29, 9, 5, 7));
    script.answers = {IDYES};
    Apri();
    return testsupport::ReadWholeFile(Copia());
}

const char* const kDetto =
    " \xE8 danneggiato: se ne \xE8 potuta leggere solo una parte (mancano i dati delle pagine "
    "\"Usi\", \"Tariffe\", \"Voci\" e \"Riparti\"). Il file resta com'\xE8 e non verr\xE0 salvato "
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
    ASSERT_EQ(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[0], "Il file " + danneggiato +
                                      " \xE8 l'archivio danneggiato: salvando sopra di esso si "
                                      "perderebbe quello che non si \xE8 potuto leggere. Scegli "
                                      "un altro nome.");
    EXPECT_EQ(script.messages[1], "Ho salvato l'archivio nel file " + recuperato + ".");
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), recuperato);
    EXPECT_TRUE(Intatto());
    EXPECT_EQ(w->Caption().Str().find("(danneggiato)"), std::string::npos);
}

// The paths beside: the window closed, another archive opened; each asks
// for another name, and whatever the answer the work is saved, never over
// the damaged file: Yes and the name offered, or No and "<nome>
// (recuperato).dat" beside it. Before, No dropped the work.
TEST_F(ArchivioDanneggiato, ACloseOrAnotherArchiveAsksAndNeverSavesOverIt) {
    const std::string recuperato = dir.File("Condominio (recuperato).dat");
    for (const bool si : {false, true}) {
        SCOPED_TRACE(si ? "Yes" : "No");
        Apri();
        Sql("insert into Condomini(idCondominio,Nome) values(7,'Dopo il danno')");
        script.Dimentica();
        script.answers = {si ? IDYES : IDNO};
        script.files = {apptest::kInvio};
        w->ChiudiArchivio();
        ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
        EXPECT_EQ(script.messages[0],
                  "Non riesco a salvare l'archivio " + danneggiato +
                      ": il file \xE8 danneggiato e se ne \xE8 potuta leggere solo una parte: "
                      "salvando sopra di esso si perderebbe il resto, quindi va salvato con un "
                      "altro nome. Il file resta com'era.\r\rVuoi salvare il lavoro con un altro "
                      "nome?\r\rNo: lo salvo in " +
                      recuperato + ".");
        EXPECT_EQ(script.messages[1],
                  si ? "Ho salvato l'archivio nel file " + recuperato + "."
                     : "Il lavoro \xE8 salvato nel file " + recuperato + "; " + danneggiato +
                           " \xE8 rimasto com'era. Al prossimo avvio si aprir\xE0 " + recuperato +
                           ".");
        EXPECT_TRUE(Intatto());
        EXPECT_EQ(apptest::CondominiNelFile(recuperato).back(), "Dopo il danno");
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
    ASSERT_EQ(script.messages.size(), 2u);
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

// As found: the backup chosen became the archive itself, its title
// "Condominio.~3_1", and its saves went into the backup series (the next
// backup of "Condominio.~3_1" is named as the archive's own). Now the person
// is told which file is open and where its work goes, and the backup is
// never written. Closed without work, nothing is written and the next start
// meets the damaged archive again.
TEST_F(ArchivioDanneggiato, ABackupOpenedInItsPlaceIsSaidAndNeverWritten) {
    const std::string intatta = ApriLaCopia();
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_EQ(script.messages[1],
              "Ho aperto la copia di riserva Condominio.~3_1, del 29/12/2025 09:05:07, al posto "
              "dell'archivio " +
                  danneggiato +
                  ", che resta com'\xE8.\r\rLa copia non verr\xE0 scritta: al primo salvataggio "
                  "il lavoro andr\xE0 in " +
                  danneggiato + ", e il file che ora \xE8 l\xEC rester\xE0 accanto, com'\xE8, col "
                  "nome " + DaParte() + ".");
    EXPECT_TRUE(w->Caption().Str().ends_with(" - " + Copia() +
                                             " (copia di riserva di Condominio.dat)"))
        << w->Caption().Str();
    script.Dimentica();
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    EXPECT_EQ(script.messages, std::vector<std::string>{});
    EXPECT_EQ(testsupport::ReadWholeFile(Copia()), intatta) << "the backup is never written";
    EXPECT_TRUE(Intatto());
    EXPECT_FALSE(fs::exists(DaParte()));
    EXPECT_EQ(RegReadString("\\Software\\Quil\\Nimbra", "Archive", "").ToStd(), danneggiato);
    // The next start meets the damaged archive again, and its backup.
    w->Hide();
    w = std::make_unique<TfrmMainNimbra>(nullptr);
    w->SplashMilliseconds = 0;
    script.Dimentica();
    script.answers = {IDNO};
    w->Show();
    w->FormActivate(w.get());
    ASSERT_FALSE(script.messages.empty());
    EXPECT_NE(script.messages[0].find(kDetto), std::string::npos) << script.messages[0];
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), danneggiato);
}

// At its first save (here the close) the work of the backup takes the
// archive's own name; the damaged file stays beside it as it was.
TEST_F(ArchivioDanneggiato, TheWorkOfABackupOpenedInItsPlaceTakesTheArchivesName) {
    const std::string intatta = ApriLaCopia();
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Dopo il danno')");
    script.Dimentica();
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Ho salvato il lavoro nell'archivio " + danneggiato +
                                       "; il file che vi stava, com'era, \xE8 accanto col nome " +
                                       DaParte() + "."});
    EXPECT_EQ(testsupport::ReadWholeFile(Copia()), intatta) << "the backup is never written";
    EXPECT_EQ(testsupport::ReadWholeFile(DaParte()), byte) << "kept aside as it was";
    EXPECT_EQ(apptest::CondominiNelFile(danneggiato).back(), "Dopo il danno");
    EXPECT_EQ(RegReadString("\\Software\\Quil\\Nimbra", "Archive", "").ToStd(), danneggiato);
}

// As found: with the backup open, a good archive copied to the archive's
// name meanwhile was set aside at the first save, labelled "danneggiato",
// and replaced. What stands there now is not what was read: the work goes
// under another name, and that file stays.
TEST_F(ArchivioDanneggiato, TheWorkOfABackupNeverGoesOverAFileChangedSince) {
    // Cut in half, as found: a file that does not load at all.
    const std::string intero = testsupport::ReadWholeFile(Modello());
    byte = intero.substr(0, intero.size() / 2);
    testsupport::WriteWholeFile(danneggiato, byte);
    ApriLaCopia();
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), Copia());
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Dalla copia')");
    fs::copy_file(Modello(), danneggiato, fs::copy_options::overwrite_existing);
    const std::string buono = testsupport::ReadWholeFile(danneggiato);
    script.Dimentica();
    script.answers = {IDNO};
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_NE(script.messages[0].find("il suo lavoro andava in " + danneggiato +
                                      ", che non lo pu\xF2 prendere: \xE8 stato cambiato sul "
                                      "disco"),
              std::string::npos)
        << script.messages[0];
    EXPECT_EQ(testsupport::ReadWholeFile(danneggiato), buono);
    EXPECT_FALSE(fs::exists(DaParte()));
    EXPECT_EQ(apptest::CondominiNelFile(dir.File("Condominio (recuperato).dat")).back(),
              "Dalla copia");
}

// A damaged archive reached through a link from another folder (a
// read-only one, as found): its file goes aside beside the file itself,
// never in the link's folder, and the link stays.
TEST_F(ArchivioDanneggiato, TheDamagedFileBehindALinkGoesAsideBesideItself) {
    const std::string cartella = dir.File("collegamenti");
    fs::create_directory(cartella);
    const std::string link = cartella + "/Archivio.dat";
    fs::create_symlink(danneggiato, link);
    fs::copy_file(Modello(), Copia());
    chmod(cartella.c_str(), 0555);
    script.answers = {IDYES};
    script.files = {link};
    Azione("actCarica");
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), Copia());
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_NE(script.messages[1].find("col nome " + DaParte() + "."), std::string::npos)
        << script.messages[1];
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Dalla copia')");
    script.Dimentica();
    TCloseAction action = caHide;
    w->FormClose(w.get(), action);
    chmod(cartella.c_str(), 0755);
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Ho salvato il lavoro nell'archivio " + link +
                                       "; il file che vi stava, com'era, \xE8 accanto col nome " +
                                       DaParte() + "."});
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::ReadWholeFile(DaParte()), byte);
    EXPECT_EQ(apptest::CondominiNelFile(link).back(), "Dalla copia");
}

// "Salva archivio..." over a backup open in place of its archive offers the
// archive's own name; taken, it asks nothing more and keeps the damaged
// file aside.
TEST_F(ArchivioDanneggiato, SaveArchiveOverABackupOffersTheArchivesName) {
    const std::string copia = dir.File("Condominio.~3_1");
    fs::copy_file(Modello(), copia);
    script.answers = {IDYES};
    Apri();
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), copia);
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Dopo il danno')");
    script.Dimentica();
    script.files = {apptest::kInvio};
    Azione("actSalva");
    EXPECT_EQ(script.offered, std::vector<std::string>{danneggiato});
    const std::string daParte = dir.File("Condominio (danneggiato).dat");
    EXPECT_EQ(script.messages,
              std::vector<std::string>{"Ho salvato il lavoro nell'archivio " + danneggiato +
                                       "; il file che vi stava, com'era, \xE8 accanto col nome " +
                                       daParte + "."});
    EXPECT_EQ(testsupport::ReadWholeFile(daParte), byte);
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), danneggiato);
    EXPECT_TRUE(w->Caption().Str().ends_with(" - " + danneggiato)) << w->Caption().Str();
}

// As found: with a damaged archive open, "Salva archivio..." onto its own
// backup asked only whether to replace a file that exists, and after Yes
// the offer of the backups, newest first, pointed at what was read in part.
// Its backups are what may bring back what could not be read: they are
// refused, as the file gate refuses the open archive's backups to every
// other command, and so is a name of a backup's form beside it.
TEST_F(ArchivioDanneggiato, SaveArchiveNeverGoesOverItsBackups) {
    const std::string copia = dir.File("Condominio.~3_1");
    fs::copy_file(Modello(), copia);
    const std::string intatta = testsupport::ReadWholeFile(copia);
    // What was read stays open.
    script.answers = {IDNO};
    Apri();
    ASSERT_TRUE(w->archivio->GetConnected());
    Sql("insert into Condomini(idCondominio,Nome) values(7,'Dopo il danno')");
    script.Dimentica();
    const std::string forma = dir.File("Condominio.~9_9");
    script.answers = {IDYES, IDYES};
    script.files = {copia, forma, apptest::kInvio};
    Azione("actSalva");
    const std::string rifiuto = " \xE8 una copia di riserva dell'archivio danneggiato: serve a "
                                "ritrovare quello che non si \xE8 potuto leggere. Scegli un altro "
                                "nome.";
    const std::string recuperato = dir.File("Condominio (recuperato).dat");
    // A name of that form that no file has is no backup, and not called one.
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{"Il file " + copia + rifiuto,
                                        "Il nome " + forma +
                                            " \xE8 quello che prende una copia di riserva "
                                            "dell'archivio danneggiato: scegli un altro nome.",
                                        "Ho salvato l'archivio nel file " + recuperato + "."}));
    EXPECT_EQ(testsupport::ReadWholeFile(copia), intatta);
    EXPECT_FALSE(fs::exists(forma));
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), recuperato);
    EXPECT_TRUE(Intatto());
}

} // namespace
