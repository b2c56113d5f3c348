// The archive at its edges: each state its file or folder may be in, as a
// person's machine leaves it, against each moment of the program that meets
// it (the start, "Apri archivio...", "Salva archivio...", the close, a
// signal). As found with the release program:
//   - a read-only archive or folder opened without a word, and a close
//     whose save failed ended the program with the confirmed work gone;
//   - an archive cut in half (an interrupted copy) gave an empty window and
//     no box at the start, "non è un archivio" at "Apri archivio...", and
//     its backups were never offered;
//   - a folder in the archive's place, or a file in its folder's, had the
//     start copy the model there and say «Cannot create file», then "la
//     cartella non esiste";
//   - a second program on the archive was not told, and each save could
//     remove the other's temporary.
// Now: confirmed work is never lost, every message is Italian and true, and
// the backups are offered wherever a load is not whole.
#include "QuilBase/Filereplace.h"
#include "components/data/Zorvanarchive.h"
#include "tests/app/Finestra.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// What the start does with the archive in a state.
enum class AllAvvio {
    Apre,        // opens it, without a word
    SolaLettura, // opens it and says that its file cannot take the work
    Danneggiato, // opens what was read, says what is missing, offers backups
    NonApre,     // names it and what could not be read, offers what there is
    Proprio,     // nothing there: the per-user archive, as a first start
};

class StatiArchivio : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        casa = dir.File("casa");
        fs::create_directory(casa);
        archivio = casa + "/Nimbra.dat";
        proprio = dir.File("data") + "/QUIL/Nimbra/Nimbra.dat";
        recuperatoAccanto = casa + "/Nimbra (recuperato).dat";
        recuperatoUtente = dir.File("data") + "/QUIL/Nimbra/Nimbra (recuperato).dat";
        Sql("insert into Condomini(idCondominio,Nome,Comune) values(1,'Aurora','Pavia')");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(archivio));
        // Two saves over it, each leaving the file of before as a backup.
        for (const char* comune : {"Lodi", "Crema"}) {
            Sql(std::string("update Condomini set Comune='") + comune + "' where idCondominio=1");
            ASSERT_TRUE(w->SalvaArchivio());
        }
        ASSERT_NO_FATAL_FAILURE(SalvaCome(dir.File("altro.dat")));
        Chiudi();
        intero = testsupport::ReadWholeFile(archivio);
        // The archive's folder as the setup left it, to start each state from.
        fs::copy(casa, dir.File("originale"), fs::copy_options::recursive);
        Ripristina();
    }
    void TearDown() override {
        Ripristina();
        Finestra::TearDown();
    }

    // The program started again on the archive its settings name.
    void Avvia(const std::string& file) {
        RegWriteString("\\Software\\Quil\\Nimbra", "Archive", file.c_str());
        script.Dimentica();
        w = std::make_unique<TfrmMainNimbra>(nullptr);
        w->SplashMilliseconds = 0;
        w->Show();
        w->FormActivate(w.get());
    }
    // The program started again as the last close left its settings.
    void Riavvia() {
        script.Dimentica();
        w = std::make_unique<TfrmMainNimbra>(nullptr);
        w->SplashMilliseconds = 0;
        w->Show();
        w->FormActivate(w.get());
    }
    void Chiudi() {
        if (!w) return;
        TCloseAction action = caHide;
        w->FormClose(w.get(), action);
        w->Hide();
        w.reset();
    }
    // The close as a signal makes it: nobody answers.
    void Segnale() {
        SetSessionEnding(true);
        Chiudi();
        SetSessionEnding(false);
    }
    // The archive's folder as the setup left it: its file, its two backups
    // (a day apart), nothing saved elsewhere, no other program on it.
    void Ripristina() {
        altroProgramma.reset();
        for (const std::string& f : {casa, archivio, dir.File("casa.via")})
            if (fs::is_directory(f)) chmod(f.c_str(), 0755);
        if (fs::is_regular_file(archivio)) chmod(archivio.c_str(), 0644);
        for (const std::string& f : {casa, dir.File("casa.via"), recuperatoUtente})
            fs::remove_all(f);
        fs::copy(dir.File("originale"), casa, fs::copy_options::recursive);
        quilbase::clsStrings copie;
        zorvan::clsArchivio::ListBackups(archivio.c_str(), copie);
        std::vector<std::string> nomi;
        for (int i = 0; i < copie.Count(); ++i)
            nomi.push_back(copie.ValueAt(i).ToStd());
        std::sort(nomi.begin(), nomi.end(), std::greater<>());
        for (std::size_t i = 0; i < nomi.size(); ++i)
            fs::last_write_time(nomi[i], fs::file_time_type::clock::now() -
                                             std::chrono::hours(24 * static_cast<int>(i + 1)));
        RegWriteString("\\Software\\Quil\\Nimbra", "Recuperato", "");
        RegWriteString("\\Software\\Quil\\Nimbra", "RecuperatoIn", "");
        script.answers.clear();
        script.files.clear();
    }
    // Confirmed work: a condominium written through the window's archive.
    void Lavora() { Sql("insert into Condomini(idCondominio,Nome) values(7,'Confermato')"); }
    bool HaIlLavoro(const std::string& file) {
        const Rows nomi = apptest::CondominiNelFile(file);
        return std::find(nomi.begin(), nomi.end(), "Confermato") != nomi.end();
    }
    std::string Titolo() const { return w ? w->Caption().Str() : ""; }
    // The archive's place now: the bytes of a file, "<cartella>" for a
    // folder, "" for nothing.
    std::string Posto() const {
        if (fs::is_directory(archivio)) return "<cartella>";
        return fs::is_regular_file(archivio) ? testsupport::ReadWholeFile(archivio) : "";
    }

