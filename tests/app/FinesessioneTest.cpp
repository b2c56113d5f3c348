// The end of a session (a logout, a shutdown, `kill`, Ctrl+C) closes the
// program as the window's close button does: the archive and the settings
// are saved and the exit status is 0. Before, the signal's own action ended
// the program and every change since the last save was gone, without a word.
//
// The window runs in a process of its own, started afresh: the program's
// entry (RunNimbra) with the main window made as the program makes it. It
// says on a pipe when its work is confirmed; then the test sends the signal.
#include "app/Mainnimbra.h"
#include "tests/app/Finestra.h"
#include "tests/app/Programma.h"
#include "tests/app/Qtmodale.h"
#include "tests/app/Schermo.h"
#include "tests/support/Archives.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/Hangbound.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kChild = "NIMBRA_FINE_SESSIONE_CHILD";
constexpr const char* kPipe = "NIMBRA_FINE_SESSIONE_PIPE";
constexpr const char* kCambia = "NIMBRA_FINE_SESSIONE_CAMBIA";

// The per-user archive a first start makes under the data folder.
std::string ArchivioUtente(const testsupport::TempDir& dir) {
    return dir.File("data") + "/QUIL/Nimbra/Nimbra.dat";
}

std::string Impostazioni(const testsupport::TempDir& dir) {
    return dir.File("config") + "/nimbra/registry/HKCU/Software/Quil/Nimbra.ini";
}

// The names of the condominiums the archive file holds.
std::vector<std::string> Condomini(const std::string& file) {
    TfrmMainNimbra reader(nullptr);
    Applicazione.SetArchive(reader.archivio);
    Applicazione.OpenArchive(file.c_str());
    std::vector<std::string> names;
    if (reader.archivio->GetConnected())
        for (int r = 0; r < reader.tblCondomini->GetRowCount(); ++r)
            names.push_back(reader.tblCondomini->GetTextFieldByName("Nome", r, 0).ToStd());
    reader.archivio->SetConnected(false);
    Applicazione.SetArchive(nullptr);
    return names;
}

// The program's model archive with its header's count of tables lowered:
// the engine reads the first 10 and flags the archive damaged.
std::string Danneggiato(const testsupport::TempDir& dir) {
    const std::string file = dir.File("Condominio.dat");
    const auto modello =
        std::filesystem::path(NIMBRA_PROGRAM).parent_path() / "Modelli" / "Nimbra.dat";
    testsupport::WriteWholeFile(
        file, testsupport::WithTableCount(testsupport::ReadWholeFile(modello.string()), 10));
    return file;
}

// The settings of a start that opens file.
void ApreAllAvvio(const testsupport::TempDir& dir, const std::string& file) {
    const testsupport::EnvScope config("XDG_CONFIG_HOME", dir.File("config").c_str());
    ASSERT_TRUE(RegWriteString("\\Software\\Quil\\Nimbra", "Archive", file.c_str()));
}

std::string Impostazione(const testsupport::TempDir& dir, const char* name) {
    const testsupport::EnvScope config("XDG_CONFIG_HOME", dir.File("config").c_str());
    return RegReadString("\\Software\\Quil\\Nimbra", name, "").ToStd();
}

// The built program started in the test's folders on a screen of its own;
// its process id, 0 when it did not start.
pid_t AvviaProgramma(const testsupport::TempDir& dir) {
    const std::string program = NIMBRA_PROGRAM;
    const std::vector<std::string> settings = {
        "XDG_CONFIG_HOME=" + dir.File("config"), "XDG_DATA_HOME=" + dir.File("data"),
        "QT_QPA_PLATFORM=" + apptest::Schermo(dir, 1366, 768)};
    std::vector<std::string> texts;
    for (char** entry = environ; *entry; ++entry) {
        const std::string e = *entry;
        if (e.rfind("XDG_CONFIG_HOME=", 0) && e.rfind("XDG_DATA_HOME=", 0) &&
            e.rfind("QT_QPA_PLATFORM=", 0))
            texts.push_back(e);
    }
    texts.insert(texts.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& t : texts)
        envp.push_back(t.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return 0;
    return pid;
}

// Waits for an event of the watch on the file of that name; false after the
// hang bound.
bool Attendi(int watch, const std::string& name) {
    for (;;) {
        pollfd waiting{watch, POLLIN, 0};
        if (poll(&waiting, 1, testsupport::kHangBoundMs) <= 0) return false;
        alignas(inotify_event) char events[4096];
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && std::string(e->name) == name) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

// How a start of the built program ended: whether the watch saw its event on
// the file before the hang bound, and the program's exit code.
struct Fine {
    bool visto = false;
    int uscita = -1;
};

// Starts the built program with the homes of dir, waits for one of the
// events of mask on the file name in folder (the program is past its start
// then) and ends the program with one SIGTERM, as the desktop does.
Fine AvviaEChiudi(const testsupport::TempDir& dir, const std::string& folder, std::uint32_t mask,
                  const std::string& name) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return {};
    if (inotify_add_watch(watch, folder.c_str(), mask) < 0) {
        close(watch);
        return {};
    }
    const pid_t pid = AvviaProgramma(dir);
    if (pid <= 0) {
        close(watch);
        return {};
    }
    const bool visto = Attendi(watch, name);
    close(watch);
    kill(pid, SIGTERM);
    return {visto, testsupport::ExitCodeOf(pid)};
}

// What a child started afresh under dir finds: the homes there (their
// folders made beforehand) and the pipe it says on that it is ready.
struct Figlio {
    explicit Figlio(const testsupport::TempDir& dir)
        : config("XDG_CONFIG_HOME", dir.File("config").c_str()),
          data("XDG_DATA_HOME", dir.File("data").c_str()), pipe(dir.File("pronto")),
          child(kChild, "1"), said(kPipe, pipe.Path().c_str()) {}

    const testsupport::EnvScope config;
    const testsupport::EnvScope data;
    testsupport::Fifo pipe;
    const testsupport::EnvScope child;
    const testsupport::EnvScope said;
};

} // namespace

