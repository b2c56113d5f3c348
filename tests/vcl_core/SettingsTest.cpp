/*
 * Checks how the settings file turns into typed values and how those reach the base library. Each
 * test writes an ini file into a temporary folder that XDG_CONFIG_HOME points to, calls
 * LoadSettings, then compares the returned object with literals or with DefaultSettings. Some
 * tests also ask the quilbase getters, which shows that one load fills both sides. Those getters
 * answer for the whole process, so the fixture puts the defaults back after each test.
 */
#include "platform/vcl/Settings.h"

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using quilbase::clsString;
using testsupport::EnvScope;
using testsupport::TempDir;

// Each test reads its own settings folder and leaves the base library at its
// defaults for the next.
class SettingsTest : public ::testing::Test {
protected:
    // GoogleTest runs this even when an ASSERT has ended the test body early, so values from a
    // failed test do not reach the next one through the base library.
    void TearDown() override { ApplySettings(DefaultSettings()); }

    // May be called more than once in a test: create_directories accepts a folder that is already
    // there, and the next LoadSettings sees the new text.
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(dir_.File("nimbra"));
        testsupport::WriteWholeFile(dir_.File("nimbra/settings.ini"), text);
    }

    // Must stay declared before config_, which is built from its path. Members are initialised in
    // declaration order and destroyed in reverse, so the variable's scope also ends before the
    // folder's.
    TempDir dir_;
    EnvScope config_{"XDG_CONFIG_HOME", dir_.Path().c_str()};
};

// Nothing is written to the folder here, so each value read below is a built-in one.
TEST_F(SettingsTest, WithoutAFileTheCompiledInValuesHold) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const NimbraSettings& s = LoadSettings();
    EXPECT_EQ(s.web.host, "");
    EXPECT_EQ(s.web.site, "");
    EXPECT_EQ(s.web.startupRequestPath, "");
    EXPECT_EQ(s.web.connectTimeoutMs, 15000);
    EXPECT_EQ(s.web.stallTimeoutMs, 60000);
    EXPECT_EQ(s.package.libraryFileName, "libquilcall.so");
    EXPECT_EQ(s.speech.program, "espeak-ng");
    // The package numbers are compared with the base library's own defaults instead of literals,
    // so a changed default needs no edit here.
    const quilbase::PackageSettings d = quilbase::DefaultPackageSettings();
    EXPECT_EQ(s.package.requestKeyLow, d.requestKeyLow);
    EXPECT_EQ(s.package.requestKeyHigh, d.requestKeyHigh);
    EXPECT_EQ(s.package.chunkKeyConstant, d.chunkKeyConstant);
    EXPECT_EQ(s.package.positionCheckXor, d.positionCheckXor);
    EXPECT_EQ(s.package.unscrambleMask, d.unscrambleMask);
    EXPECT_GT(s.package.diagnosticLibraryFileName.Length(), 0);
    EXPECT_GT(s.package.diagnosticDumpFile.Length(), 0);
    // Compares addresses, not contents: Settings() must hand out the very object that LoadSettings
    // returned.
    EXPECT_EQ(&Settings(), &s);
}

// The application check stands at both ends: loading must neither need a QCoreApplication nor
// leave one behind.
TEST_F(SettingsTest, AFileIsReadWithoutAQtApplicationAndFillsTheBaseLibrary) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // Every key differs from its default, so a key that was not read shows up. Numbers appear both
    // in decimal and with a 0x prefix, because the reader has to take both.
    WriteSettings("[web]\n"
                  "host=https://maker.example\n"
                  "site=https://site.example\n"
                  "startupRequestPath=/start.php\n"
                  "connectTimeoutMs=2500\n"
                  "stallTimeoutMs=0x1F4\n"
                  "[package]\n"
                  "library=libother.so\n"
                  "diagnosticLibrary=libdiag.so\n"
                  "diagnosticDumpFile=/tmp/dump.xml\n"
                  "requestKey=0x0123456789ABCDEF\n"
                  "chunkKeyConstant=305419896\n"
                  "positionCheckXor=0xFFFFFFFF\n"
                  "unscrambleMask=0x81\n"
                  "[speech]\n"
                  "program=/usr/local/bin/say\n");
    const NimbraSettings& s = LoadSettings();
    EXPECT_EQ(s.web.host, "https://maker.example");
    EXPECT_EQ(s.web.site, "https://site.example");
    EXPECT_EQ(s.web.startupRequestPath, "/start.php");
    EXPECT_EQ(s.web.connectTimeoutMs, 2500);
    // 0x1F4 is 256 + 240 + 4 = 500.
    EXPECT_EQ(s.web.stallTimeoutMs, 500);
    EXPECT_EQ(s.package.libraryFileName, "libother.so");
    EXPECT_EQ(s.package.diagnosticLibraryFileName, "libdiag.so");
    EXPECT_EQ(s.package.diagnosticDumpFile, "/tmp/dump.xml");
    // The one 64-bit requestKey is split in two: its upper eight hex digits go to requestKeyHigh,
    // its lower eight to requestKeyLow.
    EXPECT_EQ(s.package.requestKeyHigh, 0x01234567u);
    EXPECT_EQ(s.package.requestKeyLow, 0x89ABCDEFu);
    // Written in decimal in the file: 305419896 is 0x12345678.
    EXPECT_EQ(s.package.chunkKeyConstant, 0x12345678u);
    EXPECT_EQ(s.package.positionCheckXor, 0xFFFFFFFFu);
    EXPECT_EQ(s.package.unscrambleMask, 0x81u);
    EXPECT_EQ(s.speech.program, "/usr/local/bin/say");

    // The base library's getters answer the file's values.
    EXPECT_EQ(quilbase::GetWebSettings().host, "https://maker.example");
    EXPECT_EQ(quilbase::GetPackageSettings().libraryFileName, "libother.so");
    EXPECT_EQ(quilbase::GetPackageSettings().unscrambleMask, 0x81u);
    EXPECT_EQ(quilbase::GetSpeechSettings().program, "/usr/local/bin/say");
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// A bad value costs only that value: the rest of the file is still read.
TEST_F(SettingsTest, BadValuesKeepTheirDefaults) {
    // Each bad line breaks a different rule: a negative time-out, a word for a number, an empty
    // library name, a number too wide for its field, and digits followed by letters. The good
    // program line comes last, to show that reading went on past them.
    WriteSettings("[web]\n"
                  "host=\n"
                  "connectTimeoutMs=-5\n"
                  "stallTimeoutMs=soon\n"
                  "[package]\n"
                  "library=\n"
                  "chunkKeyConstant=0x100000000\n" // one past 32 bits
                  "unscrambleMask=256\n"
                  "positionCheckXor=12abc\n"
                  "[speech]\n"
                  "program=espeak\n");
    const NimbraSettings& s = LoadSettings();
    const NimbraSettings d = DefaultSettings();
    EXPECT_EQ(s.web.host, ""); // empty on purpose is allowed
    EXPECT_EQ(s.web.connectTimeoutMs, d.web.connectTimeoutMs);
    EXPECT_EQ(s.web.stallTimeoutMs, d.web.stallTimeoutMs);
    EXPECT_EQ(s.package.libraryFileName, d.package.libraryFileName);
    EXPECT_EQ(s.package.chunkKeyConstant, d.package.chunkKeyConstant);
    // 256 is one more than a byte can hold, so the mask is refused, not cut down to 0.
    EXPECT_EQ(s.package.unscrambleMask, d.package.unscrambleMask);
    // 12abc is refused as a whole; its leading 12 is not taken.
    EXPECT_EQ(s.package.positionCheckXor, d.package.positionCheckXor);
    EXPECT_EQ(s.speech.program, "espeak");
}

