#include "utilities/core/Utilitiescomuni.h"

#include "QuilBase/Clsrandom.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Dates.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using quilbase::clsString;
using testsupport::EnvScope;
using testsupport::TempDir;

namespace {

std::string Std(const clsString& text) {
    return text.ToStd();
}

// The effective user is the one whose rights the kernel checks when a file is opened or created.
bool IsRoot() {
    return geteuid() == 0;
}

} // namespace

// --- Linking ------------------------------------------------------------------

TEST(Utilitiescomuni, RunsWithoutTheQtGuiModules) {
    std::vector<std::string> loaded;
    // Visits each shared object loaded in the process, also those pulled in by other libraries.
    // The callback is a plain C function pointer, so the lambda captures nothing and reaches the
    // vector through data; returning 0 keeps the walk going.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &loaded);
    // The recorded names are paths, hence the search for a part of the name and not for an equal
    // one.
    for (const std::string& name : loaded) {
        EXPECT_EQ(name.find("libQt6Gui"), std::string::npos) << name;
        EXPECT_EQ(name.find("libQt6Widgets"), std::string::npos) << name;
    }
}

// --- Text ---------------------------------------------------------------------

// The bytes cross unchanged both ways: no code page is applied and a NUL
// inside the text does not end it.
TEST(Utilitiescomuni, TheTextBridgeKeepsEveryByte) {
    // The explicit lengths are what keep the NUL cases whole: prima, the NUL and dopo make 10
    // bytes, where a std::string built from the bare literal would stop after 5.
    const std::string cases[] = {
        "",
        "Sc. A",
        std::string("\x80 10,50 \xA7 S\xEC", 11),
        std::string("prima\0dopo", 10),
        std::string("\0", 1),
    };
    for (const std::string& bytes : cases) {
        const clsString text(bytes);
        const AnsiString ansi = ToAnsi(text);
        EXPECT_EQ(std::string(ansi.View()), bytes);
        EXPECT_EQ(ToCls(ansi).ToStd(), bytes);
    }
}

