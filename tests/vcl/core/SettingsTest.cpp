/*
 * Checks how the program's settings file is found, parsed, written back and passed on to the base
 * library in quilbase. Tests of loading write a settings.ini under a temporary configuration
 * folder, call LoadSettings, and compare both the structure it returns and the quilbase getters.
 * Tests that need many inputs or exact fault reports mostly work on text alone, through
 * ReadSettingsText and SettingsFileText. The loaded settings are shared by the whole process, so a
 * file must be written before the load that is meant to see it, and the fixture resets the shared
 * state afterwards.
 */
#include "platform/vcl/core/Settings.h"

#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <cstdint>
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
    // Runs before the fixture's members are destroyed, so the temporary folder and the environment
    // variable are still in place. It applies the defaults directly and needs no settings file for
    // that.
    void TearDown() override { ApplySettings(DefaultSettings()); }

    // Only puts the file on disk; nothing changes in the program until LoadSettings is called. The
    // folder must exist before the file can be written, and create_directories accepts one that is
    // already there, so a test may call this several times, each text taking the place of the one
    // before.
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(dir_.File("nimbra"));
        testsupport::WriteWholeFile(dir_.File("nimbra/settings.ini"), text);
    }

    // Must stay declared before config_: members are initialised in declaration order, and config_
    // takes its path from this folder. In reverse, config_ is destroyed first, while the folder
    // still exists.
    TempDir dir_;
    EnvScope config_{"XDG_CONFIG_HOME", dir_.Path().c_str()};
};

// No settings.ini is written here, so a missing file has to count as "all defaults" and not as a
// failure.
TEST_F(SettingsTest, WithoutAFileTheCompiledInValuesHold) {
    // Loading must work before any Qt application object exists; if something had created one
    // earlier in the process, the test would prove nothing about that.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const NimbraSettings& s = LoadSettings();
    EXPECT_EQ(s.web.host, "");
    EXPECT_EQ(s.web.site, "");
    EXPECT_EQ(s.web.startupRequestPath, "");
    EXPECT_EQ(s.web.connectTimeoutMs, 15000);
    EXPECT_EQ(s.web.stallTimeoutMs, 60000);
    EXPECT_EQ(s.package.libraryFileName, "libquilcall.so");
    EXPECT_EQ(s.speech.program, "espeak-ng");
    // The numeric package values are compared with the base library's own defaults and not with
    // literals, so they can change there without touching this test.
    const quilbase::PackageSettings d = quilbase::DefaultPackageSettings();
    EXPECT_EQ(s.package.requestKeyLow, d.requestKeyLow);
    EXPECT_EQ(s.package.requestKeyHigh, d.requestKeyHigh);
    EXPECT_EQ(s.package.chunkKeyConstant, d.chunkKeyConstant);
    EXPECT_EQ(s.package.positionCheckXor, d.positionCheckXor);
    EXPECT_EQ(s.package.unscrambleMask, d.unscrambleMask);
    EXPECT_GT(s.package.diagnosticLibraryFileName.Length(), 0);
    EXPECT_GT(s.package.diagnosticDumpFile.Length(), 0);
    // LoadSettings returns the shared object itself, not a copy: a reference kept from one load
    // refers to the same object Settings() answers.
    EXPECT_EQ(&Settings(), &s);
}