public:
    // The states, each made over the archive as Ripristina leaves it.
    void SolaLetturaFile() { chmod(archivio.c_str(), 0444); }
    // The owner's write bit off: a read-only folder also for root.
    void SolaLetturaCartella() { chmod(casa.c_str(), 0555); }
    void CartellaAlPosto() {
        fs::remove(archivio);
        fs::create_directory(archivio);
    }
    void CartellaFile() {
        fs::rename(casa, dir.File("casa.via"));
        testsupport::WriteWholeFile(casa, "non una cartella");
    }
    void CartellaMancante() { fs::rename(casa, dir.File("casa.via")); }
    void Tagliato() { testsupport::WriteWholeFile(archivio, intero.substr(0, intero.size() / 2)); }
    void ContoAbbassato() {
        testsupport::WriteWholeFile(archivio, testsupport::WithTableCount(intero, 10));
    }
    void NonArchivio() {
        testsupport::WriteWholeFile(archivio, "\"idPersona\"\t\"Nominativo\"\r\n");
    }
    void Vuoto() { testsupport::WriteWholeFile(archivio, ""); }
    // Another program holds it: another archive component that marks what
    // it opens, as the program's does.
    void AltroProgramma() {
        altroProgramma = std::make_unique<TZorvanArchive>(nullptr);
        altroProgramma->MarkInUse = true;
        altroProgramma->SetArchive(archivio.c_str());
        altroProgramma->SetConnected(true);
        ASSERT_TRUE(altroProgramma->GetConnected());
    }

protected:
    std::string casa, archivio, proprio, recuperatoAccanto, recuperatoUtente, intero;
    std::unique_ptr<TZorvanArchive> altroProgramma;
};

using Fai = void (StatiArchivio::*)();

struct Stato {
    const char* nome;
    Fai fai;
    AllAvvio avvio;
    // What the start's word begins with, the archive's path in place of %;
    // empty when it says nothing.
    const char* detto;
    // Whether the backups beside it are offered (when it does not open whole).
    bool copie;
    // The close: made after the archive opened (the folder taken away, a
    // folder put in its place while the program ran), or before the start.
    bool dopoApertura;
    // Where the close's work goes when the archive's file cannot take it:
    // beside it, or in the user's data folder.
    bool accanto;
};