// Counts and positions out of range give a defined text and no error: LeftStr cuts an excessive
// count to the length, while MidFrom answers empty for positions below 1 and does not fall back to
// the whole text. ReplaceAll goes on after what it has just inserted, so "aaa" with "a" to "aa"
// ends at six letters, and it takes matches from the left without overlap, so "aaaa" holds "aa"
// twice.
TEST(Utilitiescomuni, TextHelpersCountFromOne) {
    struct Case {
        const char* what;
        AnsiString got, expected;
    } cases[] = {
        {"LeftStr 2", LeftStr("abc", 2), "ab"},
        {"LeftStr past the end", LeftStr("abc", 9), "abc"},
        {"LeftStr 0", LeftStr("abc", 0), ""},
        {"LeftStr negative", LeftStr("abc", -5), ""},
        {"MidFrom 1", MidFrom("abc", 1), "abc"},
        {"MidFrom 3", MidFrom("abc", 3), "c"},
        {"MidFrom past the end", MidFrom("abc", 4), ""},
        {"MidFrom 0", MidFrom("abc", 0), ""},
        {"MidFrom negative", MidFrom("abc", -1), ""},
        {"FirstToken", FirstToken("a.b.c", '.'), "a"},
        {"FirstToken none", FirstToken("abc", '.'), "abc"},
        {"FirstToken leading", FirstToken(".abc", '.'), ""},
        {"LastToken", LastToken("2.0.7.115", '.'), "115"},
        {"LastToken none", LastToken("abc", '.'), "abc"},
        {"LastToken trailing", LastToken("a.b.", '.'), ""},
        {"ReplaceAll", ReplaceAll("riga #row# di #row#", "#row#", "12"), "riga 12 di 12"},
        {"ReplaceAll no rescan", ReplaceAll("aaa", "a", "aa"), "aaaaaa"},
        {"ReplaceAll overlapping", ReplaceAll("aaaa", "aa", "b"), "bb"},
        {"ReplaceAll empty what", ReplaceAll("abc", "", "x"), "abc"},
        {"ReplaceAll to nothing", ReplaceAll("a;b;c", ";", ""), "abc"},
        {"ReplaceAll high bytes", ReplaceAll("\x80 5", "\x80", "EUR"), "EUR 5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

// The position counts from 1 and is both input and output: after a token it stands just past the
// separator, and 0 says that no text is left. In "uno<>due<>" the separators fill 4-5 and 9-10, so
// pos goes 1, 6, 11; 11 is one past the end, and the call made there gives an empty token and sets
// 0.
TEST(Utilitiescomuni, NextTokenWalksTheText) {
    struct Step {
        AnsiString token;
        int pos;
    };
    struct Case {
        AnsiString text, separator;
        int start;
        std::vector<Step> steps;
    } cases[] = {
        {"a;b", ";", 1, {{"a", 3}, {"b", 0}, {"", 0}}},
        {"uno<>due<>", "<>", 1, {{"uno", 6}, {"due", 11}, {"", 0}}},
        {";x", ";", 1, {{"", 2}, {"x", 0}}},
        {"abc", ";", 2, {{"bc", 0}}},
        {"abc", "", 1, {{"abc", 0}}}, // an empty separator is never found
        {"abc", ";", 0, {{"", 0}}},   // pos <= 0: nothing, pos unchanged
        {"abc", ";", -4, {{"", -4}}},
        {"abc", ";", 9, {{"", 0}}}, // past the end
        {"", ";", 1, {{"", 0}}},
    };
    for (const Case& c : cases) {
        // One variable serves the whole row: the position each step expects is also the input of
        // the next call.
        int pos = c.start;
        for (const Step& step : c.steps) {
            EXPECT_EQ(NextToken(c.text, c.separator, pos), step.token) << c.text.Str();
            EXPECT_EQ(pos, step.pos) << c.text.Str();
        }
    }
}

// The walk goes from TComponent up through TPersistent to TObject. A null object has no class, so
// not even the root name matches it.
TEST(Utilitiescomuni, InheritsFromNameWalksTheClassChain) {
    TComponent component(nullptr);
    EXPECT_TRUE(InheritsFromName("TComponent", &component));
    EXPECT_TRUE(InheritsFromName("TPersistent", &component));
    EXPECT_TRUE(InheritsFromName("TObject", &component));
    EXPECT_FALSE(InheritsFromName("tcomponent", &component)); // case counts
    EXPECT_FALSE(InheritsFromName("TControl", &component));
    EXPECT_FALSE(InheritsFromName("TObject", nullptr));
}

// --- Dates --------------------------------------------------------------------

TEST(Utilitiescomuni, DateToTextShowsDaysFrom1901) {
    const double inf = std::numeric_limits<double>::infinity();
    // Zero stands for no date and shows as empty with either flag, while checkMinimum blanks only
    // what lies before 01/01/1901: 31/12/1900 still shows without it. A time of day is dropped
    // from the text. 31/12/9999 is the last day shown; one day more gives empty text, as NaN and
    // the infinities do.
    struct Case {
        double date;
        bool checkMinimum;
        const char* expected;
    } cases[] = {
        {0, false, ""},
        {0, true, ""},
        {EncodeDate(1900, 12, 31), true, ""},
        {EncodeDate(1900, 12, 31), false, "31/12/1900"},
        {EncodeDate(1901, 1, 1), true, "01/01/1901"},
        {EncodeDate(2023, 12, 25) + EncodeTime(10, 30, 0, 0), true, "25/12/2023"},
        {EncodeDate(1, 1, 1), false, "01/01/0001"},
        {EncodeDate(9999, 12, 31), true, "31/12/9999"},
        // Values that are no date.
        {std::nan(""), false, ""},
        {inf, false, ""},
        {-inf, false, ""},
        {1e300, false, ""},
        {-1e300, false, ""},
        {EncodeDate(9999, 12, 31) + 1, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateToText(c.date, c.checkMinimum), c.expected) << c.date;
}

TEST(Utilitiescomuni, ParseDateTimeReadsDayMonthYearAndTime) {
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"25/12/2023", EncodeDate(2023, 12, 25)},
        {"25-12-23", EncodeDate(2023, 12, 25)},
        {"1/2/24", EncodeDate(2024, 2, 1)},
        {"  7/3/1999  ", EncodeDate(1999, 3, 7)},
        {"25/12/2023 10:30", EncodeDate(2023, 12, 25) + EncodeTime(10, 30, 0, 0)},
        {"25/12/2023 10.30.15.250", EncodeDate(2023, 12, 25) + EncodeTime(10, 30, 15, 250)},
        {"25/12/0099", EncodeDate(2099, 12, 25)}, // a year below 100 is 20yy
        // The points become colons: day and month run together.
        {"25.12.2023", 0},
        {"", 0},
        {"   ", 0},
        {"25/12", 0},
        {"0/12/2023", 0},
        {"a/b/c", 0},
        // Fields that make no real date or time: no date, and no exception.
        {"31/02/2023", 0},
        {"25/13/2023", 0},
        {"25/12/10000", 0},
        {"-1/12/2023", 0},
        {"25/12/2023 24:00", 0},
        {"25/12/2023 10:61", 0},
        {"99999999999/12/2023", 0},
    };
    // The comparison of the doubles is exact, so the parser must arrive at the same sum as
    // EncodeDate plus EncodeTime, with no rounding of its own.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDateTime(c.text), c.expected) << c.text;
}

// --- Files --------------------------------------------------------------------

TEST(Utilitiescomuni, ReadFileDataEndsTheBufferWithZeros) {
    TempDir dir;
    // The sizes sit around the places where the buffer grows: 13 + 2 is 15, which rounds down to 0
    // and gives 16 bytes of room, while 14 + 2 is 16 and gives 32. In the same way 30 gives 48.
    for (int size : {0, 1, 13, 14, 15, 16, 30, 100}) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        // The values run from 0xA0 to 0xD1 and are never zero, so a zero found in the buffer
        // cannot be mistaken for data.
        for (int i = 0; i < size; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<char>(0xA0 + i % 50);
        std::string path = dir.File("f" + std::to_string(size));
        testsupport::WriteWholeFile(path, bytes);

        // Starts at a value no file can have, so that an empty file must be reported as 0 and not
        // just leave the variable alone.
        int got = -1;
        std::unique_ptr<char[]> data = ReadFileData(path.c_str(), got);
        // An empty file also gives a buffer; null is kept for a file that could not be read. The
        // assertion ends the test here because the next checks read through the pointer.
        ASSERT_NE(data, nullptr) << size;
        EXPECT_EQ(got, size);
        EXPECT_EQ(std::string(data.get(), static_cast<std::size_t>(got)), bytes);
        // The buffer is (size + 2) rounded down to 16, plus 16: all zero after the data.
        int room = (size + 2) / 16 * 16 + 16;
        EXPECT_GE(room, size + 2);
        for (int i = size; i < room; ++i)
            EXPECT_EQ(data[static_cast<std::size_t>(i)], 0) << size << " at " << i;
    }
}

TEST(Utilitiescomuni, ReadFileDataOfWhatCannotBeReadIsNull) {
    TempDir dir;
    // Three ways to fail: no such file, a folder and an empty path. On Linux a folder can be
    // opened for reading and refuses only the read itself, so a successful open is not enough.
    for (const std::string& path : {dir.File("missing"), dir.Path(), std::string()}) {
        // The 7 shows that a failed read sets the size to 0, so a caller that looks at the size
        // alone sees no data.
        int size = 7;
        EXPECT_EQ(ReadFileData(path.c_str(), size), nullptr) << path;
        EXPECT_EQ(size, 0);
    }
}

TEST(Utilitiescomuni, WriteFileDataAnswersFalseWhenTheBytesDoNotArrive) {
    TempDir dir;
    testsupport::WriteWholeFile(dir.File("plain"), "x");
    std::string locked = dir.File("locked");
    // Mode 0500 lets the owner list and enter the folder but create nothing in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const char data[] = "contenuto";
    // The rows share one folder and depend on their order: new/sub must still be absent in the
    // third row, because the fourth creates it, and plain must be a file in the second. On
    // /dev/full a short text may sit in an output buffer, and the error then comes only with the
    // flush or the close, so the answer has to cover those too.
    struct Case {
        std::string path;
        bool createFolder;
        bool expected;
    } cases[] = {
        {"/dev/full", false, false},                  // every write fails
        {dir.File("plain/inner.txt"), true, false},   // a file where the folder should be
        {dir.File("new/sub/file.txt"), false, false}, // no folder, none made
        {dir.File("new/sub/file.txt"), true, true},   // the folders are made
        {dir.File("plain"), false, true},             // truncated and written
    };
    for (const Case& c : cases) {
        // The 9 counts the letters of "contenuto" without the NUL that ends the array.
        EXPECT_EQ(WriteFileData(c.path.c_str(), data, 9, c.createFolder), c.expected) << c.path;
        if (c.expected) {
            EXPECT_EQ(testsupport::ReadWholeFile(c.path), "contenuto") << c.path;
        }
    }
    // A folder without write permission (which does not stop root).
    if (!IsRoot()) {
        EXPECT_FALSE(WriteFileData((locked + "/file.txt").c_str(), data, 9, true));
    }
    chmod(locked.c_str(), 0700);
}

TEST(Utilitiescomuni, WriteFileDataWithoutDataMakesAnEmptyFile) {
    TempDir dir;
    std::string path = dir.File("empty");
    testsupport::WriteWholeFile(path, "old content");
    // Null data takes precedence over the count: the 5 is ignored, nothing is written, and the old
    // content is gone because the file was truncated. This counts as success.
    EXPECT_TRUE(WriteFileData(path.c_str(), nullptr, 5));
    EXPECT_EQ(testsupport::ReadWholeFile(path), "");
    EXPECT_FALSE(WriteFileData(path.c_str(), "abc", -1)); // a negative count is no count
}

TEST(Utilitiescomuni, FileMatchesDataComparesEveryByte) {
    TempDir dir;
    std::string path = dir.File("f");
    testsupport::WriteWholeFile(path, std::string("a\0b", 3));
    // The two texts differ only after the NUL, so a comparison that stopped there would find both
    // equal to the file. The length counts as well: two bytes that agree with the start of a
    // three-byte file are no match.
    EXPECT_TRUE(FileMatchesData("a\0b", 3, path.c_str()));
    EXPECT_FALSE(FileMatchesData("a\0c", 3, path.c_str()));
    EXPECT_FALSE(FileMatchesData("a\0b", 2, path.c_str()));
    EXPECT_FALSE(FileMatchesData(nullptr, 0, path.c_str()));
    EXPECT_FALSE(FileMatchesData("a\0b", 3, dir.File("missing").c_str()));
    testsupport::WriteWholeFile(path, "");
    EXPECT_TRUE(FileMatchesData("", 0, path.c_str()));
}

TEST(Utilitiescomuni, CopyFileVerifyCopiesAndVerifies) {
    TempDir dir;
    std::string src = dir.File("src.bin");
    std::string bytes("dati\0\x80\xFF", 7);
    testsupport::WriteWholeFile(src, bytes);

    std::string dst = dir.File("a/b/dst.bin");
    EXPECT_FALSE(CopyFileVerify(src.c_str(), dst.c_str())); // no folder
    EXPECT_TRUE(CopyFileVerify(src.c_str(), dst.c_str(), {.createFolder = true}));
    EXPECT_EQ(testsupport::ReadWholeFile(dst), bytes);
    // The target already exists with good content from the copy above, yet the answer is about
    // this copy, and its source is missing.
    EXPECT_FALSE(CopyFileVerify(dir.File("missing").c_str(), dst.c_str(), {.createFolder = true}));
    // With verify off nothing is read back, so the false must come from the failed write itself.
    EXPECT_FALSE(CopyFileVerify(src.c_str(), "/dev/full", {.verify = false}));
}

TEST(Utilitiescomuni, CopyFileVerifyLeavesAnEqualTargetAlone) {
    TempDir dir;
    std::string src = dir.File("src"), dst = dir.File("dst");
    testsupport::WriteWholeFile(src, "stesso contenuto");
    testsupport::WriteWholeFile(dst, "stesso contenuto");
    // An old stamp on the target shows whether it was written again.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    // Sets the target's time to a moment in 2001. Any later write moves it to the present, so an
    // unchanged stamp proves that the file was not written.
    ASSERT_EQ(utimensat(AT_FDCWD, dst.c_str(), old, 0), 0);
    auto stamp = [&] {
        struct stat st {};
        stat(dst.c_str(), &st);
        return st.st_mtim.tv_sec;
    };
    EXPECT_TRUE(CopyFileVerify(src.c_str(), dst.c_str(), {.skipIfSame = true}));
    EXPECT_EQ(stamp(), 1000000000);
    // Without skipIfSame the copy writes again even when both files hold the same bytes.
    EXPECT_TRUE(CopyFileVerify(src.c_str(), dst.c_str()));
    EXPECT_NE(stamp(), 1000000000);

    // Now the contents differ, so skipIfSame must not keep the target: it skips on equal content
    // and not on mere existence.
    testsupport::WriteWholeFile(dst, "altro");
    EXPECT_TRUE(CopyFileVerify(src.c_str(), dst.c_str(), {.skipIfSame = true}));
    EXPECT_EQ(testsupport::ReadWholeFile(dst), "stesso contenuto");
}

TEST(Utilitiescomuni, ProgramFolderHoldsTheProgram) {
    AnsiString folder = ProgramFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // AnsiString counts from 1, so the index Length() is the last character. The closing slash is
    // part of the answer, and callers append a file name directly, as the next check does; that
    // check also ties the test to the name of its own binary.
    EXPECT_EQ(folder[folder.Length()], '/');
    EXPECT_TRUE(FileExists(folder + "utilities_core_tests"));
}

TEST(Utilitiescomuni, TempFolderComesFromTheEnvironment) {
    TempDir dir;
    EnvScope tmp("TMPDIR", dir.Path().c_str());
    // With false the folder is the one from TMPDIR, with no slash added and nothing created. With
    // true each call makes a new folder below it, and the folder exists when the call returns.
    EXPECT_EQ(Std(TempFolder(false)), dir.Path());

    clsString first = TempFolder(true), second = TempFolder(true);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means
    // "begins with". Other tests here use the same form.
    EXPECT_EQ(Std(first).rfind(dir.Path() + "/", 0), 0u) << Std(first);
    EXPECT_TRUE(DirectoryExists(AnsiString(first.View())));
    EXPECT_TRUE(DirectoryExists(AnsiString(second.View())));
    EXPECT_NE(Std(first), Std(second));

    // A temporary "folder" that is a file can hold no new folder.
    std::string file = dir.File("plain");
    testsupport::WriteWholeFile(file, "x");
    EnvScope onFile("TMPDIR", file.c_str());
    // An empty text is the sign of failure, so a caller has to test for it before adding a file
    // name, or the name would land in the root folder.
    EXPECT_EQ(Std(TempFolder(true)), "");
}

// Base 26 uses the digits 0-9 and the letters A-P, which is 10 + 16 signs. The last six are random
// and what stands before them is the stamp, so a length of 14 leaves it at least eight.
TEST(Utilitiescomuni, UniqueNameIsStampThenRandomInBase26) {
    clsString name = UniqueName();
    ASSERT_GE(name.Length(), 14);
    for (char c : name.View())
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'P')) << Std(name);
    // The stamp's digits: days x 10000 now, read back in base 26.
    clsString stamp(name.View().substr(0, static_cast<std::size_t>(name.Length() - 6)));
    // One unit of the stamp is a ten-thousandth of a day, 8.64 seconds. Two names made within the
    // same unit therefore differ by their random digits alone. The tolerance of a day is wide
    // enough for the rounding and the time that passes before Now is called.
    double days = static_cast<double>(stamp.ToInt64(26)) / 10000.0;
    EXPECT_NEAR(days, Now(), 1.0);
}

