/*
 * Checks the Windows-style environment and folder calls against Linux variables. Each test sets
 * the variables it depends on through EnvScope, so the results do not hang on the machine's own
 * environment. Texts cross an encoding border on the way: UTF-8 in the environment, Windows-1252
 * in the program.
 */
#include "win/Winenv.h"

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

using testsupport::EnvScope;

TEST(Winenv, FoldersFollowXdgAndEndWithSlash) {
    testsupport::TempDir dir;
    EnvScope config("XDG_CONFIG_HOME", dir.Path().c_str());
    // A relative XDG path does not count, so the data folder falls back to HOME plus .local/share.
    EnvScope data("XDG_DATA_HOME", "relative/is/ignored");
    EnvScope home("HOME", "/home/someone");
    EnvScope tmp("TMPDIR", nullptr);
    EXPECT_EQ(GetConfigFolder(), dir.Path() + "/");
    EXPECT_EQ(GetAppDataFolder(), "/home/someone/.local/share/");
    EXPECT_EQ(GetTempFolder(), "/tmp/");
}

TEST(Winenv, FolderNamesComeBackAsWindows1252) {
    EnvScope config("XDG_CONFIG_HOME", "/tmp/citt\xC3\xA0");
    EXPECT_EQ(GetConfigFolder(), "/tmp/citt\xE0/");
}

// The mapped values come back without the closing slash that the folder functions add.
TEST(Winenv, WindowsFolderVariablesMapToTheirLinuxMeaning) {
    EnvScope appData("APPDATA", nullptr);
    EnvScope data("XDG_DATA_HOME", "/data/home");
    EnvScope temp("TEMP", nullptr);
    EnvScope tmpDir("TMPDIR", "/var/tmp");
    std::string value;
    ASSERT_TRUE(ReadEnvironment("APPDATA", value));
    EXPECT_EQ(value, "/data/home");
    // The mixed case is deliberate: the mapping finds TEMP whatever the case of the name.
    ASSERT_TRUE(ReadEnvironment("Temp", value));
    EXPECT_EQ(value, "/var/tmp");
    // A value set in the environment wins over the mapping.
    EnvScope set("APPDATA", "/elsewhere");
    ASSERT_TRUE(ReadEnvironment("APPDATA", value));
    EXPECT_EQ(value, "/elsewhere");
}

TEST(Winenv, GetEnvironmentVariableFollowsTheWindowsBufferRules) {
    EnvScope var("NIMBRA_TEST_VALUE", "caff\xC3\xA8"); // UTF-8 e grave
    char buffer[16];
    // The count is of converted characters without the NUL: five, although the variable holds six
    // bytes of UTF-8.
    EXPECT_EQ(GetEnvironmentVariable("NIMBRA_TEST_VALUE", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "caff\xE8");
    char tiny[3] = "xy";
    // When the buffer is too small the answer is the size needed, 5 + 1, and the buffer keeps its
    // old content.
    EXPECT_EQ(GetEnvironmentVariable("NIMBRA_TEST_VALUE", tiny, sizeof tiny), 6u); // NUL included
    EXPECT_STREQ(tiny, "xy");
    EXPECT_EQ(GetEnvironmentVariable("NIMBRA_NO_SUCH_VARIABLE", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetEnvironmentVariable("A=B", buffer, sizeof buffer), 0u);
}

TEST(Winenv, SetEnvironmentVariableConvertsAndRemoves) {
    EnvScope var("NIMBRA_TEST_SET", nullptr);
    // Byte 80 is the euro sign in Windows-1252 and becomes three bytes of UTF-8. A null value,
    // below, removes the variable.
    ASSERT_TRUE(SetEnvironmentVariable("NIMBRA_TEST_SET", "\x80 5"));
    EXPECT_STREQ(std::getenv("NIMBRA_TEST_SET"), "\xE2\x82\xAC 5");
    ASSERT_TRUE(SetEnvironmentVariable("NIMBRA_TEST_SET", nullptr));
    EXPECT_EQ(std::getenv("NIMBRA_TEST_SET"), nullptr);
    EXPECT_FALSE(SetEnvironmentVariable("", "x"));
    EXPECT_FALSE(SetEnvironmentVariable("A=B", "x"));
}

TEST(Winenv, VersionStringsAreFixedAtConfigureTime) {
    // The odd spelling is part of the expected answer and must match exactly.
    EXPECT_EQ(FileVersionString("NoSuchEntry"), "__uncknown__");
    EXPECT_EQ(FileVersionString("FileVersion"), FileVersionString("ProductVersion"));
}
