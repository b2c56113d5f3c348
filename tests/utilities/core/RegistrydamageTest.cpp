// A settings file that cannot be read gives the defaults and is left as it
// is: the writes of the program's close must not replace what the user had.
#include "utilities/core/Utilitiescomuni.h"
#include "tests/support/Brokensettings.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using testsupport::TempDir;

namespace {

constexpr const char* kKey = "Software\\Quil\\Nimbra";

std::string Std(const clsString& text) {
    return std::string(text.View());
}

// Before, the first write rewrote the file from what could be read of it: the
// lines that did not read were gone for good.
TEST(RegistryDamage, AFileThatDoesNotReadIsNeverRewritten) {
    struct Case {
        const char* what;
        const char* bytes;
    };
    const Case cases[] = {
        {"a section cut short", "[General\nArchivio=/dati/a.dat\n"},
        {"a line without a value", "[General]\nArchivio=/dati/a.dat\nUtente Rossi\n"},
        // Found by fuzzing: lines the file's reader took for comments, or
        // for the rest of one, that QSettings does not, and drops.
        {"a comment whose backslash continues nothing",
         "; scritto a mano\\\nUtente Rossi\n[General]\nArchivio=/dati/a.dat\n"},
        {"a line of #", "# scritto a mano\n[General]\nArchivio=/dati/a.dat\n"},
        {"a section whose name holds a comment", "[Gene;ral]\nArchivio=/dati/a.dat\n"},
        {"a value continued into a comment",
         "[General]\nArchivio=/dati/a.dat \\\n; nota\\\nUtente Rossi\n"},
        {"a line whose only = is quoted", "[General]\nArchivio=/dati/a.dat\nNome\"a=b\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
        const std::string file = testsupport::SettingsFileUnder(dir.Path());
        testsupport::WriteSettingsFile(dir.Path(), c.bytes);

        EXPECT_EQ(Std(RegReadString(kKey, "Altro", "predefinito")), "predefinito");
        RegWriteString(kKey, "Archivio", "/dati/b.dat");
        RegWriteString(kKey, "dlgOpen:FileName", "/dati/c.txt");
        EXPECT_EQ(testsupport::ReadWholeFile(file), c.bytes);
    }
}

// A sound file still takes the writes.
TEST(RegistryDamage, ASoundFileIsWritten) {
    TempDir dir;
    testsupport::EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
    const std::string file = testsupport::SettingsFileUnder(dir.Path());
    testsupport::WriteSettingsFile(dir.Path(), "[General]\nArchivio=/dati/a.dat\n");
    EXPECT_EQ(Std(RegReadString(kKey, "Archivio", "")), "/dati/a.dat");
    RegWriteString(kKey, "Archivio", "/dati/b.dat");
    EXPECT_EQ(Std(RegReadString(kKey, "Archivio", "")), "/dati/b.dat");
}

} // namespace