TEST(Utilitiescomuni, UniqueNameDrawsFromTheLibraryGenerator) {
    // The same seed gives the same random digits: no second generator.
    quilbase::GlobalRandom().Seed(0x5EED, 0);
    const std::string first = Std(UniqueName());
    quilbase::GlobalRandom().Seed(0x5EED, 0);
    const std::string second = Std(UniqueName());
    quilbase::GlobalRandom().Seed(0, 0);
    // Only the six random digits are compared, because the stamp may move on between the two
    // calls.
    EXPECT_EQ(first.substr(first.size() - 6), second.substr(second.size() - 6));
}

TEST(Utilitiescomuni, TempFileNameIsANewNameInTheTemporaryFolder) {
    TempDir dir;
    EnvScope tmp("TMPDIR", dir.Path().c_str());
    struct Case {
        const char* prefix;
        const char* extension;
        bool newFolder;
        const char* start; // after the folder and "/"
        const char* end;
    } cases[] = {
        {"quil", "txt", false, "quil.", ".txt"},
        {"", "pdf", false, "", ".pdf"},
        {nullptr, "", false, "", ""},
        {"qvxrel", "txt", true, "qvxrel.", ".txt"},
    };
    for (const Case& c : cases) {
        std::string name = Std(TempFileName(c.prefix, c.extension, c.newFolder));
        // The name is split at its last slash: the part before it must be the temporary folder
        // itself, or a new folder below it when newFolder is set.
        std::string folder = name.substr(0, name.rfind('/'));
        std::string file = name.substr(folder.size() + 1);
        if (c.newFolder) {
            EXPECT_EQ(folder.rfind(dir.Path() + "/", 0), 0u) << name;
            EXPECT_TRUE(DirectoryExists(AnsiString(folder))) << name;
        } else {
            EXPECT_EQ(folder, dir.Path()) << name;
        }
        EXPECT_EQ(file.rfind(c.start, 0), 0u) << name;
        // Strictly longer than prefix and extension together, so something unique has to stand
        // between them, also when both are empty.
        EXPECT_GT(file.size(), std::strlen(c.start) + std::strlen(c.end)) << name;
        EXPECT_EQ(file.substr(file.size() - std::strlen(c.end)), c.end) << name;
        EXPECT_FALSE(FileExists(AnsiString(name))) << name; // only a name
    }
    EXPECT_NE(Std(TempFileName("quil", "txt")), Std(TempFileName("quil", "txt")));

    std::string plain = dir.File("plain");
    testsupport::WriteWholeFile(plain, "x");
    EnvScope onFile("TMPDIR", plain.c_str());
    EXPECT_EQ(Std(TempFileName("quil", "txt", true)), ""); // no folder, no name
}