// Each signal a case of its own, so that no batch of the suite waits for
// three starts of the program in a row.
class FineSessioneSegnale : public ::testing::TestWithParam<int> {};

TEST_P(FineSessioneSegnale, ASignalSavesTheConfirmedWorkAndTheProgramEndsWithZero) {
    const int signal = GetParam();
    testsupport::TempDir dir;
    for (const char* folder : {"config", "data"})
        std::filesystem::create_directories(dir.File(folder));
    Figlio figlio(dir);
    testsupport::Fifo& pipe = figlio.pipe;
    ASSERT_TRUE(pipe.IsOpen());
    const pid_t pid = testsupport::StartSelf("FineSessioneFiglio.ConfirmedWork*");
    ASSERT_GT(pid, 0);
    const bool ready = pipe.ReadUntil("pronto\n").find("pronto\n") != std::string::npos;
    if (ready) kill(pid, signal);
    EXPECT_TRUE(ready) << signal;
    EXPECT_EQ(testsupport::ExitCodeOf(pid), 0) << signal;
    EXPECT_EQ(Condomini(ArchivioUtente(dir)), std::vector<std::string>{"Confermato"}) << signal;
    EXPECT_TRUE(std::filesystem::exists(Impostazioni(dir))) << signal;
}

INSTANTIATE_TEST_SUITE_P(Segnali, FineSessioneSegnale, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The built program, as the desktop ends it: the handlers are in place
// before the first start makes its archive, so the signal that follows
// closes it as its close button does.
TEST(FineSessione, TheBuiltProgramEndsWithZeroOnSigtermAndWritesItsSettings) {
    testsupport::TempDir dir;
    const std::string folder = dir.File("data") + "/QUIL/Nimbra";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(dir.File("config"));
    // The first start's archive is written: the program is past its start.
    const Fine fine = AvviaEChiudi(dir, folder, IN_CLOSE_WRITE | IN_MOVED_TO, "Nimbra.dat");
    EXPECT_TRUE(fine.visto);
    EXPECT_EQ(fine.uscita, 0);
    EXPECT_TRUE(std::filesystem::exists(Impostazioni(dir)));
}

// As found: with an archive that loaded only in part open and a change
// confirmed, SIGTERM opened "Vuoi salvare con un altro nome ... ?" and
// waited; a second one answered it Yes and a save dialog opened; only a
// third ended the program. The same question came with nothing changed.
// Now one signal ends it: the changes go to "<nome> (recuperato).dat" beside
// the damaged file, which stays as it is, without a question; with none,
// nothing is saved and nothing asked. The next start says where they went.
// With a change confirmed and without one, each a case of its own.
class FineSessioneDanneggiato : public ::testing::TestWithParam<bool> {};

TEST_P(FineSessioneDanneggiato, OneSignalEndsItOverADamagedArchiveAndItsChangesGoBesideIt) {
    const bool cambiato = GetParam();
    SCOPED_TRACE(cambiato ? "a change confirmed" : "no change");
    testsupport::TempDir dir;
    for (const char* folder : {"config", "data"})
        std::filesystem::create_directories(dir.File(folder));
    const std::string danneggiato = Danneggiato(dir);
    const std::string byte = testsupport::ReadWholeFile(danneggiato);
    const std::string recuperato = dir.File("Condominio (recuperato).dat");
    ApreAllAvvio(dir, danneggiato);
    Figlio figlio(dir);
    testsupport::Fifo& pipe = figlio.pipe;
    ASSERT_TRUE(pipe.IsOpen());
    const testsupport::EnvScope change(kCambia, cambiato ? "1" : "0");
    const pid_t pid = testsupport::StartSelf("FineSessioneFiglio.ADamagedArchive*");
    ASSERT_GT(pid, 0);
    const bool ready = pipe.ReadUntil("pronto\n").find("pronto\n") != std::string::npos;
    if (ready) kill(pid, SIGTERM);
    EXPECT_TRUE(ready);
    // A box the close shows is said on the pipe, and nobody answers it.
    const std::string after = pipe.ReadUntil("\n");
    EXPECT_EQ(after, "fine\n");
    if (after != "fine\n") kill(pid, SIGKILL);
    EXPECT_EQ(testsupport::ExitCodeOf(pid), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(danneggiato), byte) << "never written over";
    EXPECT_EQ(std::filesystem::exists(recuperato), cambiato);
    if (!cambiato) {
        EXPECT_EQ(Impostazione(dir, "Archive"), danneggiato);
        return;
    }
    EXPECT_EQ(Condomini(recuperato), std::vector<std::string>{"Confermato"});
    EXPECT_EQ(Impostazione(dir, "Archive"), recuperato);

    // The next start opens it and says where the changes went, once.
    for (const bool prima : {true, false}) {
        apptest::Copione script;
        TfrmMainNimbra window(nullptr);
        window.SplashMilliseconds = 0;
        window.Show();
        window.FormActivate(&window);
        EXPECT_EQ(window.archivio->GetArchive().ToStd(), recuperato);
        const std::string detto =
            "Alla chiusura precedente l'archivio " + danneggiato +
            " era danneggiato: quello che se ne era letto, con le modifiche di allora, \xE8 "
            "stato salvato in " +
            recuperato + ", che ora \xE8 aperto. " + danneggiato + " \xE8 rimasto com'era.";
        EXPECT_EQ(script.Showed(detto), prima) << testing::PrintToString(script.messages);
        TCloseAction action = caHide;
        window.FormClose(&window, action);
        window.Hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Modifiche, FineSessioneDanneggiato, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UnaModifica" : "NessunaModifica");
                         });

// The built program over a damaged archive, as the desktop ends it: one
// SIGTERM, whatever box is open, and the program ends with 0, the damaged
// file as it was and nothing saved beside it, as nothing changed.
TEST(FineSessione, TheBuiltProgramOverADamagedArchiveEndsOnOneSigterm) {
    testsupport::TempDir dir;
    for (const char* folder : {"config", "data"})
        std::filesystem::create_directories(dir.File(folder));
    const std::string danneggiato = Danneggiato(dir);
    const std::string byte = testsupport::ReadWholeFile(danneggiato);
    ApreAllAvvio(dir, danneggiato);
    // The archive was read: the program is past its handlers' start, and
    // says that the file is damaged.
    const Fine fine = AvviaEChiudi(dir, dir.Path(), IN_CLOSE_NOWRITE, "Condominio.dat");
    EXPECT_TRUE(fine.visto);
    EXPECT_EQ(fine.uscita, 0);
    EXPECT_EQ(testsupport::ReadWholeFile(danneggiato), byte);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Condominio (recuperato).dat")));
}

TEST(FineSessioneFiglio, ConfirmedWorkWaitsForTheSignal) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "runs as the child of FineSessioneSegnale.ASignal...";
    const std::string pipe = std::getenv(kPipe);
    // Nobody watches: a box would be a fault of the test's own.
    apptest::Copione script;
    bool modified = false;
    // Once the window is up: work confirmed, not saved.
    EXPECT_EQ(apptest::EseguiNimbra([&](TfrmMainNimbra& window) {
                  EXPECT_EQ(window.archivio->SqlExecute("insert into Condomini(idCondominio,Nome) "
                                                        "values(7,'Confermato')"),
                            1);
                  modified = window.archivio->GetModified();
                  // What the first start said (no package library beside the
                  // tests) is not the close's.
                  script.Dimentica();
                  std::ofstream(pipe) << "pronto\n";
              }),
              0);
    EXPECT_TRUE(modified);
    EXPECT_EQ(script.messages, std::vector<std::string>{});
}

