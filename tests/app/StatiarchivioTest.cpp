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
//     remove the other's temporary;
//   - a second program, told "in use", saved its stale copy over the first
//     one's saved work once the first had ended, and without a box;
//   - with the in-use mark impossible to make, two programs both wrote;
//   - an archive behind a symbolic link had the link replaced by a plain
//     file at the first save, and a link to nothing had a new archive made
//     where it led, or was replaced by a nearly empty one at the close.
// Now: confirmed work is never lost, on either side, every message is
// Italian and true, and the backups are offered wherever a load is not
// whole. Each state a case of its own for each moment, so no batch runs
// long.
#include "QuilBase/Basesettings.h"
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
#include <ostream>
#include <string>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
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

class StatiArchivio;
using Fai = void (StatiArchivio::*)();

struct Stato {
    // The case's name, and the state as a person would say it.
    const char* codice;
    const char* nome;
    // Made over the archive as Ripristina leaves it, before the program
    // opens it (for the close, after, when dopoApertura).
    Fai fai;
    // Made once the program has it open, before a save or the close (what
    // another program does meanwhile); null for none.
    Fai poi;
    AllAvvio avvio;
    // What the start's word begins with, the archive's path in place of %;
    // empty when it says nothing.
    const char* detto;
    // Whether the backups beside it are offered (when it does not open whole).
    bool copie;
    // The close: fai made after the archive opened (the folder taken away, a
    // folder put in its place while the program ran), or before the start.
    bool dopoApertura;
    // Where the close's work goes when the archive's file cannot take it:
    // beside it, or in the user's data folder.
    bool accanto;
    // Whether the archive's file takes the work once it is open (and poi
    // made): the close and "Salva archivio..." onto it write there.
    bool scrive;
    // What "Salva archivio..." onto the archive's name says; % the path.
    // A text ending in "(" is the start of one that goes on naming who.
    const char* salva;
};