// --- Version, registry, environment -------------------------------------------

TEST(Utilitiescomuni, VersionTextsComeFromTheBuild) {
    AnsiString full = ProgramVersion(true);
    EXPECT_EQ(full, ReadVersionString("FileVersion"));
    EXPECT_EQ(ProgramVersion(false), FirstToken(full, '.') + "." + LastToken(full, '.'));
    // A name that is not among the version strings gives this marker and not an empty text.
    EXPECT_EQ(ReadVersionString("NoSuchString"), "__uncknown__");
}

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class UtilitiesRegistry : public ::testing::Test {
protected:
    // Declared before config_, which takes its path while it is being built. Members are destroyed
    // in reverse, so the variable's scope ends while the folder still exists.
    TempDir dir_;
    EnvScope config_{"XDG_CONFIG_HOME", dir_.Path().c_str()};
};

constexpr const char* kKey = "Software\\Quil\\Nimbra";
// Its presence in the environment tells the child test that it was started on purpose; the parent
// sets it just before it runs the binary again.
constexpr const char* kChildVariable = "NIMBRA_TEST_REGISTRY_CHILD";

} // namespace

TEST_F(UtilitiesRegistry, ReadsGiveTheDefaultUnlessTheValueIsThere) {
    EXPECT_EQ(Std(RegReadString(kKey, "Archivio", "nessuno")), "nessuno"); // no key
    EXPECT_FALSE(DirectoryExists(AnsiString(dir_.File("nimbra"))));        // a read creates nothing
    RegWriteString(kKey, "Archivio", "C:\\dati\\condominio \x80.dat");
    EXPECT_EQ(Std(RegReadString(kKey, "Archivio", "nessuno")), "C:\\dati\\condominio \x80.dat");
    // Value names are found whatever their case: it was written as Archivio.
    EXPECT_EQ(Std(RegReadString(kKey, "archivio", "nessuno")), "C:\\dati\\condominio \x80.dat");
    EXPECT_EQ(Std(RegReadString(kKey, "Altro", "nessuno")), "nessuno"); // no value
    EXPECT_EQ(Std(RegReadString(kKey, "Altro", nullptr)), "");
    // The value was written under the default root, and another root does not see it.
    EXPECT_EQ(Std(RegReadString(kKey, "Archivio", "x", HKEY_LOCAL_MACHINE)), "x");

    RegWriteString("Software\\Quil\\Vecchio", "Percorso", "/vecchio");
    RegWriteString(kKey, "Vuoto", "");
    // The first key is asked first, then the second, then the default. Percorso exists only under
    // the second key, Archivio only under the first.
    EXPECT_EQ(Std(RegReadStringDefault(kKey, "Software\\Quil\\Vecchio", "Percorso", "")),
              "/vecchio");
    EXPECT_EQ(Std(RegReadStringDefault(kKey, "Software\\Quil\\Vecchio", "Archivio", "")),
              "C:\\dati\\condominio \x80.dat");
    // Vuoto exists under the first key but is empty, and an empty value counts as a missing one:
    // the lookup goes on to the second key.
    RegWriteString("Software\\Quil\\Vecchio", "Vuoto", "dal vecchio");
    EXPECT_EQ(Std(RegReadStringDefault(kKey, "Software\\Quil\\Vecchio", "Vuoto", "")),
              "dal vecchio");
}

