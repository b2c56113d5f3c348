// Two real processes of the program on one archive, as found by hand:
// program A opens the archive; program B opens it and is told that it is
// open in another program and here only to read; A adds a condominium,
// saves and closes; then B's close saved B's copy over the archive, without
// a box, and A's saved work survived only in a numbered backup. Now B keeps
// to reading it: its close offers another name for its own work, and A's
// work stays in the archive.
//
// Each program is this test program started again as a child with one case
// selected, the program's entry (RunNimbra) with the main window made as
// the program makes it. It says on a pipe when it is up and each box it
// shows; it closes its window (its close button) once the test makes its
// file "chiudi".
#include "tests/app/Finestra.h"
#include "tests/app/Programma.h"
#include "tests/support/Archives.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempDir.h"

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kChild = "NIMBRA_DUE_PROGRAMMI_CHILD";
constexpr const char* kPipe = "NIMBRA_DUE_PROGRAMMI_PIPE";
constexpr const char* kNome = "NIMBRA_DUE_PROGRAMMI_NOME";
constexpr const char* kChiudi = "NIMBRA_DUE_PROGRAMMI_CHIUDI";

// A box's text on one line of the pipe.
std::string SuUnaRiga(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '|');
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

// The boxes a program said on its pipe, in order, from what it wrote.
std::vector<std::string> Riquadri(const std::string& said) {
    std::vector<std::string> boxes;
    std::size_t at = 0;
    while ((at = said.find("box: ", at)) != std::string::npos) {
        const std::size_t end = said.find('\n', at);
        boxes.push_back(said.substr(at + 5, end - at - 5));
        at = end;
    }
    return boxes;
}

// One program of the two: its pipe, the file that tells it to close, and
// its process.
class Programma {
public:
    Programma(const testsupport::TempDir& dir, const char* name, const std::string& nome)
        : pipe_(dir.File((std::string("pipe-") + name).c_str())),
          chiudi_(dir.File((std::string("chiudi-") + name).c_str())) {
        const testsupport::EnvScope child(kChild, "1");
        const testsupport::EnvScope said(kPipe, pipe_.Path().c_str());
        const testsupport::EnvScope work(kNome, nome.c_str());
        const testsupport::EnvScope close(kChiudi, chiudi_.c_str());
        pid_ = testsupport::StartSelf("DueProgrammiFiglio.*");
    }
    ~Programma() {
        if (pid_ > 0 && !ended_) testsupport::ExitCodeOf(pid_);
    }

    bool Avviato() {
        said_ += pipe_.ReadUntil("pronto\n");
        return pid_ > 0 && said_.find("pronto\n") != std::string::npos;
    }
    // The close button of its window; its exit code.
    int Chiudi() {
        std::ofstream(chiudi_) << "\n";
        said_ += pipe_.ReadUntil("fine\n");
        ended_ = true;
        return testsupport::ExitCodeOf(pid_);
    }
    std::vector<std::string> Riquadri() const { return ::Riquadri(said_); }

private:
    testsupport::Fifo pipe_;
    std::string chiudi_;
    std::string said_;
    int pid_ = -1;
    bool ended_ = false;
};

// The names of the condominiums the archive file holds.
std::vector<std::string> Condomini(const std::string& file) {
    return apptest::CondominiNelFile(file);
}

bool Tiene(const std::string& file, const std::string& nome) {
    const std::vector<std::string> nomi = Condomini(file);
    return std::find(nomi.begin(), nomi.end(), nome) != nomi.end();
}

} // namespace

// With B's own work and without: A's saved work is never written over, B's
// goes beside the archive, and B's close says so.
class DueProgrammi : public ::testing::TestWithParam<bool> {};

