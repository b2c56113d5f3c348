// Settings the window cannot write when it closes: the person is told once,
// with why, and a settings file that does not read is left as it was.
#include "tests/app/Finestra.h"
#include "tests/support/Brokensettings.h"

#include <filesystem>
#include <string>

using apptest::Finestra;

namespace {

namespace fs = std::filesystem;

// Before, the writes' answers were dropped: the window closed without a
// word and the next start opened on other folders and archive.
TEST_F(Finestra, SettingsThatCannotBeWrittenOnCloseSayWhy) {
    const std::string config = dir.File("config");
    for (const testsupport::BrokenSettings& c : testsupport::kBrokenSettings) {
        SCOPED_TRACE(c.what);
        testsupport::BreakSettings(config, c);
        script.messages.clear();
        TCloseAction action = caHide;
        w->FormClose(w.get(), action);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0], std::string("Non riesco a salvare le impostazioni: ") +
                                          c.reason +
                                          ". Al prossimo avvio non ritroverai l'archivio e le "
                                          "cartelle di questa volta.");
        if (c.settingsFile) {
            EXPECT_EQ(testsupport::ReadWholeFile(testsupport::SettingsFileUnder(config)),
                      c.settingsFile);
        }
        w->archivio->SetConnected(true);
    }
    fs::remove_all(config + "/nimbra");
}

} // namespace