TEST_F(SettingsTest, AFileIsReadWithoutAQtApplicationAndFillsTheBaseLibrary) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // Numbers may be decimal or hexadecimal with 0x, and the file mixes both on purpose.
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
    // 0x1F4 is 1*256 + 15*16 + 4 = 500.
    EXPECT_EQ(s.web.stallTimeoutMs, 500);
    EXPECT_EQ(s.package.libraryFileName, "libother.so");
    EXPECT_EQ(s.package.diagnosticLibraryFileName, "libdiag.so");
    EXPECT_EQ(s.package.diagnosticDumpFile, "/tmp/dump.xml");
    // The single 64-bit requestKey of the file is split in two: the upper eight hex digits go to
    // requestKeyHigh, the lower eight to requestKeyLow. Swapping the halves would fail here
    // because they differ.
    EXPECT_EQ(s.package.requestKeyHigh, 0x01234567u);
    EXPECT_EQ(s.package.requestKeyLow, 0x89ABCDEFu);
    // Written in the file as decimal 305419896, which is 0x12345678.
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
    // Each refused value fails in its own way: -5 is below the range, "soon" is no number, 256 is
    // one past the largest mask of 255, and 12abc must not be read as 12 because the whole text
    // has to be a number. An empty text is refused for library but accepted for host.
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
    EXPECT_EQ(s.package.unscrambleMask, d.package.unscrambleMask);
    EXPECT_EQ(s.package.positionCheckXor, d.package.positionCheckXor);
    EXPECT_EQ(s.speech.program, "espeak");
}

// The remote group: its caps and time-out need a positive number; the login
// texts are off (empty) until set, and they reach the base library.
TEST_F(SettingsTest, RemoteValuesAndTheirDefaults) {
    // Taken before any file is loaded, as a copy, so that later loads into the shared settings
    // can't alter what the test compares against.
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
    // A cap of 0 is refused, so the default of 64 * 1024 * 1024 = 67108864 bytes stays, while the
    // time-out on the next line of the same file is still taken.
    EXPECT_EQ(s.remote.frameCap, d.remote.frameCap);
    EXPECT_EQ(s.remote.receiveTimeoutMs, 2000);
    EXPECT_EQ(quilbase::GetRemoteSettings().receiveTimeoutMs, 2000);
    EXPECT_EQ(quilbase::GetRemoteSettings().acceptedUser, "gestore");
    EXPECT_EQ(quilbase::GetRemoteSettings().passwordSalt, "s1");
    EXPECT_EQ(quilbase::GetRemoteSettings().passwordDigest, "ABCDEF");
    // The second file shows that the cap can be set, and in hexadecimal: 0x100000 is 1048576.
    WriteSettings("[remote]\nframeCap=0x100000\n");
    EXPECT_EQ(LoadSettings().remote.frameCap, 0x100000u);
}

// The server's guards against peers that do not log in, stall or crowd:
// their defaults, and values that read back.
TEST_F(SettingsTest, RemoteServerGuardsAndTheirDefaults) {
    // These are the compiled-in values, read without a file; the file written below then changes
    // all of them but frameTimeoutMs, whose 0 is refused.
    const NimbraSettings d = DefaultSettings();
    EXPECT_EQ(d.remote.loginFrameCap, 64u * 1024);
    // A connection not logged in has a deadline of its own, shorter than a
    // frame's: a peer that stalls its login does not hold a place for long.
    EXPECT_EQ(d.remote.loginTimeoutMs, 10000);
    EXPECT_EQ(d.remote.frameTimeoutMs, 30000);
    EXPECT_EQ(d.remote.connectionCap, 256);
    EXPECT_EQ(d.remote.loginShare, 16);
    WriteSettings("[remote]\n"
                  "loginFrameCap=4096\n"
                  "loginTimeoutMs=200\n"
                  "frameTimeoutMs=0\n"
                  "connectionCap=8\n"
                  "loginShare=2\n");
    const NimbraSettings& s = LoadSettings();
    EXPECT_EQ(s.remote.loginFrameCap, 4096u);
    EXPECT_EQ(s.remote.loginTimeoutMs, 200);
    // A time-out of 0 does not mean "no limit" here: it is not positive, so the default of 30000
    // stays.
    EXPECT_EQ(s.remote.frameTimeoutMs, d.remote.frameTimeoutMs);
    EXPECT_EQ(quilbase::GetRemoteSettings().connectionCap, 8);
    EXPECT_EQ(quilbase::GetRemoteSettings().loginShare, 2);
    // Sends the loaded settings through the writer and the parser again, in memory, so that a key
    // the parser knows but the writer leaves out would show up as the default 10000 in place of
    // 200.
    EXPECT_EQ(ReadSettingsText(SettingsFileText(s)).remote.loginTimeoutMs, 200);
}