TEST_P(DueProgrammi, TheSecondNeverWritesOverTheFirstOnesSavedWork) {
    const bool lavoroDiB = GetParam();
    testsupport::TempDir dir;
    for (const char* folder : {"config", "data", "casa"})
        fs::create_directories(dir.File(folder));
    // The program's model archive, as a first start puts it; both programs
    // start on it, as the settings name it.
    const std::string archivio = dir.File("casa/Nimbra.dat");
    fs::copy_file(fs::path(NIMBRA_PROGRAM).parent_path() / "Modelli" / "Nimbra.dat", archivio);
    const testsupport::EnvScope config("XDG_CONFIG_HOME", dir.File("config").c_str());
    const testsupport::EnvScope data("XDG_DATA_HOME", dir.File("data").c_str());
    ASSERT_TRUE(RegWriteString("\\Software\\Quil\\Nimbra", "Archive", archivio.c_str()));

    Programma a(dir, "a", "Di A");
    ASSERT_TRUE(a.Avviato());
    Programma b(dir, "b", lavoroDiB ? "Di B" : "");
    ASSERT_TRUE(b.Avviato());
    const std::vector<std::string> detto = b.Riquadri();
    ASSERT_EQ(detto.size(), 1u) << testing::PrintToString(detto);
    EXPECT_EQ(detto[0].rfind("L'archivio " + archivio + " \xE8 aperto anche in un altro programma (",
                             0),
              0u)
        << detto[0];

    // A saves and closes normally.
    EXPECT_EQ(a.Chiudi(), 0);
    EXPECT_EQ(a.Riquadri(), std::vector<std::string>{});
    ASSERT_TRUE(Tiene(archivio, "Di A"));
    const std::string salvatoDaA = testsupport::ReadWholeFile(archivio);

    // B's close: never over A's work.
    EXPECT_EQ(b.Chiudi(), 0);
    EXPECT_EQ(testsupport::ReadWholeFile(archivio), salvatoDaA) << "A's saved work as A left it";
    const std::string recuperato = dir.File("casa/Nimbra (recuperato).dat");
    const std::vector<std::string> chiusura = b.Riquadri();
    if (!lavoroDiB) {
        // Nothing of B's own to keep: nothing written, nothing asked.
        EXPECT_EQ(chiusura.size(), 1u) << testing::PrintToString(chiusura);
        EXPECT_FALSE(fs::exists(recuperato));
        return;
    }
    ASSERT_EQ(chiusura.size(), 3u) << testing::PrintToString(chiusura);
    // A saved since B read it: that is what B's close says.
    EXPECT_EQ(chiusura[1].rfind("Non riesco a salvare l'archivio " + archivio +
                                    ": \xE8 stato cambiato sul disco il ",
                                0),
              0u)
        << chiusura[1];
    EXPECT_TRUE(chiusura[1].ends_with("Il file resta com'era.||Vuoi salvare il lavoro con un "
                                      "altro nome?||No: lo salvo in " +
                                      recuperato + "."))
        << chiusura[1];
    EXPECT_TRUE(Tiene(recuperato, "Di B"));
    EXPECT_FALSE(Tiene(recuperato, "Di A")) << "B's copy is B's own work";
}

INSTANTIATE_TEST_SUITE_P(, DueProgrammi, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BHaLavorato" : "BNonHaLavorato");
                         });

TEST(DueProgrammiFiglio, UnProgrammaSullArchivio) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "runs as a child of DueProgrammi";
    std::ofstream pipe(std::getenv(kPipe));
    const std::string nome = std::getenv(kNome);
    const std::string chiudi = std::getenv(kChiudi);
    // Every box is said on the pipe; a question takes No, as the person who
    // keeps to what they did says.
    const TModalHookScope boxes([&](TModalRequest& r) {
        if (r.Kind != mkMessageBox) return int(IDCANCEL);
        pipe << "box: " << SuUnaRiga(r.Text.Str()) << "\n" << std::flush;
        const int kind = r.Flags & 0xF;
        return kind == 3 || kind == 4 ? int(IDNO) : MessageBoxDefault(r.Flags);
    });
    QTimer attesa;
    EXPECT_EQ(apptest::EseguiNimbra([&](TfrmMainNimbra& window) {
                  if (!nome.empty() &&
                      window.archivio->SqlExecute(
                          ("insert into Condomini(Nome) values('" + nome + "')").c_str()) != 1)
                      pipe << "non scritto\n" << std::flush;
                  pipe << "pronto\n" << std::flush;
                  // The close button, once the test says so.
                  QObject::connect(&attesa, &QTimer::timeout, [&] {
                      if (!fs::exists(chiudi)) return;
                      attesa.stop();
                      window.Close();
                  });
                  attesa.start(20);
              }),
              0);
    pipe << "fine\n" << std::flush;
}