TEST(FineSessioneFiglio, ADamagedArchiveWaitsForTheSignal) {
    if (!std::getenv(kChild))
        GTEST_SKIP() << "runs as the child of FineSessioneDanneggiato.OneSignal...";
    std::ofstream pipe(std::getenv(kPipe));
    const bool cambia = std::string(std::getenv(kCambia)) == "1";
    // The start's word on the damaged file is read and taken, as a person
    // does; once the work is confirmed, every box is the real one, and is
    // said on the pipe.
    bool pronto = false;
    const TModalHook qt = apptest::QtModalHook();
    const TModalHookScope boxes([&](TModalRequest& r) {
        if (!pronto) return r.Kind == mkMessageBox ? MessageBoxDefault(r.Flags) : int(IDCANCEL);
        pipe << "domanda: " << r.Text.Str() << "\n" << std::flush;
        return qt(r);
    });
    EXPECT_EQ(apptest::EseguiNimbra([&](TfrmMainNimbra& window) {
                  if (cambia && window.archivio->SqlExecute("insert into Condomini(idCondominio,"
                                                            "Nome) values(7,'Confermato')") != 1)
                      pipe << "non scritto\n" << std::flush;
                  pronto = true;
                  pipe << "pronto\n" << std::flush;
              }),
              0);
    pipe << "fine\n" << std::flush;
}