// The remote group: its caps and time-out need a positive number; the login
// texts are off (empty) until set, and they reach the base library.
TEST_F(SettingsTest, RemoteValuesAndTheirDefaults) {
    const NimbraSettings d = DefaultSettings();
    EXPECT_EQ(d.remote.frameCap, 64u * 1024 * 1024);
    EXPECT_EQ(d.remote.receiveTimeoutMs, 30000);
    EXPECT_EQ(d.remote.acceptedUser, "");
    EXPECT_EQ(d.remote.passwordDigest, "");
    WriteSettings("[remote]\n"
                  "frameCap=0\n"
                  "receiveTimeoutMs=2000\n"
                  "acceptedUser=gestore\n"
                  "passwordSalt=s1\n"
                  "passwordDigest=ABCDEF\n");
    const NimbraSettings& s = LoadSettings();
    // Zero is not a positive number, so the cap stays at 64 MiB while the other keys of the same
    // group are taken.
    EXPECT_EQ(s.remote.frameCap, d.remote.frameCap);
    EXPECT_EQ(s.remote.receiveTimeoutMs, 2000);
    EXPECT_EQ(quilbase::GetRemoteSettings().receiveTimeoutMs, 2000);
    EXPECT_EQ(quilbase::GetRemoteSettings().acceptedUser, "gestore");
    EXPECT_EQ(quilbase::GetRemoteSettings().passwordSalt, "s1");
    EXPECT_EQ(quilbase::GetRemoteSettings().passwordDigest, "ABCDEF");
    // The checks through s come before this second load, because s is a reference to the settings
    // that a load fills. The new cap, 0x100000, is 1 MiB.
    WriteSettings("[remote]\nframeCap=0x100000\n");
    EXPECT_EQ(LoadSettings().remote.frameCap, 0x100000u);
}

// The PDF resolution: 600 unless a positive number is set; it reaches the
// base library, where the PDF component reads it.
TEST_F(SettingsTest, PdfResolutionAndItsDefault) {
    EXPECT_EQ(DefaultSettings().print.pdfResolution, 600);
    WriteSettings("[print]\npdfResolution=0\n");
    // Zero is refused and leaves 600; the 300 below shows that the key itself is read.
    EXPECT_EQ(LoadSettings().print.pdfResolution, 600);
    WriteSettings("[print]\npdfResolution=300\n");
    EXPECT_EQ(LoadSettings().print.pdfResolution, 300);
    EXPECT_EQ(quilbase::GetPrintSettings().pdfResolution, 300);
    WriteSettings("");
    LoadSettings();
}

// The file holds UTF-8, the program's texts hold one byte per character: the two bytes C3 A8 (e
// grave) come back as the single byte E8.
TEST_F(SettingsTest, TextsAreHandedOutAsWindows1252) {
    WriteSettings("[web]\nsite=https://caff\xC3\xA8.example\n");
    EXPECT_EQ(LoadSettings().web.site, "https://caff\xE8.example");
}

// Only the path is worked out: the test creates neither the nimbra folder nor the file.
TEST_F(SettingsTest, TheFileLivesInTheConfigurationFolder) {
    EXPECT_EQ(SettingsFilePath(), dir_.Path() + "/nimbra/settings.ini");
}

} // namespace
