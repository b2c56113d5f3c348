// A setting the frame cannot write answers false and says why.
#include "frame/core/Clsvclapplication.h"

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;

namespace {

std::string Std(const clsString& text) {
    return std::string(text.View());
}

// Before, the failure's reason was dropped: false and nothing more.
TEST(FrameRegWrite, AFailedWriteKeepsItsReason) {
    struct Case {
        const char* what;
        const char* settingsFile; // null: the registry's folder is a file
        const char* reason;
    };
    const Case cases[] = {
        {"the registry cannot be made", nullptr, "la chiave non si apre"},
        {"a settings file that does not read", "[General\nArchivio=a.dat\n",
         "il file delle impostazioni non si legge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
        const std::string file = dir.File("nimbra/registry/HKCU/Software/Quil/Nimbra.ini");
        if (c.settingsFile) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            testsupport::WriteWholeFile(file, c.settingsFile);
        } else {
            testsupport::WriteWholeFile(dir.File("nimbra"), "x");
        }
        clsVCLApplication frame("Nimbra", "NBX", "", false);
        EXPECT_EQ(Std(frame.RegWriteError()), "");
        EXPECT_FALSE(frame.RegWrite("Archivio", "b.dat"));
        EXPECT_NE(Std(frame.RegWriteError()).find(c.reason), std::string::npos)
            << Std(frame.RegWriteError());
        if (c.settingsFile) {
            EXPECT_EQ(testsupport::ReadWholeFile(file), c.settingsFile);
        }
    }
}

} // namespace