TEST_F(UtilitiesRegistry, WritesThatCannotReachTheDiskRaiseNothing) {
    // The registry's folder is taken by a file: no key can be created.
    testsupport::WriteWholeFile(dir_.File("nimbra"), "x");
    // A write that cannot be stored is dropped without an exception. It is not kept in memory
    // either, as the read after it gets the default.
    EXPECT_NO_THROW(RegWriteString(kKey, "Archivio", "valore"));
    EXPECT_EQ(Std(RegReadString(kKey, "Archivio", "predefinito")), "predefinito");
}

// Both values must have reached the disk by the time the child starts, and the parent must then
// see what another process wrote after its own writes. A copy kept in memory on either side and
// not refreshed would fail here.
TEST_F(UtilitiesRegistry, ValuesSurviveInANewProcess) {
    RegWriteString(kKey, "Archivio", "condominio \x80.dat");
    RegWriteString(kKey, "Utente", "Rossi");

    // The same test program, asked to run only the child test below.
    EnvScope child(kChildVariable, "1");
    EXPECT_EQ(testsupport::RunSelf("UtilitiesRegistryChild.ReadsAndAnswers"), 0);
    // Its answer shows that it ran and read what was written here.
    EXPECT_EQ(Std(RegReadString(kKey, "Risposta", "")), "condominio \x80.dat / Rossi");
}