class StatiArchivio : public apptest::Finestra {
protected:
    void SetUp() override {
        Finestra::SetUp();
        if (HasFatalFailure()) return;
        casa = dir.File("casa");
        disco = dir.File("disco");
        archivio = casa + "/Nimbra.dat";
        altro = dir.File("altro.dat");
        proprio = dir.File("data") + "/QUIL/Nimbra/Nimbra.dat";
        recuperatoAccanto = casa + "/Nimbra (recuperato).dat";
        recuperatoUtente = dir.File("data") + "/QUIL/Nimbra/Nimbra (recuperato).dat";
        fs::create_directory(casa);
        Sql("insert into Condomini(idCondominio,Nome,Comune) values(1,'Aurora','Pavia')");
        ASSERT_NO_FATAL_FAILURE(SalvaCome(archivio));
        // Two saves over it, each leaving the file of before as a backup.
        for (const char* comune : {"Lodi", "Crema"}) {
            Sql(std::string("update Condomini set Comune='") + comune + "' where idCondominio=1");
            ASSERT_TRUE(w->SalvaArchivio());
        }
        ASSERT_NO_FATAL_FAILURE(SalvaCome(altro));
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
        Riavvia();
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
        const std::string segno = archivio + ".~inuso";
        if (fs::is_regular_file(segno)) chmod(segno.c_str(), 0644);
        for (const std::string& f : {casa, disco, dir.File("casa.via"), recuperatoUtente})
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
    // The archive's place now: the bytes of the file it names (through a
    // link), "<cartella>" for a folder, "<collegamento>" for a link to
    // nothing, "" for nothing.
    std::string Posto() const {
        if (fs::is_directory(archivio)) return "<cartella>";
        if (fs::is_regular_file(archivio)) return testsupport::ReadWholeFile(archivio);
        return fs::is_symlink(archivio) ? "<collegamento>" : "";
    }
    // A link stays the link it was, whatever the program did (as found: the
    // first save replaced it by a plain file).
    void ExpectLinkAsItWas(const Stato& s) {
        if (collegamento.empty()) return;
        ASSERT_TRUE(fs::is_symlink(archivio)) << s.nome;
        EXPECT_EQ(fs::read_symlink(archivio), collegamento) << s.nome;
        if (s.avvio == AllAvvio::NonApre) {
            EXPECT_FALSE(fs::exists(fs::path(casa) / collegamento)) << "nothing made where it leads";
        }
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
    // ... and ends, having saved nothing.
    void AltroLascia() { altroProgramma.reset(); }
    // Another program saves its own work over it meanwhile.
    void AltroSalva() {
        zorvan::clsArchivio altra;
        ASSERT_EQ(altra.Open(archivio.c_str()), zorvan::clsArchivio::kLoadOk);
        ASSERT_TRUE(altra.SqlExecute("insert into Condomini(idCondominio,Nome) values(8,'Altrui')",
                                     zorvan::QueryRows::All));
        ASSERT_TRUE(altra.SaveAs(archivio.c_str(), altra.GetUserRelease(),
                                 quilbase::GetArchiveSettings().defaultKey, {.backup = true}, ""));
    }
    // A person copies another version over it (the same file written again).
    void CopiaSopra() {
        testsupport::WriteWholeFile(archivio, testsupport::ReadWholeFile(altro));
    }
    // Its in-use mark cannot be made: a folder in the mark's place, or the
    // mark a dead holder left, read-only.
    void SegnoCartella() { fs::create_directory(archivio + ".~inuso"); }
    void SegnoSolaLettura() {
        testsupport::WriteWholeFile(archivio + ".~inuso", "programma=nimbra\n");
        chmod((archivio + ".~inuso").c_str(), 0444);
    }
    // The archive and its backups on another disk, a link in its place.
    void Collegamento() {
        fs::create_directory(disco);
        for (const auto& entry : fs::directory_iterator(casa))
            fs::rename(entry.path(), fs::path(disco) / entry.path().filename());
        collegamento = "../disco/Nimbra.dat";
        fs::create_symlink(collegamento, archivio);
    }
    // A link to nothing: the other disk is not mounted (its folder there,
    // empty, or not there at all); the backups of before beside the link.
    void CollegamentoANulla() {
        fs::create_directory(disco);
        fs::remove(archivio);
        collegamento = "../disco/Nimbra.dat";
        fs::create_symlink(collegamento, archivio);
    }
    void CollegamentoSmontato() {
        fs::remove(archivio);
        collegamento = "../smontato/Nimbra.dat";
        fs::create_symlink(collegamento, archivio);
    }

protected:
    std::string casa, disco, archivio, altro, proprio, recuperatoAccanto, recuperatoUtente, intero;
    fs::path collegamento;
    std::unique_ptr<TZorvanArchive> altroProgramma;
};

const Stato kStati[] = {
    {"Normale", "normale", nullptr, nullptr, AllAvvio::Apre, "", false, false, true, true,
     "Ho salvato l'archivio nel file %."},
    {"FileSolaLettura", "file in sola lettura", &StatiArchivio::SolaLetturaFile, nullptr,
     AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto in sola lettura: il file \xE8 in sola lettura.", false, false,
     true, false,
     "Non riesco a salvare l'archivio %: il file o la sua cartella sono in sola lettura. Il file "
     "resta com'era."},
    {"CartellaSolaLettura", "cartella in sola lettura", &StatiArchivio::SolaLetturaCartella,
     nullptr, AllAvvio::SolaLettura, "L'archivio % \xE8 aperto in sola lettura: la cartella ",
     false, false, false, false,
     "Non riesco a salvare l'archivio %: il file o la sua cartella sono in sola lettura. Il file "
     "resta com'era."},
    // No file there: none is said to stay as it was.
    {"CartellaAlPosto", "una cartella al suo posto", &StatiArchivio::CartellaAlPosto, nullptr,
     AllAvvio::NonApre, "Al posto dell'archivio % c'\xE8 una cartella: non si pu\xF2 aprire.",
     true, true, true, false, "Non riesco a salvare l'archivio %: al suo posto c'\xE8 una cartella."},
    {"CartellaFile", "la sua cartella un file", &StatiArchivio::CartellaFile, nullptr,
     AllAvvio::NonApre, "La cartella dell'archivio % \xE8 un file (", false, true, false, false,
     "Non riesco a salvare l'archivio %: una cartella del suo percorso \xE8 un file."},
    {"CartellaMancante", "cartella mancante", &StatiArchivio::CartellaMancante, nullptr,
     AllAvvio::Proprio, "", false, true, false, false,
     "Non riesco a salvare l'archivio %: la cartella non esiste."},
    {"Tagliato", "tagliato", &StatiArchivio::Tagliato, nullptr, AllAvvio::NonApre,
     "L'archivio % \xE8 danneggiato: il file finisce prima del tempo (forse una copia "
     "interrotta) e non si \xE8 potuto leggere per intero. Il file resta com'\xE8 e non verr\xE0 "
     "scritto.",
     true, false, true, false, "Il file % esiste gi\xE0.\r\rVuoi sostituirlo?"},
    {"ContoAbbassato", "conto delle tabelle abbassato", &StatiArchivio::ContoAbbassato, nullptr,
     AllAvvio::Danneggiato, "L'archivio % \xE8 danneggiato: se ne \xE8 potuta leggere solo una parte",
     true, false, true, false,
     "Il file % \xE8 l'archivio danneggiato: salvando sopra di esso si perderebbe quello che non "
     "si \xE8 potuto leggere. Scegli un altro nome."},
    {"NonArchivio", "non un archivio", &StatiArchivio::NonArchivio, nullptr, AllAvvio::NonApre,
     "Il file % non \xE8 un archivio di Nimbra: non si pu\xF2 aprire.", true, false, true, false,
     "Il file % esiste gi\xE0.\r\rVuoi sostituirlo?"},
    {"Vuoto", "vuoto", &StatiArchivio::Vuoto, nullptr, AllAvvio::NonApre,
     "Il file % \xE8 vuoto: non \xE8 un archivio di Nimbra", true, false, true, false,
     "Il file % esiste gi\xE0.\r\rVuoi sostituirlo?"},
    {"AltroProgramma", "aperto in un altro programma", &StatiArchivio::AltroProgramma, nullptr,
     AllAvvio::SolaLettura, "L'archivio % \xE8 aperto anche in un altro programma (", false, false,
     true, false, "Non riesco a salvare l'archivio %: \xE8 aperto in un altro programma: "},
    // As found: the program told "in use" saved over the archive once the
    // holder had ended.
    {"AltroLascia", "aperto in un altro programma, che poi finisce",
     &StatiArchivio::AltroProgramma, &StatiArchivio::AltroLascia, AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto anche in un altro programma (", false, false, true, false,
     "Non riesco a salvare l'archivio %: quando \xE8 stato aperto qui era aperto in un altro "
     "programma ("},
    {"AltroSalva", "salvato da un altro programma dopo l'apertura", nullptr,
     &StatiArchivio::AltroSalva, AllAvvio::Apre, "", false, false, true, false,
     "Non riesco a salvare l'archivio %: \xE8 stato cambiato sul disco il "},
    {"CopiaSopra", "una copia messa al suo posto dopo l'apertura", nullptr,
     &StatiArchivio::CopiaSopra, AllAvvio::Apre, "", false, false, true, false,
     "Non riesco a salvare l'archivio %: \xE8 stato cambiato sul disco il "},
    {"SegnoCartella", "una cartella al posto del segno", &StatiArchivio::SegnoCartella, nullptr,
     AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto in sola lettura: non si pu\xF2 segnare come aperto da questo "
     "programma (al posto del suo segno di file aperto, ",
     false, false, true, false,
     "Non riesco a salvare l'archivio %: non si pu\xF2 segnare come aperto da questo programma ("},
    {"SegnoSolaLettura", "il segno in sola lettura", &StatiArchivio::SegnoSolaLettura, nullptr,
     AllAvvio::SolaLettura,
     "L'archivio % \xE8 aperto in sola lettura: non si pu\xF2 segnare come aperto da questo "
     "programma (il suo segno di file aperto, ",
     false, false, true, false,
     "Non riesco a salvare l'archivio %: non si pu\xF2 segnare come aperto da questo programma ("},
    {"Collegamento", "un collegamento a un file altrove", &StatiArchivio::Collegamento, nullptr,
     AllAvvio::Apre, "", false, false, true, true, "Ho salvato l'archivio nel file %."},
    {"CollegamentoANulla", "un collegamento a nulla", &StatiArchivio::CollegamentoANulla, nullptr,
     AllAvvio::NonApre, "L'archivio % rimanda a $/Nimbra.dat, che non c'\xE8: forse \xE8 su un "
     "disco non collegato. Il collegamento resta com'\xE8", true, false, true, false,
     "Non riesco a salvare l'archivio %: rimanda a $/Nimbra.dat, che non c'\xE8: forse \xE8 su un "
     "disco non collegato. Il collegamento resta com'era."},
    {"CollegamentoSmontato", "un collegamento in una cartella mancante",
     &StatiArchivio::CollegamentoSmontato, nullptr, AllAvvio::NonApre,
     "L'archivio % rimanda a &/Nimbra.dat, che non c'\xE8: forse \xE8 su un disco non "
     "collegato. Il collegamento resta com'\xE8", true, false, true, false,
     "Non riesco a salvare l'archivio %: rimanda a &/Nimbra.dat, che non c'\xE8: forse \xE8 su un "
     "disco non collegato. Il collegamento resta com'era."},
};

// A state in a case's failure, by its name.
void PrintTo(const Stato& s, std::ostream* os) {
    *os << s.codice;
}

// The text with the archive's path in place of %, the other disk's folder
// in place of $ and the folder that is not there in place of &.
std::string Con(const char* testo, const std::string& path) {
    std::string out = testo;
    const std::string folder = fs::path(path).parent_path().parent_path().string();
    for (const auto& [mark, with] :
         {std::pair<char, std::string>{'%', path}, {'$', folder + "/disco"},
          {'&', folder + "/smontato"}})
        if (const std::size_t at = out.find(mark); at != std::string::npos)
            out.replace(at, 1, with);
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

class StatoArchivio : public StatiArchivio, public ::testing::WithParamInterface<Stato> {};

std::string NomeDelCaso(const ::testing::TestParamInfo<Stato>& info) {
    return info.param.codice;
}

TEST_P(StatoArchivio, TheStartNamesItAndOffersTheBackupsOfWhatIsNotWhole) {
    const Stato& s = GetParam();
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
    ExpectLinkAsItWas(s);
}

TEST_P(StatoArchivio, OpenArchiveNamesItAndKeepsTheArchiveThatWasOpen) {
    const Stato& s = GetParam();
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
    ExpectLinkAsItWas(s);
}

TEST_P(StatoArchivio, SaveArchiveOntoItSaysTrulyWhatItDid) {
    const Stato& s = GetParam();
    if (s.fai) (this->*s.fai)();
    // The archive itself when the start opens it, else another one.
    script.answers = {IDNO};
    Avvia(ApreIlFile(s.avvio) ? archivio : altro);
    ASSERT_TRUE(w->archivio->GetConnected());
    if (s.poi) (this->*s.poi)();
    const std::string prima = Posto();
    Lavora();
    script.Dimentica();
    script.answers = {IDNO};
    script.files = {archivio};
    script.shots = std::string("stati-salva-") + s.nome;
    Azione("actSalva");
    script.shots.clear();
    Italiano(script.messages);
    ASSERT_FALSE(script.messages.empty());
    const std::string atteso = Con(s.salva, archivio);
    // Who holds it, or when it changed, closes the message: not known before.
    if (atteso.ends_with("(") || atteso.ends_with(": ") || atteso.ends_with(" il ")) {
        EXPECT_TRUE(Inizia(script.messages[0], atteso)) << script.messages[0];
    } else {
        EXPECT_EQ(script.messages[0], atteso);
    }
    if (s.scrive) {
        EXPECT_TRUE(HaIlLavoro(archivio));
    } else {
        EXPECT_EQ(Posto(), prima) << "nothing written over it";
    }
    ExpectLinkAsItWas(s);
    // Whatever the close does with the work, it asks nothing more here.
    script.answers = {IDNO};
    Chiudi();
}

INSTANTIATE_TEST_SUITE_P(Stati, StatoArchivio, ::testing::ValuesIn(kStati), NomeDelCaso);

// The close of the window, and the end of the session (a signal, a
// logout), over each state: the confirmed work reaches a file, the person
// is told where (not at a session's end, when nobody reads), and the next
// start says it again. What another program saved meanwhile stays.
class StatoArchivioChiusura : public StatiArchivio,
                              public ::testing::WithParamInterface<std::tuple<Stato, bool>> {};

TEST_P(StatoArchivioChiusura, TheConfirmedWorkIsNeverLostAndTheNextStartSaysWhere) {
    const auto& [s, segnale] = GetParam();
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
        ExpectLinkAsItWas(s);
        return;
    }
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), archivio);
    Lavora();
    if (s.fai && s.dopoApertura) (this->*s.fai)();
    if (s.poi) (this->*s.poi)();
    const std::string prima = Posto();
    script.Dimentica();
    script.answers = {IDNO};
    script.shots = std::string(segnale ? "stati-segnale-" : "stati-chiusura-") + s.nome;
    segnale ? Segnale() : Chiudi();
    script.shots.clear();
    Italiano(script.messages);
    ExpectLinkAsItWas(s);
    if (s.scrive) {
        EXPECT_EQ(script.messages, Rows{});
        EXPECT_TRUE(HaIlLavoro(archivio));
        return;
    }
    EXPECT_EQ(Posto(), prima) << "nothing written over it";
    const std::string recuperato = s.accanto ? recuperatoAccanto : recuperatoUtente;
    EXPECT_TRUE(HaIlLavoro(recuperato)) << recuperato;
    if (segnale) {
        EXPECT_EQ(script.messages, Rows{}) << "nobody answers at a session's end";
    } else {
        ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
        EXPECT_TRUE(Inizia(script.messages[0], "Non riesco a salvare l'archivio " + archivio + ": "))
            << script.messages[0];
        // Where no file is left (a folder in its place, its folder gone
        // or a file), none is said to stay as it was.
        const bool file = !s.dopoApertura;
        EXPECT_TRUE(script.messages[0].ends_with(
            (file ? ". Il file resta com'era." : std::string(".")) +
            "\r\rVuoi salvare il lavoro con un altro nome?\r\rNo: lo salvo in " + recuperato + "."))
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

INSTANTIATE_TEST_SUITE_P(
    Stati, StatoArchivioChiusura, ::testing::Combine(::testing::ValuesIn(kStati), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Stato, bool>>& info) {
        return std::string(std::get<0>(info.param).codice) +
               (std::get<1>(info.param) ? "Segnale" : "Chiusura");
    });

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
    // The file that held it gone since: not sent to open what is not there.
    fs::remove(recuperatoAccanto);
    RegWriteString("\\Software\\Quil\\Nimbra", "Recuperato", archivio.c_str());
    RegWriteString("\\Software\\Quil\\Nimbra", "RecuperatoIn", recuperatoAccanto.c_str());
    Avvia(archivio);
    ASSERT_FALSE(script.messages.empty());
    EXPECT_TRUE(script.messages[0].ends_with(" \xE8 stato salvato in " + recuperatoAccanto +
                                             ", che ora non c'\xE8 pi\xF9."))
        << script.messages[0];
    Chiudi();
}

// As found with the archive's folder read-only: "S\xEC" at the close's box
// proposed "Nimbra (recuperato).dat" in that same folder, the save there
// failed, and the box said that file "resta com'era" though it never
// existed. The name offered is in a folder this program can write.
TEST_F(StatiArchivio, TheYesAtTheClosesBoxOffersANameInAFolderThatTakesIt) {
    SolaLetturaCartella();
    script.answers = {IDNO};
    Avvia(archivio);
    ASSERT_EQ(w->archivio->GetArchive().ToStd(), archivio);
    Lavora();
    const std::string prima = Posto();
    script.Dimentica();
    script.answers = {IDYES};
    script.files = {apptest::kInvio};
    script.shots = "stati-chiusura-si-cartella in sola lettura";
    Chiudi();
    script.shots.clear();
    EXPECT_EQ(script.offered, Rows{recuperatoUtente});
    ASSERT_EQ(script.messages.size(), 2u) << testing::PrintToString(script.messages);
    EXPECT_EQ(script.messages[1], "Ho salvato l'archivio nel file " + recuperatoUtente + ".");
    EXPECT_TRUE(HaIlLavoro(recuperatoUtente));
    EXPECT_EQ(Posto(), prima);
}

class StatiArchivioChiusura : public StatiArchivio,
                              public ::testing::WithParamInterface<bool> {};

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
    // A folder of the user's own in the temporary one, which every user
    // reads: by $USER, else by the account's name (as found: without $USER
    // every user shared one name, and another's folder kept this one out).
    const char* utente = std::getenv("USER");
    const passwd* conto = getpwuid(geteuid());
    const std::string privata =
        dir.File("tmp") + "/Nimbra-" +
        (utente && *utente ? std::string(utente) : conto ? std::string(conto->pw_name) : "utente");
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
