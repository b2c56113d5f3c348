// The built program, run as a person would run it the first time: fresh
// settings and data folders, the offscreen platform, "-screenshot="; and
// the frame its start runs in.
#include "app/Clsnimbra.h"
#include "app/Mainnimbra.h"
#include "app/Nimbraentry.h"
#include "components/controls/Zorvandataset.h"
#include "remote/Zorvanclient.h"
#include "tests/app/Schermo.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Runs the program with the folders under dir, on a screen that holds its
// main window; its exit status.
int RunProgram(const testsupport::TempDir& dir, const std::string& shot,
               const std::string& program = NIMBRA_PROGRAM) {
    std::string command = "env XDG_CONFIG_HOME='" + dir.File("config") + "' XDG_DATA_HOME='" +
                          dir.File("data") + "' QT_QPA_PLATFORM='" +
                          apptest::Schermo(dir, 1366, 768) + "' '" + program +
                          "' '-screenshot=" + shot + "' > '" + dir.File("output.txt") + "' 2>&1";
    return std::system(command.c_str());
}

} // namespace

TEST(Program, AFirstStartCopiesTheModelFileBesideTheProgramAndUpgradesIt) {
    // The model file: an archive of the release a new one carries, with one
    // condominium, in "Modelli" beside the program. The program runs from a
    // folder of the test's own, so the build's model file stays as it is
    // for the other tests.
    testsupport::TempDir dir;
    const std::filesystem::path folder = dir.File("program");
    std::filesystem::create_directories(folder / "Modelli");
    const std::filesystem::path program = folder / "nimbra";
    std::error_code linked;
    std::filesystem::create_hard_link(NIMBRA_PROGRAM, program, linked);
    if (linked) std::filesystem::copy_file(NIMBRA_PROGRAM, program);
    const std::string model = (folder / "Modelli" / "Nimbra.dat").string();
    {
        TfrmMainNimbra maker(nullptr);
        Applicazione.SetArchive(maker.archivio);
        EXPECT_TRUE(Applicazione.NewArchive(model.c_str()));
        Applicazione.OpenArchive(model.c_str());
        ASSERT_TRUE(maker.archivio->GetConnected());
        ASSERT_EQ(maker.archivio->SqlExecute("insert into Condomini(Nome) values('Modello')"), 1);
        maker.ChiudiArchivio();
        Applicazione.SetArchive(nullptr);
    }
    int status = RunProgram(dir, dir.File("shot.png"), program.string());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << testsupport::ReadWholeFile(dir.File("output.txt"));

    const std::string copy = dir.File("data") + "/QUIL/Nimbra/Nimbra.dat";
    TfrmMainNimbra reader(nullptr);
    Applicazione.SetArchive(reader.archivio);
    Applicazione.OpenArchive(copy.c_str());
    ASSERT_TRUE(reader.archivio->GetConnected()) << copy;
    EXPECT_EQ(reader.archivio->GetUserRelease(), clsNimbra::kCurrentRelease);
    ASSERT_EQ(reader.tblCondomini->GetRowCount(), 1);
    EXPECT_EQ(reader.tblCondomini->GetTextFieldByName("Nome", 0, 0).ToStd(), "Modello");
    reader.ChiudiArchivio();
    Applicazione.SetArchive(nullptr);
}

TEST(Program, AFirstStartWritesItsScreenshotAndEndsWithZero) {
    testsupport::TempDir dir;
    std::string shot = testsupport::ShotPath("nimbra-first-start.png");
    std::filesystem::remove(shot);
    int status = RunProgram(dir, shot);
    ASSERT_TRUE(WIFEXITED(status)) << testsupport::ReadWholeFile(dir.File("output.txt"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << testsupport::ReadWholeFile(dir.File("output.txt"));
    QImage picture(QString::fromStdString(shot));
    ASSERT_FALSE(picture.isNull()) << shot;
    EXPECT_EQ(picture.width(), 1118);
    EXPECT_EQ(picture.height(), 727);
    // The archive was made and saved, and the settings written at close.
    EXPECT_TRUE(std::filesystem::exists(dir.File("data") + "/QUIL/Nimbra/Nimbra.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("config") +
                                        "/nimbra/registry/HKCU/Software/Quil/Nimbra.ini"));
}

// The program loads its web requests' library from its own folder: the
// build of the program puts it there.
TEST(Program, ThePackageLibrarySitsBesideTheProgram) {
    const std::filesystem::path library =
        std::filesystem::path(NIMBRA_PROGRAM).parent_path() / "libquilcall.so";
    EXPECT_TRUE(std::filesystem::is_regular_file(library)) << library;
}

TEST(Program, AnExceptionThatEscapesTheStartIsShownAndTheExitCodeStaysZero) {
    struct Case {
        const char* what;
        std::function<void()> start;
        std::vector<std::string> shown;
    } cases[] = {
        {"a start that ends well", [] {}, {}},
        {"the program's exception",
         [] { throw Exception("Archivio illeggibile"); },
         {"Archivio illeggibile"}},
        {"any other exception, with no message", [] { throw std::runtime_error("x"); }, {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown;
        TModalHookScope answer{[&](TModalRequest& r) {
            EXPECT_EQ(r.Kind, mkMessageBox) << c.what;
            EXPECT_EQ(r.Flags & MB_ICONMASK, MB_ICONSTOP) << c.what;
            shown.push_back(r.Text.Str());
            return IDOK;
        }};
        EXPECT_EQ(RunNimbra(c.start), 0) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(Application->Title(), "Nimbra") << c.what;
    }
}