// Deliberately outside the UtilitiesRegistry fixture, which would point XDG_CONFIG_HOME at a
// fresh, empty folder; the child has to inherit the parent's.
TEST(UtilitiesRegistryChild, ReadsAndAnswers) {
    // In an ordinary run of all tests nobody has prepared the values, and the settings touched
    // would be those of the user who runs them.
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as the child of ValuesSurvive...";
    clsString archive = RegReadString(kKey, "Archivio", "");
    clsString user = RegReadString(kKey, "Utente", "");
    EXPECT_EQ(Std(archive), "condominio \x80.dat");
    EXPECT_EQ(Std(user), "Rossi");
    RegWriteString(kKey, "Risposta", archive + " / " + user);
}

TEST(Utilitiescomuni, GetEnvVarReadsTheWholeValue) {
    std::string longValue(1000, 'x');
    // The three UTF-8 bytes of the euro sign come back as the single byte 0x80.
    EnvScope set("NIMBRA_TEST_VAR", "valore \xE2\x82\xAC");
    EnvScope big("NIMBRA_TEST_LONG", longValue.c_str());
    EnvScope missing("NIMBRA_TEST_MISSING", nullptr);
    EXPECT_EQ(Std(GetEnvVar("NIMBRA_TEST_VAR")), "valore \x80"); // Windows-1252
    EXPECT_EQ(Std(GetEnvVar("NIMBRA_TEST_LONG")), longValue);
    EXPECT_EQ(Std(GetEnvVar("NIMBRA_TEST_MISSING")), "");
    EXPECT_EQ(Std(GetEnvVar(nullptr)), "");

    TempDir dir;
    EnvScope data("XDG_DATA_HOME", dir.Path().c_str());
    // With APPDATA itself given no value, the answer can come only from XDG_DATA_HOME, which takes
    // its place here.
    EnvScope appdata("APPDATA", nullptr);
    EXPECT_EQ(Std(GetEnvVar("APPDATA")), dir.Path()); // the XDG data folder
}