// The PDF resolution: 600 unless a positive number is set; it reaches the
// base library, where the PDF component reads it.
TEST_F(SettingsTest, PdfResolutionAndItsDefault) {
    EXPECT_EQ(DefaultSettings().print.pdfResolution, 600);
    // 0 is refused and the default stands; the next file sets 300, which is accepted and must also
    // show through the base library's getter.
    WriteSettings("[print]\npdfResolution=0\n");
    EXPECT_EQ(LoadSettings().print.pdfResolution, 600);
    WriteSettings("[print]\npdfResolution=300\n");
    EXPECT_EQ(LoadSettings().print.pdfResolution, 300);
    EXPECT_EQ(quilbase::GetPrintSettings().pdfResolution, 300);
    // An empty file is valid and sets nothing, so this load goes back to the defaults.
    WriteSettings("");
    LoadSettings();
}

// The file is UTF-8, while the program's texts hold one byte per character: the two bytes C3 A8
// must come out as the single byte E8. Code that compares or measures these texts works on the
// converted bytes.
TEST_F(SettingsTest, TextsAreHandedOutAsWindows1252) {
    WriteSettings("[web]\nsite=https://caff\xC3\xA8.example\n");
    EXPECT_EQ(LoadSettings().web.site, "https://caff\xE8.example");
}

// Every text of the file, by its key, and whether it must not be empty.
using TextOf = clsString& (*)(NimbraSettings&);
// One row per text key, so that the tests below can set and read every text in a loop. The
// accessor returns a reference, which lets the same row serve for writing and for reading.
struct TextKey {
    const char* key;
    // True where an empty text is refused and the default is used in its place; false where empty
    // is a value like any other.
    bool name;
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing.
    TextOf of;
};
// The key must be spelled exactly as the writer puts it in the file, since the cut-file test
// searches the text for it. A new text setting is covered by these tests only once it has a row
// here.
const TextKey kTextKeys[] = {
    {"host", false, [](NimbraSettings& s) -> clsString& { return s.web.host; }},
    {"site", false, [](NimbraSettings& s) -> clsString& { return s.web.site; }},
    {"tariffService", false, [](NimbraSettings& s) -> clsString& { return s.web.tariffService; }},
    {"startupRequestPath", false,
     [](NimbraSettings& s) -> clsString& { return s.web.startupRequestPath; }},
    {"library", true, [](NimbraSettings& s) -> clsString& { return s.package.libraryFileName; }},
    {"diagnosticLibrary", true,
     [](NimbraSettings& s) -> clsString& { return s.package.diagnosticLibraryFileName; }},
    {"diagnosticDumpFile", true,
     [](NimbraSettings& s) -> clsString& { return s.package.diagnosticDumpFile; }},
    {"assistanceSha256", false,
     [](NimbraSettings& s) -> clsString& { return s.package.assistanceSha256; }},
    {"assistanceTool", true,
     [](NimbraSettings& s) -> clsString& { return s.package.assistanceTool; }},
    {"program", true, [](NimbraSettings& s) -> clsString& { return s.speech.program; }},
    {"acceptedUser", false, [](NimbraSettings& s) -> clsString& { return s.remote.acceptedUser; }},
    {"passwordSalt", false, [](NimbraSettings& s) -> clsString& { return s.remote.passwordSalt; }},
    {"passwordDigest", false,
     [](NimbraSettings& s) -> clsString& { return s.remote.passwordDigest; }},
};

