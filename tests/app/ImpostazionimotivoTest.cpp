// Settings the window cannot write when it closes: the person is told once,
// with why, and a settings file that does not read is left as it was.
#include "tests/app/Finestra.h"

#include <filesystem>
#include <string>

using apptest::Finestra;

namespace {

namespace fs = std::filesystem;

// Before, the writes' answers were dropped: the window closed without a
// word and the next start opened on other folders and archive.
TEST_F(Finestra, SettingsThatCannotBeWrittenOnCloseSayWhy) {
    struct Case {
        const char* what;
        const char* settingsFile; // null: the registry's folder is a file
        const char* reason;
    };
    const Case cases[] = {
        {"the registry cannot be made", nullptr, "la chiave non si apre"},
        {"a settings file that does not read", "[General\nUtente Rossi\n",
         "il file delle impostazioni non si legge e resta com'era"},
    };
    const std::string registry = dir.File("config/nimbra");
    const std::string file = registry + "/registry/HKCU/Software/Quil/Nimbra.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(registry);
        if (c.settingsFile) {
            fs::create_directories(fs::path(file).parent_path());
            testsupport::WriteWholeFile(file, c.settingsFile);
        } else {
            testsupport::WriteWholeFile(registry, "x");
        }
        script.messages.clear();
        TCloseAction action = caHide;
        w->FormClose(w.get(), action);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0], std::string("Non riesco a salvare le impostazioni: ") +
                                          c.reason +
                                          ". Al prossimo avvio non ritroverai l'archivio e le "
                                          "cartelle di questa volta.");
        if (c.settingsFile) {
            EXPECT_EQ(testsupport::ReadWholeFile(file), c.settingsFile);
        }
        w->archivio->SetConnected(true);
    }
    fs::remove_all(registry);
}

} // namespace