// --- Message boxes ------------------------------------------------------------

TEST(Utilitiescomuni, MessageBoxesAreAnsweredWithTheWindowsNumbers) {
    std::vector<TModalRequest> seen;
    int answer = 0;
    // Plays the user: it keeps a copy of each request and returns whatever answer holds at that
    // moment.
    TModalHookScope responder([&](TModalRequest& r) {
        seen.push_back(r);
        return answer;
    });
    SetApplicationTitle("Riparto");
    // 0x23 is Yes/No/Cancel (3) with the question icon (0x20). A true second argument sets the
    // second button as default, 0x100, giving 0x123; it replaces a default already there, so 0x223
    // also becomes 0x123 and not 0x323. Retry is no button of this box, so the default No, 7, is
    // the answer. An empty caption becomes the application's title.
    struct Case {
        const char* what;
        // Stored and not called while the table is built, because the box may open only after the
        // loop has cleared seen and set the answer.
        std::function<int()> call;
        int answer;
        int expectedFlags;
        const char* expectedCaption;
        int expected;
    } cases[] = {
        {"question, Yes", [] { return AppMessageBox("Salvo?", false, 0x23, ""); }, IDYES, 0x23,
         "Riparto", 6},
        {"question, No, second default",
         [] { return AppMessageBox("Salvo?", true, 0x23, "Domanda"); }, IDNO, 0x123, "Domanda", 7},
        {"question, Cancel", [] { return AppMessageBox("Salvo?", true, 0x23, ""); }, IDCANCEL,
         0x123, "Riparto", 2},
        {"the second button replaces another default",
         [] { return AppMessageBox("Salvo?", true, 0x23 | MB_DEFBUTTON3, ""); }, IDNO, 0x123,
         "Riparto", 7},
        {"warning", [] { return AppWarning("Attenzione", ""); }, IDOK, 48, "Riparto", 1},
        {"information", [] { return AppInformation("Fatto!", "Info"); }, IDOK, 64, "Info", 1},
        // An answer that is none of the box's buttons counts as its default.
        {"no such button", [] { return AppMessageBox("Salvo?", true, 0x23, ""); }, IDRETRY, 0x123,
         "Riparto", 7},
    };
    for (const Case& c : cases) {
        seen.clear();
        answer = c.answer;
        EXPECT_EQ(c.call(), c.expected) << c.what;
        // Ends the test when no box was opened, since seen[0] is read next.
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].Kind, mkMessageBox) << c.what;
        EXPECT_EQ(seen[0].Flags, c.expectedFlags) << c.what;
        EXPECT_EQ(seen[0].Caption, c.expectedCaption) << c.what;
    }
}

// --- Shell --------------------------------------------------------------------

TEST(Utilitiescomuni, ShellOpenAnswersWhetherTheRequestWasTaken) {
    TempDir dir;
    EXPECT_FALSE(ShellOpen(dir.File("missing.pdf").c_str()));
    EXPECT_FALSE(ShellOpen(""));
    // /bin/true ignores its arguments and ends at once, so the test leaves nothing open.
    EXPECT_TRUE(ShellOpen("/bin/true", "uno due"));
}

// --- Mail ---------------------------------------------------------------------

namespace {

// Splits only at the full "\r\n": a lone "\r" or "\n" stays inside its line, where the caller's
// search for either finds it. A final "\r\n" adds no empty line, so "a\r\nb\r\n" gives two lines.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 2;
    }
    if (from < text.size()) lines.push_back(text.substr(from)); // an unterminated tail
    return lines;
}

} // namespace

// The arguments come as to, cc, hidden_cc, subject and body, but subject and body are written
// before the addresses. A line break in the body becomes "|", since a line of the file holds one
// field.
TEST(Utilitiescomuni, MailCommandFileHasOneLinePerField) {
    EXPECT_EQ(
        Std(MailCommandText("a@b.it", "c@d.it; e@f.it", "g@h.it", "Lettura", "riga a\r\nriga b")),
        "command=send\r\nsilent=true\r\nsubject=Lettura\r\nbody=riga a|riga b\r\n"
        "to=a@b.it\r\ncc=c@d.it; e@f.it\r\nhidden_cc=g@h.it\r\n");
}