// Every value written reads back byte for byte, in every text key.
TEST_F(SettingsTest, HostileValuesReadBackByteForByte) {
    // Grows past 200000 bytes by repeating a piece with separators, a backslash, quotes, line
    // ends, a tab and a byte above 127, so that neither length nor position hides a fault in
    // quoting.
    std::string veryLong;
    while (veryLong.size() < 200000)
        veryLong += " a,b;c\\d\"e\"=f#g\r\n\t\xE8";
    // Each value holds something a settings parser could take for syntax: list commas, comment
    // marks, group brackets, equal signs, quotes, outer blanks, line ends. The text \x41\n is made
    // of literal backslashes and must not come back as A and a line end. The bytes 81, 8D, 8F, 90
    // and 9D have no character in Windows-1252 but must survive the trip to UTF-8 and back.
    const std::string values[] = {
        ",",
        "http://h/a,b",
        ";",
        "a;b ; c",
        "\\",
        "C:\\dati\\nuovi\\",
        "\\x41\\n",
        "\"",
        "\"quoted\"",
        "say \"hi\"",
        "=",
        "a=b",
        "#",
        "#not a comment",
        "; not a comment",
        "[web]",
        "  leading",
        "trailing  ",
        "\t",
        " ",
        "a\r\nb",
        "\n",
        "\r",
        "\x01\x1F\x7F",
        "caff\xE8 \x80 \x81\x8D\x8F\x90\x9D \xFF",
        "",
        veryLong,
    };
    // This test calls the file functions with an explicit path and does not use LoadSettings, so
    // it makes the folder itself and leaves the shared settings alone.
    const std::string path = dir_.File("nimbra/settings.ini");
    std::filesystem::create_directories(dir_.File("nimbra"));
    for (const std::string& v : values) {
        NimbraSettings written = DefaultSettings();
        for (const TextKey& k : kTextKeys)
            k.of(written) = clsString(v);
        // Numbers are written beside the hostile texts to show that a badly quoted text does not
        // swallow or shift its neighbours. 0xFF and 0xFFFFFFFF are the largest values of 8 and 32
        // bits.
        written.web.connectTimeoutMs = 1234;
        written.package.requestKeyHigh = 0xFEDCBA98u;
        written.package.requestKeyLow = 0x76543210u;
        written.package.unscrambleMask = 0xFF;
        written.remote.frameCap = 0xFFFFFFFFu;
        // Stops the test if the write fails, since the read below would then compare against an
        // older file or none.
        ASSERT_TRUE(WriteSettingsFile(path, written));
        NimbraSettings read = ReadSettingsFile(path);
        NimbraSettings defaults = DefaultSettings();
        for (const TextKey& k : kTextKeys) {
            // The one exception to an exact round trip: an empty text in a key that must not be
            // empty reads back as the default, not as empty.
            const clsString& expected = v.empty() && k.name ? k.of(defaults) : k.of(written);
            // Compared as std::string, so length and every byte count. The message shows only the
            // first 40 bytes, which keeps the 200000-byte value out of the log.
            EXPECT_EQ(k.of(read).ToStd(), expected.ToStd())
                << k.key << " holding " << v.size() << " bytes: " << v.substr(0, 40);
        }
        EXPECT_EQ(read.web.connectTimeoutMs, 1234);
        EXPECT_EQ(read.package.requestKeyHigh, 0xFEDCBA98u);
        EXPECT_EQ(read.package.requestKeyLow, 0x76543210u);
        EXPECT_EQ(read.package.unscrambleMask, 0xFF);
        EXPECT_EQ(read.remote.frameCap, 0xFFFFFFFFu);
    }
}