const Stato kStati[] = {
    {"normale", nullptr, AllAvvio::Apre, "", false, false, true},
    {"file in sola lettura", &StatiArchivio::SolaLetturaFile, AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto in sola lettura: il file \xE8 in sola lettura.", false, false,
     true},
    {"cartella in sola lettura", &StatiArchivio::SolaLetturaCartella, AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto in sola lettura: la cartella ", false, false, false},
    {"una cartella al suo posto", &StatiArchivio::CartellaAlPosto, AllAvvio::NonApre,
     "Al posto dell'archivio % c'\xE8 una cartella: non si pu\xF2 aprire.", true, true, true},
    {"la sua cartella un file", &StatiArchivio::CartellaFile, AllAvvio::NonApre,
     "La cartella dell'archivio % \xE8 un file (", false, true, false},
    {"cartella mancante", &StatiArchivio::CartellaMancante, AllAvvio::Proprio, "", false, true,
     false},
    {"tagliato", &StatiArchivio::Tagliato, AllAvvio::NonApre,
     "L'archivio % \xE8 danneggiato: il file finisce prima del tempo (forse una copia "
     "interrotta) e non si \xE8 potuto leggere per intero. Il file resta com'\xE8 e non verr\xE0 "
     "scritto.",
     true, false, true},
    {"conto delle tabelle abbassato", &StatiArchivio::ContoAbbassato, AllAvvio::Danneggiato,
     "L'archivio % \xE8 danneggiato: se ne \xE8 potuta leggere solo una parte", true, false, true},
    {"non un archivio", &StatiArchivio::NonArchivio, AllAvvio::NonApre,
     "Il file % non \xE8 un archivio di Nimbra: non si pu\xF2 aprire.", true, false, true},
    {"vuoto", &StatiArchivio::Vuoto, AllAvvio::NonApre,
     "Il file % \xE8 vuoto: non \xE8 un archivio di Nimbra", true, false, true},
    {"aperto in un altro programma", &StatiArchivio::AltroProgramma, AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto anche in un altro programma (", false, false, true},
};

std::string Con(const char* testo, const std::string& path) {
    std::string out = testo;
    if (const std::size_t at = out.find('%'); at != std::string::npos) out.replace(at, 1, path);
    return out;
}

bool Inizia(const std::string& testo, const std::string& inizio) {
    return testo.rfind(inizio, 0) == 0;
}

// Words of the system or of Qt, in English, that once reached a person.
void Italiano(const Rows& messaggi) {
    for (const std::string& m : messaggi)
        for (const char* inglese : {"Cannot", "cannot", "No such", "denied", "Permission",
                                    "Is a directory", "Not a directory", "error", "Error"})
            EXPECT_EQ(m.find(inglese), std::string::npos) << m;
}

// Whether the state's start opens the archive itself.
bool ApreIlFile(AllAvvio a) {
    return a == AllAvvio::Apre || a == AllAvvio::SolaLettura || a == AllAvvio::Danneggiato;
}

TEST_F(StatiArchivio, TheStartNamesEachStateAndOffersTheBackupsOfWhatIsNotWhole) {
    for (const Stato& s : kStati) {
        SCOPED_TRACE(s.nome);
        if (s.fai) (this->*s.fai)();
        const std::string prima = Posto();
        // No to the backups: the person keeps to what the start says.
        script.answers = {IDNO};
        script.shots = std::string("stati-avvio-") + s.nome;
        Avvia(archivio);
        script.shots.clear();
        Italiano(script.messages);
        if (*s.detto == '\0') {
            EXPECT_EQ(script.messages, Rows{});
        } else {
            ASSERT_FALSE(script.messages.empty()) << "the start said nothing";
            EXPECT_TRUE(Inizia(script.messages[0], Con(s.detto, archivio))) << script.messages[0];
            EXPECT_EQ(script.messages[0].find("\r\rAccanto ") != std::string::npos, s.copie)
                << script.messages[0];
            if (s.copie) {
                EXPECT_NE(script.messages[0].find("Accanto ci sono 2 copie di riserva"),
                          std::string::npos)
                    << script.messages[0];
            }
        }
        switch (s.avvio) {
        case AllAvvio::Apre:
            EXPECT_TRUE(w->archivio->GetConnected());
            EXPECT_EQ(Titolo(), "Nimbra " + ProgramVersion(true).Str() + " - " + archivio);
            break;
        case AllAvvio::SolaLettura:
            EXPECT_TRUE(w->archivio->GetConnected());
            EXPECT_EQ(w->archivio->GetArchive().ToStd(), archivio);
            EXPECT_TRUE(Titolo().ends_with(archivio + " (sola lettura)")) << Titolo();
            break;
        case AllAvvio::Danneggiato:
            EXPECT_TRUE(w->archivio->GetConnected());
            EXPECT_TRUE(Titolo().ends_with(archivio + " (danneggiato)")) << Titolo();
            break;
        case AllAvvio::NonApre:
            EXPECT_FALSE(w->archivio->GetConnected());
            break;
        case AllAvvio::Proprio:
            EXPECT_TRUE(w->archivio->GetConnected());
            EXPECT_EQ(w->archivio->GetArchive().ToStd(), proprio);
            break;
        }
        Chiudi();
        EXPECT_EQ(Posto(), prima) << "nothing written over it";
        Ripristina();
    }
}

TEST_F(StatiArchivio, OpenArchiveNamesEachStateAndKeepsTheArchiveThatWasOpen) {
    const std::string altro = dir.File("altro.dat");
    for (const Stato& s : kStati) {
        SCOPED_TRACE(s.nome);
        Ripristina();
        if (s.fai) (this->*s.fai)();
        const std::string prima = Posto();
        Avvia(altro);
        ASSERT_TRUE(w->archivio->GetConnected());
        script.Dimentica();
        script.answers = {IDNO};
        script.files = {archivio};
        script.shots = std::string("stati-apri-") + s.nome;
        Azione("actCarica");
        script.shots.clear();
        Italiano(script.messages);
        const std::string aperto = w->archivio->GetArchive().ToStd();
        switch (s.avvio) {
        case AllAvvio::Apre:
            EXPECT_EQ(script.messages, Rows{});
            EXPECT_EQ(aperto, archivio);
            break;
        case AllAvvio::SolaLettura:
        case AllAvvio::Danneggiato:
            ASSERT_FALSE(script.messages.empty());
            EXPECT_TRUE(Inizia(script.messages[0], Con(s.detto, archivio))) << script.messages[0];
            EXPECT_EQ(aperto, archivio);
            break;
        case AllAvvio::NonApre:
            ASSERT_EQ(script.messages.size(), 1u) << testing::PrintToString(script.messages);
            EXPECT_TRUE(Inizia(script.messages[0], Con(s.detto, archivio))) << script.messages[0];
            EXPECT_NE(script.messages[0].find(s.copie ? "\r\rNo: resta aperto l'archivio " + altro + "."
                                                      : "\r\rResta aperto l'archivio " + altro + "."),
                      std::string::npos)
                << script.messages[0];
            EXPECT_EQ(script.messages[0].find("\r\rAccanto ") != std::string::npos, s.copie);
            EXPECT_EQ(aperto, altro);
            EXPECT_TRUE(w->archivio->GetConnected());
            break;
        case AllAvvio::Proprio:
            EXPECT_EQ(script.messages, Rows{"Non riesco ad aprire il file " + archivio +
                                            ": la cartella " + casa + " non esiste."});
            EXPECT_EQ(aperto, altro);
            break;
        }
        Chiudi();
        EXPECT_EQ(Posto(), prima) << "nothing written over it";
    }
}

TEST_F(StatiArchivio, SaveArchiveOntoEachStateSaysTrulyWhatItDid) {
    const std::string altro = dir.File("altro.dat");
    const struct {
        const char* nome;
        // What "Salva archivio..." onto the archive's name says; % the path.
        std::string detto;
    } attesi[] = {
        {"normale", "Ho salvato l'archivio nel file %."},
        {"file in sola lettura", "Non riesco a salvare l'archivio %: il file o la sua cartella "
                                 "sono in sola lettura. Il file resta com'era."},
        {"cartella in sola lettura", "Non riesco a salvare l'archivio %: il file o la sua "
                                     "cartella sono in sola lettura. Il file resta com'era."},
        // No file there: none is said to stay as it was.
        {"una cartella al suo posto",
         "Non riesco a salvare l'archivio %: al suo posto c'\xE8 una cartella."},
        {"la sua cartella un file",
         "Non riesco a salvare l'archivio %: una cartella del suo percorso \xE8 un file."},
        {"cartella mancante", "Non riesco a salvare l'archivio %: la cartella non esiste."},
        {"tagliato", "Il file % esiste gi\xE0.\r\rVuoi sostituirlo?"},
        {"conto delle tabelle abbassato",
         "Il file % \xE8 l'archivio danneggiato: salvando sopra di esso si perderebbe quello "
         "che non si \xE8 potuto leggere. Scegli un altro nome."},
        {"non un archivio", "Il file % esiste gi\xE0.\r\rVuoi sostituirlo?"},
        {"vuoto", "Il file % esiste gi\xE0.\r\rVuoi sostituirlo?"},
        {"aperto in un altro programma",
         "Non riesco a salvare l'archivio %: \xE8 aperto in un altro programma: "},
    };
    ASSERT_EQ(std::size(attesi), std::size(kStati));
    for (std::size_t i = 0; i < std::size(kStati); ++i) {
        const Stato& s = kStati[i];
        SCOPED_TRACE(s.nome);
        ASSERT_EQ(std::string(attesi[i].nome), s.nome);
        Ripristina();
        if (s.fai) (this->*s.fai)();
        const std::string prima = Posto();
        // The archive itself when the start opens it, else another one.
        script.answers = {IDNO};
        Avvia(ApreIlFile(s.avvio) ? archivio : altro);
        ASSERT_TRUE(w->archivio->GetConnected());
        Lavora();
        script.Dimentica();
        script.answers = {IDNO};
        script.files = {archivio};
        script.shots = std::string("stati-salva-") + s.nome;
        Azione("actSalva");
        script.shots.clear();
        Italiano(script.messages);
        ASSERT_FALSE(script.messages.empty());
        const std::string atteso = Con(attesi[i].detto.c_str(), archivio);
        // Who holds it closes the one message that is not known before.
        if (s.fai == &StatiArchivio::AltroProgramma) {
            EXPECT_TRUE(Inizia(script.messages[0], atteso)) << script.messages[0];
        } else {
            EXPECT_EQ(script.messages[0], atteso);
        }
        if (s.avvio == AllAvvio::Apre) {
            EXPECT_TRUE(HaIlLavoro(archivio));
        } else {
            EXPECT_EQ(Posto(), prima) << "nothing written over it";
        }
        // Whatever the close does with the work, it asks nothing more here.
        script.answers = {IDNO};
        Chiudi();
    }
}

// The close of the window, and the end of the session (a signal, a
// logout), over each state: the confirmed work reaches a file, the person
// is told where (not at a session's end, when nobody reads), and the next
// start says it again.
// Two programs on one archive, as found by hand: the second, which read it
// only, kept its work beside it at its close; the first then closed
// normally over the archive. The next start said the work was "salvato in"
// the archive now open, which did not hold it. Now it names the file that
// holds it and how to open it.
TEST_F(StatiArchivio, TheNextStartNamesTheFileThatHoldsTheWorkWhateverIsOpen) {
    fs::copy_file(archivio, recuperatoAccanto);
    RegWriteString("\\Software\\Quil\\Nimbra", "Recuperato", archivio.c_str());
    RegWriteString("\\Software\\Quil\\Nimbra", "RecuperatoMotivo",
                   "lo tiene aperto un altro programma");
    RegWriteString("\\Software\\Quil\\Nimbra", "RecuperatoIn", recuperatoAccanto.c_str());
    Avvia(archivio);
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), archivio);
    EXPECT_EQ(script.messages,
              Rows{"Alla chiusura precedente l'archivio " + archivio +
                   " non si poteva salvare (lo tiene aperto un altro programma): il lavoro di "
                   "allora \xE8 stato salvato in " + recuperatoAccanto +
                   ": per riprendere quel lavoro aprilo con \"Apri archivio...\"."});
    Chiudi();
    Avvia(archivio);
    EXPECT_EQ(script.messages, Rows{}) << "said once";
    Chiudi();
}

class StatiArchivioChiusura : public StatiArchivio,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(StatiArchivioChiusura, TheConfirmedWorkIsNeverLostAndTheNextStartSaysWhere) {
    const bool segnale = GetParam();
    for (const Stato& s : kStati) {
        SCOPED_TRACE(s.nome);
        Ripristina();
        if (s.fai && !s.dopoApertura) (this->*s.fai)();
        script.answers = {IDNO};
        Avvia(archivio);
        if (!w->archivio->GetConnected()) {
            // Nothing open: the close writes nothing, least of all over it.
            const std::string prima = Posto();
            script.Dimentica();
            segnale ? Segnale() : Chiudi();
            EXPECT_EQ(script.messages, Rows{});
            EXPECT_EQ(Posto(), prima);
            continue;
        }
        ASSERT_EQ(w->archivio->GetArchive().ToStd(), archivio);
        Lavora();
        if (s.fai && s.dopoApertura) (this->*s.fai)();
        const std::string prima = Posto();
        script.Dimentica();
        script.answers = {IDNO};
        script.shots = std::string(segnale ? "stati-segnale-" : "stati-chiusura-") + s.nome;
        segnale ? Segnale() : Chiudi();
        script.shots.clear();
        Italiano(script.messages);
        if (s.avvio == AllAvvio::Apre) {
            EXPECT_EQ(script.messages, Rows{});
            EXPECT_TRUE(HaIlLavoro(archivio));
            continue;
        }
        EXPECT_EQ(Posto(), prima) << "nothing written over it";
        const std::string recuperato = s.accanto ? recuperatoAccanto : recuperatoUtente;
        EXPECT_TRUE(HaIlLavoro(recuperato)) << recuperato;
        if (segnale) {
            EXPECT_EQ(script.messages, Rows{}) << "nobody answers at a session's end";
        } else {
            ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
            EXPECT_TRUE(Inizia(script.messages[0], "Non riesco a salvare l'archivio " + archivio +
                                                       ": "))
                << script.messages[0];
            // Where no file is left (a folder in its place, its folder gone
            // or a file), none is said to stay as it was.
            const bool file = !s.dopoApertura;
            EXPECT_TRUE(script.messages[0].ends_with(
                (file ? ". Il file resta com'era." : std::string(".")) +
                "\r\rVuoi salvare il lavoro con un altro nome?\r\rNo: lo salvo in " + recuperato +
                "."))
                << script.messages[0];
            EXPECT_EQ(script.messages[1],
                      "Il lavoro \xE8 salvato nel file " + recuperato +
                          (file ? "; " + archivio + " \xE8 rimasto com'era." : std::string(".")) +
                          " Al prossimo avvio si aprir\xE0 " + recuperato + ".");
        }
        // The next start opens it and says where the work went, once.
        Riavvia();
        EXPECT_EQ(w->archivio->GetArchive().ToStd(), recuperato);
        ASSERT_FALSE(script.messages.empty());
        const std::string& detto = script.messages[0];
        EXPECT_TRUE(Inizia(detto, "Alla chiusura precedente l'archivio " + archivio +
                                      (s.avvio == AllAvvio::Danneggiato
                                           ? " era danneggiato: quello che se ne era letto, con "
                                             "le modifiche di allora,"
                                           : " non si poteva salvare (")))
            << detto;
        EXPECT_TRUE(detto.ends_with(" \xE8 stato salvato in " + recuperato + ", che ora \xE8 aperto." +
                                    (s.dopoApertura ? std::string()
                                                    : " " + archivio + " \xE8 rimasto com'era.")))
            << detto;
        Chiudi();
        Riavvia();
        EXPECT_EQ(script.messages, Rows{}) << "said once";
        Chiudi();
    }
}

// As found with the release program: the archive in the user's data folder,
// where a first start puts it, and that folder made read-only. The close
// offered "<nome> (recuperato).dat" beside it, in the same read-only
// folder; the save there failed, the box said the file "resta com'era"
// though there was none, and the program ended with the work gone. The
// work goes to the first folder that takes it: beside, the data folder,
// the temporary folder.
TEST_P(StatiArchivioChiusura, TheWorkOfAnArchiveInTheReadOnlyDataFolderGoesToTheTemporaryFolder) {
    const bool segnale = GetParam();
    const std::string dati = fs::path(proprio).parent_path().string();
    fs::create_directories(dati);
    fs::copy_file(archivio, proprio, fs::copy_options::overwrite_existing);
    // A folder of the user's own in the temporary one, which every user reads.
    const char* utente = std::getenv("USER");
    const std::string privata =
        dir.File("tmp") + "/Nimbra-" + (utente && *utente ? utente : "utente");
    const std::string recuperato = privata + "/Nimbra (recuperato).dat";
    script.answers = {IDNO};
    Avvia(proprio);
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), proprio);
    chmod(dati.c_str(), 0555);
    Lavora();
    const std::string prima = testsupport::ReadWholeFile(proprio);
    script.Dimentica();
    script.answers = {IDNO};
    script.shots = std::string(segnale ? "stati-segnale-" : "stati-chiusura-") +
                   "cartella dei dati in sola lettura";
    segnale ? Segnale() : Chiudi();
    script.shots.clear();
    chmod(dati.c_str(), 0755);
    EXPECT_EQ(testsupport::ReadWholeFile(proprio), prima);
    EXPECT_TRUE(HaIlLavoro(recuperato)) << recuperato;
    EXPECT_EQ(fs::status(privata).permissions() & fs::perms::all, fs::perms::owner_all);
    if (segnale) {
        EXPECT_EQ(script.messages, Rows{});
    } else {
        EXPECT_EQ(script.messages,
                  (Rows{"Non riesco a salvare l'archivio " + proprio + ": la cartella " + dati +
                            " \xE8 in sola lettura. Il file resta com'era.\r\rVuoi salvare il "
                            "lavoro con un altro nome?\r\rNo: lo salvo in " +
                            recuperato + ".",
                        "Il lavoro \xE8 salvato nel file " + recuperato + "; " + proprio +
                            " \xE8 rimasto com'era. Al prossimo avvio si aprir\xE0 " + recuperato +
                            "."}));
    }
    Riavvia();
    EXPECT_EQ(w->archivio->GetArchive().ToStd(), recuperato);
    ASSERT_FALSE(script.messages.empty());
    EXPECT_TRUE(Inizia(script.messages[0], "Alla chiusura precedente l'archivio " + proprio +
                                               " non si poteva salvare ("))
        << script.messages[0];
    Chiudi();
    fs::remove(recuperato);
}

INSTANTIATE_TEST_SUITE_P(ChiusuraESegnale, StatiArchivioChiusura, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Segnale") : std::string("Chiusura");
                         });

} // namespace
