// The file and registry writes that raise nothing still say why they wrote
// nothing, for whoever tells the user.
#include "utilities/core/Utilitiescomuni.h"

#include "tests/support/Brokensettings.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using testsupport::TempDir;

namespace {

std::string Std(const clsString& text) {
    return std::string(text.View());
}

// Before, a file that could not be created answered false and nothing more.
TEST(WriteReason, AFileThatCannotBeCreatedSaysWhy) {
    TempDir dir;
    const std::string src = dir.File("sorgente.txt");
    testsupport::WriteWholeFile(src, "dati");
    const std::string missing = dir.File("manca/copia.txt");
    clsString why = "prima";
    EXPECT_FALSE(WriteFileData(missing.c_str(), "dati", 4, false, &why));
    EXPECT_NE(Std(why).find("copia.txt"), std::string::npos) << Std(why);
    why = "prima";
    EXPECT_FALSE(CopyFileVerify(src.c_str(), missing.c_str(), {}, &why));
    EXPECT_NE(Std(why).find("copia.txt"), std::string::npos) << Std(why);
    // A write that succeeds leaves no reason.
    EXPECT_TRUE(WriteFileData(missing.c_str(), "dati", 4, true, &why));
    EXPECT_EQ(Std(why), "");
}

// Before, the registry write swallowed what its settings file raised.
TEST(WriteReason, ARegistryWriteWhoseFileDoesNotReadSaysWhy) {
    TempDir dir;
    testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
    const std::string file = testsupport::SettingsFileUnder(dir.Path());
    testsupport::WriteSettingsFile(dir.Path(), "[General\nArchivio=/dati/a.dat\n");
    clsString why;
    EXPECT_FALSE(
        RegWriteString("Software\\Quil\\Nimbra", "Archivio", "b.dat", HKEY_CURRENT_USER, &why));
    EXPECT_NE(Std(why).find("il file delle impostazioni non si legge"), std::string::npos) << Std(why);
    EXPECT_EQ(testsupport::ReadWholeFile(file), "[General\nArchivio=/dati/a.dat\n");
}

} // namespace