// A value typed by hand reads as a person would read it.
TEST_F(SettingsTest, HandTypedValuesReadAsTyped) {
    struct Case {
        const char* text;
        const char* host;
    } cases[] = {
        {"[web]\nhost=http://h/a,b\n", "http://h/a,b"},
        {"[web]\nhost = http://h/a;b \t\n", "http://h/a;b"},
        {"[web]\nhost=C:\\dati\\nuovi\n", "C:\\dati\\nuovi"},
        {"[web]\nhost=http://h/#top\n", "http://h/#top"},
        {"[web]\nhost=a=b\n", "a=b"},
        {"[web]\nhost=\"http://h/x y\"\n", "http://h/x y"},
        {"[web]\nhost=\"a\\\"b\\\\c\\td\"\n", "a\"b\\c\td"},
        {"[web]\nhost=\"C:\\dati\"\n", "C:\\dati"},
        {"[web]\nhost=\"a\" b\n", "\"a\" b"},
        {"[web]\nhost=\"\"\n", ""},
        {"[WEB]\r\nHost=crlf\r\n", "crlf"},
        {"\xEF\xBB\xBF[web]\nhost=bom\n", "bom"},
        {"[web]\nhost=first\nhost=last\n", "last"},
        {"[web]\nhost=kept\nhost=\"not closed\n", "kept"},
        {"[web]\nhost=kept\n[print\nhost=other\n", "kept"},
        {"host=outside\n[web]\n; host=comment\n# host=comment\n", ""},
        {"[web]\nhost=caff\xC3\xA8\xF0\x9F\x98\x80\n", "caff\xE8?"},
    };
    for (const Case& c : cases) {
        // The cases share one file and one set of loaded settings. The case that expects an empty
        // host comes right after one that loaded "kept", so it also shows that each load starts
        // from the defaults and not from the previous values.
        WriteSettings(c.text);
        EXPECT_EQ(LoadSettings().web.host.ToStd(), c.host) << c.text;
    }
}

// A file cut anywhere never crashes, and every whole line before the cut
// still holds its value; keys after it keep their defaults.
TEST_F(SettingsTest, ACutFileKeepsEveryWholeLine) {
    // Every text gets its own key name plus quotes, a backslash and a line end, so a value read
    // into the wrong key, or a line end written raw, would be noticed.
    NimbraSettings full = DefaultSettings();
    for (const TextKey& k : kTextKeys)
        k.of(full) = clsString(std::string(k.key) + " = \"a,b\";\\ \r\n");
    full.web.stallTimeoutMs = 4321;
    full.print.pdfResolution = 300;
    const std::string text = SettingsFileText(full);
    NimbraSettings defaults = DefaultSettings();
    // Tries every length from 0 up to and including the full text, so the uncut file is the last
    // case.
    for (std::size_t size = 0; size <= text.size(); ++size) {
        const std::string cut = text.substr(0, size);
        NimbraSettings read = ReadSettingsText(cut);
        for (const TextKey& k : kTextKeys) {
            // The line end before the key and the equal sign after it pin the match to a whole key
            // at the start of its line, and not to the same word inside a value.
            const std::size_t at = text.find("\n" + std::string(k.key) + "=");
            ASSERT_NE(at, std::string::npos) << k.key;
            const std::size_t end = text.find('\n', at + 1);
            // end is the index of the line end itself, so end < size means the cut still includes
            // it. With at = 10 and end = 30, a size of 31 or more holds the whole line, 11 or less
            // holds nothing of it, and 12 to 30 holds a part.
            if (end < size)
                EXPECT_EQ(k.of(read).ToStd(), k.of(full).ToStd()) << k.key << " cut at " << size;
            else if (at + 1 >= size)
                EXPECT_EQ(k.of(read).ToStd(), k.of(defaults).ToStd())
                    << k.key << " cut at " << size;
            else // a quoted value cut short is no value
                EXPECT_TRUE(k.of(read) == k.of(full) || k.of(read) == k.of(defaults))
                    << k.key << " cut at " << size;
        }
        // Nothing is checked while the cut falls inside the number: unlike a quoted text, 4321 cut
        // to 43 is still a whole number in range, so the parser has no means of telling that
        // digits are gone.
        if (cut.find("stallTimeoutMs=4321\n") != std::string::npos) {
            EXPECT_EQ(read.web.stallTimeoutMs, 4321) << size;
        } else if (cut.find("stallTimeoutMs=") == std::string::npos) {
            EXPECT_EQ(read.web.stallTimeoutMs, defaults.web.stallTimeoutMs) << size;
        }
    }
    EXPECT_EQ(ReadSettingsText(text).print.pdfResolution, 300);
}

