// The settings file at the program's start: the lines it cannot use are
// said once, in Italian, each with the value used instead.
#include "QuilBase/Basesettings.h"
#include "platform/vcl/core/Settings.h"
#include "tests/app/Finestra.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Before, the program started over pdfResolution=abc, connectTimeoutMs=-5,
// loginTimeoutMs=10s, a share above the places there are and a group no
// setting has without a word, each with its default (or no share at all).
// Now its start says, in one box, which lines it could not use and what it
// uses instead.
TEST(ImpostazioniAllAvvio, TheLinesTheProgramCannotUseAreSaidOnceWithWhatItUses) {
    testsupport::TempDir dir;
    for (const char* folder : {"config/nimbra", "data", "tmp"})
        std::filesystem::create_directories(dir.File(folder));
    const testsupport::EnvScope config("XDG_CONFIG_HOME", dir.File("config").c_str());
    const testsupport::EnvScope data("XDG_DATA_HOME", dir.File("data").c_str());
    const testsupport::EnvScope tmp("TMPDIR", dir.File("tmp").c_str());
    const std::string file = dir.File("config/nimbra/settings.ini");
    testsupport::WriteWholeFile(file, "[print]\n"
                                      "pdfResolution=abc\n"
                                      "[web]\n"
                                      "connectTimeoutMs=-5\n"
                                      "[remote]\n"
                                      "loginTimeoutMs=10s\n"
                                      "userShare=300\n"
                                      "[stampa]\n"
                                      "zoom=2\n");
    LoadSettings();
    std::vector<std::string> messages;
    {
        apptest::Copione script;
        script.shots = "impostazioni-non-usate";
        TfrmMainNimbra window(nullptr);
        window.SplashMilliseconds = 0;
        window.Show();
        window.FormActivate(&window);
        EXPECT_EQ(quilbase::GetPrintSettings().pdfResolution, 600);
        EXPECT_EQ(quilbase::GetRemoteSettings().userShare, 32);
        TCloseAction action = caHide;
        window.FormClose(&window, action);
        window.Hide();
        messages = script.messages;
    }
    // The next windows start over no file.
    std::filesystem::remove(file);
    LoadSettings();

    const std::string tutto = "Nel file delle impostazioni " + file +
                              " ci sono righe che non posso usare: Nimbra parte con i valori "
                              "indicati.\n"
                              "\n[web] connectTimeoutMs=-5: non \xE8 un numero intero da 1 a "
                              "2.147.483.647; uso 15000."
                              "\n[remote] loginTimeoutMs=10s: non \xE8 un numero intero da 1 a "
                              "2.147.483.647; uso 10000."
                              "\n[print] pdfResolution=abc: non \xE8 un numero intero da 1 a "
                              "2.147.483.647; uso 600."
                              "\n[remote] userShare=300: non \xE8 un numero intero da 0 a 256 "
                              "(connectionCap); uso 32."
                              "\n[stampa]: non \xE8 un gruppo di impostazioni, le sue righe non "
                              "sono lette.";
    int said = 0;
    for (const std::string& m : messages)
        if (m.find("Nel file delle impostazioni") != std::string::npos) ++said;
    EXPECT_EQ(said, 1) << testing::PrintToString(messages);
    EXPECT_NE(std::find(messages.begin(), messages.end(), tutto), messages.end())
        << testing::PrintToString(messages);
}

} // namespace