TEST(Utilitiescomuni, MailCommandFileNeverCarriesAnInjectedLine) {
    const char* keys[] = {"command", "silent", "subject", "body", "to", "cc", "hidden_cc"};
    const char* breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    for (int field = 0; field < 5; ++field) {
        for (const char* lineBreak : breaks) {
            // The field carries two breaks, each followed by text that looks like a field of its
            // own. If a break got through, this text would start a new line and the mail program
            // would take it as an instruction.
            clsString hostile = clsString("x") + lineBreak + "command=delete" + lineBreak +
                                "to=attacker@example.com";
            clsString f[5] = {"to@x.it", "cc@x.it", "bcc@x.it", "Oggetto", "Testo"};
            f[field] = hostile;
            std::string text = Std(MailCommandText(f[0], f[1], f[2], f[3], f[4]));
            std::vector<std::string> lines = CrLfLines(text);
            // Seven lines, one for each key, whatever the field holds. It also has to stop the
            // test here, because the loop below indexes the lines up to 6.
            ASSERT_EQ(lines.size(), 7u) << field << " " << text;
            for (int i = 0; i < 7; ++i) {
                // The keys are checked by place, so an extra line would be noticed also where it
                // pushes the others down.
                EXPECT_EQ(lines[static_cast<std::size_t>(i)].rfind(std::string(keys[i]) + "=", 0),
                          0u)
                    << field << ": " << lines[static_cast<std::size_t>(i)];
                EXPECT_EQ(lines[static_cast<std::size_t>(i)].find_first_of("\r\n"),
                          std::string::npos);
            }
            EXPECT_NE(text.find("x|"), std::string::npos) << text; // the break became "|"
        }
    }
}

TEST(Utilitiescomuni, SendMailHandsTheCommandFileToTheMailProgram) {
    ASSERT_TRUE(FileExists(ProgramFolder() + kMailProgramName)) << "the test's stand-in";
    TempDir dir;
    // A blank in the folder shows that the file's name reaches the program whole.
    std::string tmp = dir.File("posta in uscita");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    EnvScope tmpdir("TMPDIR", tmp.c_str());
    // The fifo is ready before SendMail runs, so the program it starts finds somewhere to report
    // its arguments.
    testsupport::Fifo fifo(dir.File("args"));
    ASSERT_TRUE(fifo.IsOpen());
    EnvScope args("NIMBRA_TEST_MAIL_ARGS", fifo.Path().c_str());

    ASSERT_TRUE(SendMail("a@b.it", "c@d.it", "", "Letture\r\nto=x@y.it", "riga a\r\nriga b"));
    std::string got = fifo.ReadUntil("END\n");
    ASSERT_GE(got.size(), 5u);
    ASSERT_EQ(got.substr(got.size() - 5), "|END\n") << got;
    std::string file = got.substr(0, got.size() - 5); // one argument: the file's name
    // The file lies directly in TMPDIR and in no new folder of its own. A name cut at the blanks
    // of "posta in uscita" would fail this check.
    EXPECT_EQ(file.rfind(tmp + "/quil.", 0), 0u) << file;
    EXPECT_EQ(file.substr(file.size() - 4), ".txt") << file;
    // SendMail has already returned and the file is still there: it must not delete what the mail
    // program has yet to read.
    EXPECT_EQ(testsupport::ReadWholeFile(file),
              "command=send\r\nsilent=true\r\nsubject=Letture|to=x@y.it\r\nbody=riga a|riga b\r\n"
              "to=a@b.it\r\ncc=c@d.it\r\nhidden_cc=\r\n");
}

TEST(Utilitiescomuni, SendMailAnswersFalseWhenTheFileCannotBeWritten) {
    TempDir dir;
    std::string plain = dir.File("plain");
    testsupport::WriteWholeFile(plain, "x");
    EnvScope tmpdir("TMPDIR", plain.c_str()); // a file where the folder should be
    EXPECT_FALSE(SendMail("a@b.it", "", "", "Oggetto", "Testo"));
}

// --- Acceptance texts ---------------------------------------------------------

TEST(Utilitiescomuni, AcceptanceTextsEndWithHowToAnswer) {
    // Only these two indexes have a text. The 1 between them is as empty as those outside the
    // range.
    for (int index : {0, 2}) {
        std::string text = Std(AcceptanceText(index));
        ASSERT_FALSE(text.empty()) << index;
        // Takes what follows the last line break, so the words refused below may still occur
        // earlier in the text.
        std::string tail = text.substr(text.rfind("\r\n") + 2);
        // The box that asks has the buttons Yes and No only.
        for (const char* word : {"S\xEC", "No"})
            EXPECT_NE(tail.find(word), std::string::npos) << index << ": " << word;
        for (const char* word : {"Conferma", "Annulla"})
            EXPECT_EQ(tail.find(word), std::string::npos) << index << ": " << word;
    }
    EXPECT_NE(Std(AcceptanceText(2)).find("GDPR"), std::string::npos);
    EXPECT_NE(Std(AcceptanceText(0)), Std(AcceptanceText(2)));
    for (int index : {-1, 1, 3, 100})
        EXPECT_EQ(Std(AcceptanceText(index)), "") << index;
}