// Before, a line the program could not use (a number that is none or out of
// its range, a share above the places there are, an empty name, a quoted
// text without its closing quote, a group or key no setting has) was left
// for the default in silence. Now each is listed with the value used
// instead, and LoadSettings hands the list to the base library.
TEST_F(SettingsTest, WhatCannotBeUsedIsListedWithTheValueUsedInstead) {
    using Fault = quilbase::UnusableSetting::Fault;
    // The largest 32-bit signed integer, reported as the upper limit of numbers that have no
    // tighter one.
    constexpr std::uint64_t kInt = 2147483647;
    // Mirrors the fields of UnusableSetting. from and to hold the accepted range and stay 0 for
    // faults that are not about a range; bound names the key whose value gives the upper limit,
    // and is empty when that limit is fixed.
    struct Case {
        const char* text;
        Fault fault;
        const char* group;
        const char* key;
        const char* value;
        std::uint64_t from;
        std::uint64_t to;
        const char* bound;
        const char* used;
    };
    // A share is limited by connectionCap, 256 unless the file sets it. With connectionCap=10,
    // userShare=20 is answered with 10 and not with the default 32, which would itself be above
    // the cap. Group and key are reported as typed, so REMOTE stays in capitals.
    // 0x10000000000000000 is 2^64, one past the largest key. An unknown group is listed once by
    // its name, and the key below it adds no entry of its own.
    const Case cases[] = {
        {"[remote]\nuserShare=-1\n", Fault::OutOfRange, "remote", "userShare", "-1", 0, 256,
         "connectionCap", "32"},
        {"[remote]\nuserShare=abc\n", Fault::OutOfRange, "remote", "userShare", "abc", 0, 256,
         "connectionCap", "32"},
        {"[remote]\nuserShare=300\n", Fault::OutOfRange, "remote", "userShare", "300", 0, 256,
         "connectionCap", "32"},
        {"[remote]\nconnectionCap=10\nuserShare=20\n", Fault::OutOfRange, "remote", "userShare",
         "20", 0, 10, "connectionCap", "10"},
        {"[REMOTE]\nLoginShare=300\n", Fault::OutOfRange, "REMOTE", "LoginShare", "300", 1, 256,
         "connectionCap", "16"},
        {"[print]\npdfResolution=abc\n", Fault::OutOfRange, "print", "pdfResolution", "abc", 1,
         kInt, "", "600"},
        {"[web]\nconnectTimeoutMs=-5\n", Fault::OutOfRange, "web", "connectTimeoutMs", "-5", 1,
         kInt, "", "15000"},
        {"[remote]\nloginTimeoutMs=10s\n", Fault::OutOfRange, "remote", "loginTimeoutMs", "10s", 1,
         kInt, "", "10000"},
        {"[package]\nunscrambleMask=256\n", Fault::OutOfRange, "package", "unscrambleMask", "256",
         0, 255, "", "148"},
        {"[package]\nrequestKey=0x10000000000000000\n", Fault::OutOfRange, "package",
         "requestKey", "0x10000000000000000", 0, UINT64_MAX, "", "4579143384540466727"},
        {"[speech]\nprogram=\n", Fault::Empty, "speech", "program", "", 0, 0, "", "espeak-ng"},
        {"[web]\nhost=\"abc\n", Fault::Damaged, "web", "host", "\"abc", 0, 0, "", ""},
        {"[rmote]\nuserShare=3\n", Fault::UnknownGroup, "rmote", "", "", 0, 0, "", ""},
        {"[remote]\nuserShar = 3\n", Fault::UnknownKey, "remote", "userShar", "3", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NimbraSettings read = ReadSettingsText(c.text);
        // Must be an ASSERT: front() on an empty list would be undefined behaviour. It also proves
        // that one bad line gives exactly one entry.
        ASSERT_EQ(read.unusable.size(), 1u);
        const quilbase::UnusableSetting& u = read.unusable.front();
        EXPECT_EQ(u.fault, c.fault);
        EXPECT_EQ(u.group, c.group);
        EXPECT_EQ(u.key, c.key);
        EXPECT_EQ(u.value, c.value);
        EXPECT_EQ(u.from, c.from);
        EXPECT_EQ(u.to, c.to);
        EXPECT_EQ(u.bound, c.bound);
        EXPECT_EQ(u.used, c.used);
    }
    // What is used instead is what the settings hold.
    EXPECT_EQ(ReadSettingsText("[remote]\nconnectionCap=10\nuserShare=20\n").remote.userShare, 10);
    EXPECT_EQ(ReadSettingsText("[print]\npdfResolution=abc\n").print.pdfResolution, 600);
    // Every line of a file the program writes, and values typed by hand
    // that it can use, list nothing.
    EXPECT_TRUE(ReadSettingsText(SettingsFileText(DefaultSettings())).unusable.empty());
    // Group and key names match in any case, and the limits are inclusive: userShare may be 0, and
    // loginShare=4 equals the cap set just before it. 0x10 is 16, and an empty host is a permitted
    // value.
    EXPECT_TRUE(ReadSettingsText("; a comment\n[Remote]\nUSERSHARE = 0\nconnectionCap=4\n"
                                 "loginShare=4\n[web]\nhost=\nconnectTimeoutMs=0x10\n")
                    .unusable.empty());
    // LoadSettings hands the list to the base library, every line of it.
    WriteSettings("[print]\npdfResolution=abc\n[rmote]\n");
    LoadSettings();
    // Entries come in the order of the file. The second is a group with no keys below it, listed
    // all the same.
    ASSERT_EQ(quilbase::GetUnusableSettings().size(), 2u);
    EXPECT_EQ(quilbase::UnusableText(quilbase::GetUnusableSettings()[0]),
              "[print] pdfResolution=abc is not a whole number from 1 to 2147483647");
    EXPECT_EQ(quilbase::UnusableText(quilbase::GetUnusableSettings()[1]),
              "[rmote] is no group of settings");
    // A load replaces the list and does not add to it, so a file with nothing to report leaves it
    // empty.
    WriteSettings("");
    LoadSettings();
    EXPECT_TRUE(quilbase::GetUnusableSettings().empty());
}

// The shares of the places above the connection cap are found however they
// were set, each with the value to use instead.
TEST_F(SettingsTest, SharesAboveTheCapAreFoundWhateverSetThem) {
    quilbase::RemoteSettings s = DefaultSettings().remote;
    // By default the shares are 16 and 32 against a cap of 256, so there is nothing to find.
    EXPECT_TRUE(quilbase::SharesBeyondTheCap(s).empty());
    // Lowering only the cap makes the untouched default userShare of 32 too large, although no one
    // set that share.
    s.connectionCap = 20;
    // 0 is not reported, even though the range given for loginShare starts at 1.
    s.loginShare = 0; // no share
    std::vector<std::string> texts;
    // Joins the message and the replacement in one string, so each comparison checks both; the
    // replacement is the cap itself.
    for (const quilbase::UnusableSetting& u : quilbase::SharesBeyondTheCap(s))
        texts.push_back(quilbase::UnusableText(u) + "; " + u.used);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[remote] userShare=32 is not a whole number from 0 to connectionCap "
                         "(20); 20",
                     }));
    // Now loginShare is one above the cap and is reported, while userShare equals the cap and is
    // accepted.
    s.connectionCap = 8;
    s.loginShare = 9;
    s.userShare = 8;
    texts.clear();
    for (const quilbase::UnusableSetting& u : quilbase::SharesBeyondTheCap(s))
        texts.push_back(quilbase::UnusableText(u) + "; " + u.used);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[remote] loginShare=9 is not a whole number from 1 to connectionCap "
                         "(8); 8",
                     }));
}

// This is the path WriteSettings writes to. If the two differed, the other tests would load no
// file and see only defaults.
TEST_F(SettingsTest, TheFileLivesInTheConfigurationFolder) {
    EXPECT_EQ(SettingsFilePath(), dir_.Path() + "/nimbra/settings.ini");
}

} // namespace
