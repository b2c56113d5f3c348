#include "frame/core/Clspackage.h"

#include "QuilBase/Basesettings.h"
#include "tests/support/Hex.h"
#include "tests/support/Packagepacker.h"
#include "tests/support/TempDir.h"
#include "win/Winfile.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using quilbase::clsCStrings;
using quilbase::clsString;
using testsupport::BytesOfHex;
using testsupport::PackedEntry;
using testsupport::PackerKeys;
using testsupport::PackPackage;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

// The numbers of the key text "abc" worked out by hand: its MD5 is
// 900150983CD24FB0D6963F7D28E17F72; hex letters count 10 to 15 as base-10 digits.
constexpr std::uint32_t kAbcA = 90015098u;  // "90015098"
constexpr std::uint32_t kAbcB = 43325610u;  // "3CD24FB0"
constexpr std::uint32_t kAbcC = ~50984332u; // complement of "50983CD2"

PackerKeys KeysFor(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const quilbase::PackageSettings s = quilbase::GetPackageSettings();
    return PackerKeys{(c - (b ^ s.chunkKeyConstant)) ^ a, s.positionCheckXor, s.unscrambleMask};
}
// An empty key text gives 0, 0, 0: K is then the negated constant.
PackerKeys EmptyKeyKeys() {
    return KeysFor(0, 0, 0);
}
PackerKeys AbcKeys() {
    return KeysFor(kAbcA, kAbcB, kAbcC);
}

// Runs of zeros, 0xFF and other bytes, every code byte of the run-length
// form, and noise that neither code shrinks; runs and noise up to `longest`
// bytes (short ones put every kind in a few hundred bytes).
std::string MixedBytes(std::size_t n, unsigned seed, unsigned longest = 500) {
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < n) {
        switch (rng() % 5) {
        case 0:
            out.append(rng() % std::min(300u, longest), '\0');
            break;
        case 1:
            out.append(rng() % std::min(300u, longest), '\xFF');
            break;
        case 2:
            out.append(rng() % 9 + 1, static_cast<char>(rng()));
            break;
        case 3:
            out += std::string("\xAB\xAF\xD5\xF3\xDD\x00\xFF\xAB", 8);
            break;
        default:
            for (int i = rng() % longest; i > 0; --i)
                out += static_cast<char>(rng());
        }
    }
    out.resize(n);
    return out;
}

class Package : public ::testing::Test {
protected:
    TempDir dir_;
    std::string folder_ = dir_.File("out");
    std::string packagePath_ = dir_.File("test.pkg");

    void SetUp() override { fs::create_directory(folder_); }

    int Extract(const std::string& bytes, const char* key = "", clsCStrings* list = nullptr) {
        WriteWholeFile(packagePath_, bytes);
        return clsPackage::Extract(clsString(packagePath_), clsString(folder_), clsString(key),
                                   list);
    }
    std::string Out(const std::string& name) const { return ReadWholeFile(folder_ + "/" + name); }
    bool Exists(const std::string& name) const { return fs::exists(folder_ + "/" + name); }
};

// --- Whole packages ---

TEST_F(Package, EveryMethodScrambledOrNotPrefixedOrNotBeyondOneChunk) {
    struct Case {
        int method;
        bool prefixed, checksum, scrambled;
        const char* why;
    } cases[] = {
        {0, true, true, false, "stored, plain"},
        {0, true, true, true, "stored, scrambled"},
        {0, true, false, false, "no checksum: unscrambled too"},
        {0, false, true, false, "no prefixes: 1 MiB pieces, 4 bytes counted extra each"},
        {0, false, true, true, "no prefixes, scrambled"},
        {1, true, true, false, "run-length"},
        {1, true, true, true, "run-length, scrambled"},
        {2, true, true, false, "compression blocks"},
        {2, true, false, false, "compression blocks, no checksum"},
        {2, true, true, true, "compression blocks, scrambled"},
    };
    // Three chunks each; without prefixes the reader takes 1 MiB pieces, so
    // those entries go past 1 MiB.
    const std::string data = MixedBytes(3 * 64 * 1024, 7);
    const std::string unprefixed = MixedBytes(1024 * 1024 + 4096, 7);
    for (const char* key : {"", "abc"}) {
        const PackerKeys keys = *key ? AbcKeys() : EmptyKeyKeys();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + ", key \"" + key + "\"");
            const std::string& entryData = c.prefixed ? data : unprefixed;
            PackedEntry e{.name = "data.bin",
                          .data = entryData,
                          .method = c.method,
                          .prefixed = c.prefixed,
                          .checksum = c.checksum,
                          .scrambled = c.scrambled,
                          .chunkSize = 64 * 1024};
            PackedEntry after{.name = "after.txt", .data = "next entry"};
            const std::string bytes = PackPackage({e, after}, keys);
            EXPECT_EQ(Extract(bytes, key), static_cast<int>(bytes.size()));
            EXPECT_TRUE(Out("data.bin") == entryData);
            EXPECT_EQ(Out("after.txt"), "next entry");
        }
    }
}

TEST_F(Package, TheExtraHeaderIsSkippedAndTheXorPositionFormAccepted) {
    PackedEntry e{.name = "a.txt",
                  .data = "alpha",
                  .extraHeader = std::string("EXTRA-HEADER\0\1", 14),
                  .positionXorForm = true};
    PackedEntry empty{.name = "b.txt", .data = "", .extraHeader = std::string()};
    const std::string bytes = PackPackage({e, empty}, EmptyKeyKeys());
    clsCStrings list;
    EXPECT_EQ(Extract(bytes, "", &list), static_cast<int>(bytes.size()));
    EXPECT_EQ(Out("a.txt"), "alpha");
    EXPECT_TRUE(Exists("b.txt"));
    EXPECT_EQ(Out("b.txt"), "");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ValueAt(0), clsString(folder_ + "/a.txt"));
    EXPECT_EQ(list.ValueAt(1), clsString(folder_ + "/b.txt"));
}

TEST_F(Package, AWrongPositionOrChecksumCostsThatEntryOnly) {
    PackedEntry moved{.name = "moved.txt", .data = "x", .positionWord = 12345u};
    PackedEntry sum{.name = "sum.txt", .data = "checked", .checksumWord = 1u};
    PackedEntry unchecked{
        .name = "free.txt", .data = "kept", .checksum = false, .checksumWord = 1u};
    PackedEntry last{.name = "last.txt", .data = "last"};
    const std::string bytes = PackPackage({moved, sum, unchecked, last}, AbcKeys());
    EXPECT_EQ(Extract(bytes, "abc"), static_cast<int>(bytes.size()));
    EXPECT_TRUE(Exists("moved.txt")); // made before its header was read
    EXPECT_EQ(Out("moved.txt"), "");
    EXPECT_FALSE(Exists("sum.txt"));
    EXPECT_EQ(Out("free.txt"), "kept");
    EXPECT_EQ(Out("last.txt"), "last");
}

TEST_F(Package, SubfoldersAreUsedWhenPresentAndAMissingOneEndsTheWalk) {
    PackedEntry inSub{.name = "sub/a.txt", .data = "in sub"};
    PackedEntry next{.name = "b.txt", .data = "b"};
    const std::string bytes = PackPackage({inSub, next}, EmptyKeyKeys());

    const int end = 8 + 4 + 9; // the header of the first entry: the walk stopped there
    EXPECT_EQ(Extract(bytes), end);
    EXPECT_FALSE(Exists("sub"));
    EXPECT_FALSE(Exists("b.txt"));

    fs::create_directory(folder_ + "/sub");
    EXPECT_EQ(Extract(bytes), static_cast<int>(bytes.size()));
    EXPECT_EQ(Out("sub/a.txt"), "in sub");
    EXPECT_EQ(Out("b.txt"), "b");
}

TEST_F(Package, WrongMagicMissingFileAndTheShortestPackages) {
    EXPECT_EQ(Extract(std::string("QUIL0002") + std::string(4, '\0')), -1);
    EXPECT_EQ(Extract("QUIL"), -1);
    EXPECT_EQ(
        clsPackage::Extract(clsString(dir_.File("missing.pkg")), clsString(folder_), "", nullptr),
        -2);
    EXPECT_EQ(Extract(std::string("QUIL0001") + std::string(4, '\0')), 12);
    // A name length of 257 ends the walk without reading the name.
    EXPECT_EQ(Extract("QUIL0001" + BytesOfHex("01 01 00 00") + std::string(300, 'n')), 8 + 4 + 257);
    // One beyond the file ends it where the name would begin, never past the end.
    EXPECT_EQ(Extract("QUIL0001" + BytesOfHex("01 01 00 00") + std::string(200, 'n')), 8 + 4);
    EXPECT_EQ(Extract("QUIL0001" + BytesOfHex("FF FF FF 7F") + "n"), 8 + 4);
    EXPECT_TRUE(testsupport::FilesIn(folder_).empty());
}

// Names that would land outside the folder are passed over; the walk goes on.
TEST_F(Package, NamesLeavingTheFolderAreSkipped) {
    std::vector<PackedEntry> entries;
    for (const char* name : {"../evil.txt", "/tmp/evil.txt", "\\evil.txt", "C:evil.txt",
                             "ok/../../evil.txt", "..", "a..b"})
        entries.push_back(PackedEntry{.name = name, .data = "evil"});
    entries.push_back(PackedEntry{.name = std::string("nul\0.txt", 8), .data = "evil"});
    entries.push_back(PackedEntry{.name = "good.txt", .data = "good"});
    const std::string bytes = PackPackage(entries, EmptyKeyKeys());
    clsCStrings list;
    EXPECT_EQ(Extract(bytes, "", &list), static_cast<int>(bytes.size()));
    EXPECT_EQ(testsupport::FilesIn(folder_), std::vector<std::string>{"good.txt"});
    EXPECT_EQ(testsupport::FilesIn(dir_.Path()), (std::vector<std::string>{"out", "test.pkg"}));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(Package, AnOutputThatIsALinkIsNotFollowed) {
    fs::create_symlink(dir_.File("target.txt"), folder_ + "/a.txt");
    const std::string bytes = PackPackage({{.name = "a.txt", .data = "a"}}, EmptyKeyKeys());
    Extract(bytes);
    EXPECT_FALSE(fs::exists(dir_.File("target.txt")));
}

// A writer holding the first byte through its own open keeps the reader out.
TEST_F(Package, ALockHeldThroughAnotherOpenSkipsTheEntryAndEndsTheWalk) {
    const std::string bytes = PackPackage(
        {{.name = "a.txt", .data = "a"}, {.name = "b.txt", .data = "b"}}, EmptyKeyKeys());
    WriteWholeFile(packagePath_, bytes);
    const int writer = open(packagePath_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(OsLockRange(writer, 0, 1, true));
    EXPECT_EQ(clsPackage::Extract(clsString(packagePath_), clsString(folder_), "", nullptr),
              8 + 4 + 5);
    EXPECT_EQ(Out("a.txt"), "");
    EXPECT_FALSE(Exists("b.txt"));
    close(writer);
    EXPECT_EQ(clsPackage::Extract(clsString(packagePath_), clsString(folder_), "", nullptr),
              static_cast<int>(bytes.size()));
    EXPECT_EQ(Out("b.txt"), "b");
}

TEST_F(Package, EntryLengthsThatGoBackOrPastTheEndEndTheWalk) {
    struct Case {
        std::uint32_t length;
        const char* output;
    } cases[] = {
        {0xFFFFFFF0u, ""}, // negative: no chunk is read
        // Past the end: chunks are read until the bytes run out (here the next
        // entry's name is taken for a chunk), then the walk ends.
        {0x7FFFFFF0u, "alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        PackedEntry lying{
            .name = "a.txt", .data = "alpha", .checksum = false, .lengthWord = c.length};
        const std::string bytes =
            PackPackage({lying, {.name = "b.txt", .data = "b"}}, PackerKeys{});
        quilbase::PackageSettings s = quilbase::GetPackageSettings();
        const quilbase::PackageSettings saved = s;
        s.chunkKeyConstant = 0; // no unscrambling of these unchecked chunks
        quilbase::SetPackageSettings(s);
        EXPECT_EQ(Extract(bytes), 8 + 4 + 5); // at the lying entry's header
        quilbase::SetPackageSettings(saved);
        EXPECT_EQ(Out("a.txt").substr(0, 5), c.output);
        EXPECT_FALSE(Exists("b.txt"));
    }
}

// A corrupt chunk ends its entry: checked entries go, unchecked keep what came before.
TEST_F(Package, ACorruptChunkEndsItsEntry) {
    const std::string data = MixedBytes(300 * 1024, 3);
    for (bool checksum : {true, false}) {
        SCOPED_TRACE(checksum);
        PackedEntry e{.name = "a.bin",
                      .data = data,
                      .method = 1,
                      .checksum = checksum,
                      .chunkSize = 100 * 1024};
        std::string bytes = PackPackage({e}, PackerKeys{0, 0, 0});
        // Cut the second chunk's prefix to 1 byte: an escape byte of the code
        // then lacks its operand, or the rest is read as a prefix.
        const std::size_t first = 8 + 4 + 5 + 32;
        const std::uint32_t firstSize = testsupport::GetLe32(bytes, first) & 0xFFFFFF;
        const std::size_t second = first + 4 + firstSize;
        testsupport::SetLe32(bytes, second, (1u << 24) | 1u);
        bytes[second + 4] = '\xDD';
        // Only a zero key leaves the chunks unscrambled in this test's bytes.
        quilbase::PackageSettings s = quilbase::GetPackageSettings();
        const quilbase::PackageSettings saved = s;
        s.chunkKeyConstant = 0;
        quilbase::SetPackageSettings(s);
        Extract(bytes);
        quilbase::SetPackageSettings(saved);
        if (checksum)
            EXPECT_FALSE(Exists("a.bin"));
        else
            EXPECT_TRUE(Out("a.bin") == data.substr(0, 100 * 1024));
    }
}

// Every cut of a package reads in bounds and writes only inside the folder.
// Each cut is a whole extraction (two chunk buffers of 1 MiB an entry, which
// the sanitizer maps and unmaps every time), so the cuts are dealt to four
// cases in turn, each run in a batch of its own.
constexpr std::size_t kCutParts = 4;
class PackageCuts : public Package, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PackageCuts, EveryTruncationStaysInBounds) {
    // Entries of three chunks each, in a few hundred bytes.
    const std::vector<PackedEntry> entries = {
        {.name = "a.bin",
         .data = MixedBytes(120, 1, 16),
         .method = 1,
         .scrambled = true,
         .chunkSize = 48},
        {.name = "b.bin",
         .data = MixedBytes(120, 2, 16),
         .method = 2,
         .extraHeader = "xx",
         .chunkSize = 48},
        {.name = "c.bin", .data = MixedBytes(60, 3, 16), .prefixed = false, .checksum = false},
    };
    const std::string bytes = PackPackage(entries, AbcKeys());
    for (std::size_t cut = GetParam(); cut <= bytes.size(); cut += kCutParts) {
        const int end = Extract(bytes.substr(0, cut), "abc");
        ASSERT_TRUE(end == -1 || (end >= 0 && end <= static_cast<int>(cut))) << cut << ": " << end;
        for (const std::string& name : testsupport::FilesIn(folder_))
            ASSERT_TRUE(name == "a.bin" || name == "b.bin" || name == "c.bin") << name;
        fs::remove_all(folder_);
        fs::create_directory(folder_);
    }
    EXPECT_EQ(testsupport::FilesIn(dir_.Path()), (std::vector<std::string>{"out", "test.pkg"}));
}

INSTANTIATE_TEST_SUITE_P(Quarters, PackageCuts, ::testing::Range<std::size_t>(0, kCutParts));

// --- Chunk codes ---

TEST(PackageCodes, RunLengthCases) {
    struct Case {
        const char* stored;
        std::string decoded;
    } cases[] = {
        {"DD 05 41", std::string(5, 'A')},
        {"AF 00", "\xDD"},
        {"AB", std::string(2, '\0')},
        {"D5", "\xFF\xFF"},
        {"AF 03", std::string(3, '\0')},
        {"F3 04", std::string(4, '\xFF')},
        {"DD 00 DD 01 DD 02 DD 03", "\xAB\xAF\xD5\xF3"},
        {"41 AF 01 AF 02 F3 00 F3 02 42", "AB"}, // escapes that decode to nothing
        {"F3 02", ""},                           // nothing at all: decoded size 0
        {"AF", ""},                              // escapes cut at the chunk's end: corrupt
        {"41 F3", ""},
        {"41 DD", ""},
        {"41 DD 07", ""},
        {"41 42 43", "ABC"},
    };
    unsigned char out[64];
    for (const Case& c : cases) {
        const std::string in = BytesOfHex(c.stored);
        const int n = clsPackage::RleDecode(reinterpret_cast<const unsigned char*>(in.data()),
                                            static_cast<int>(in.size()), out, sizeof out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n)), c.decoded)
            << c.stored;
    }
}

TEST(PackageCodes, ARunPastTheCapacityDecodesToNothing) {
    std::string in;
    for (int i = 0; i < 4113; ++i) // 4113 runs of 255 bytes: just past 1 MiB
        in += "\xDD\xFF\x41";
    std::vector<unsigned char> out(clsPackage::kChunkLimit);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    EXPECT_EQ(
        clsPackage::RleDecode(p, static_cast<int>(in.size()), out.data(), clsPackage::kChunkLimit),
        0);
    EXPECT_EQ(clsPackage::RleDecode(p, 3 * 4111, out.data(), clsPackage::kChunkLimit), 4111 * 255);
}

TEST(PackageCodes, CompressionBlocksAboveOneChunkAreRefused) {
    std::vector<unsigned char> out(clsPackage::kChunkLimit);
    auto decode = [&](const std::string& block) {
        return clsPackage::LzDecode(reinterpret_cast<const unsigned char*>(block.data()),
                                    static_cast<int>(block.size()), out.data(),
                                    clsPackage::kChunkLimit);
    };
    const std::string full(clsPackage::kChunkLimit, 'z');
    EXPECT_EQ(decode(testsupport::LzEncode(full)), clsPackage::kChunkLimit);
    EXPECT_EQ(decode(testsupport::LzEncode(full + "z")), 0);
    // A header stating 2 GiB over a tiny stream.
    std::string liar = testsupport::LzEncode("abc");
    testsupport::SetLe32(liar, 8, 0x7FFFFFF0u);
    EXPECT_EQ(decode(liar), 0);
    std::string cut = testsupport::LzEncode(full);
    EXPECT_EQ(decode(cut.substr(0, cut.size() / 2)), 0);
    EXPECT_EQ(decode(cut.substr(0, 12)), 0);
    EXPECT_EQ(decode("garbage!garbage!garbage!"), 0);
}

TEST(PackageCodes, UnscramblingLeavesTheLastWholeWordAndTrailingBytes) {
    const std::uint32_t key = 0x12345678u;
    const std::string plain = "ABCDEFGHIJKLM";
    for (std::size_t length : {8u, 9u, 13u}) {
        SCOPED_TRACE(length);
        std::string bytes = plain.substr(0, length);
        testsupport::ScrambleChunk(bytes, key, quilbase::GetPackageSettings().unscrambleMask);
        // The first word: a and b are both the key, so either branch XORs it.
        EXPECT_EQ(testsupport::GetLe32(bytes, 0), testsupport::GetLe32(plain, 0) ^ 4u ^ key);
        const std::size_t changed = length == 8 ? 4 : length == 9 ? 8 : 12;
        EXPECT_EQ(bytes.substr(changed), plain.substr(changed, length - changed));
        if (length == 9) {
            EXPECT_NE(bytes.substr(4, 4), plain.substr(4, 4));
        }
        clsPackage::UnscrambleBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), key);
        EXPECT_EQ(bytes, plain.substr(0, length));
    }
}

// Both branches of the mask test are taken over a long block.
TEST(PackageCodes, UnscramblingInvertsScramblingUnderAnyMask) {
    quilbase::PackageSettings s = quilbase::GetPackageSettings();
    const quilbase::PackageSettings saved = s;
    const std::string plain = MixedBytes(4099, 11);
    for (unsigned mask : {0x00u, 0xFFu, 0x94u}) {
        s.unscrambleMask = static_cast<std::uint8_t>(mask);
        quilbase::SetPackageSettings(s);
        std::string bytes = plain;
        testsupport::ScrambleChunk(bytes, 0xDEADBEEFu, static_cast<std::uint8_t>(mask));
        clsPackage::UnscrambleBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                    static_cast<int>(bytes.size()), 0xDEADBEEFu);
        EXPECT_TRUE(bytes == plain) << mask;
    }
    quilbase::SetPackageSettings(saved);
}

TEST(PackageCodes, KeyNumbersReadHexDigitsAsBaseTen) {
    PackageKey key{1, 2, 3};
    clsPackage::SetKey(key, "");
    EXPECT_EQ(key.a, 0u);
    EXPECT_EQ(key.b, 0u);
    EXPECT_EQ(key.c, 0u);
    EXPECT_EQ(clsPackage::ChunkKey(key), 0u - quilbase::GetPackageSettings().chunkKeyConstant);
    clsPackage::SetKey(key, "abc");
    EXPECT_EQ(key.a, kAbcA);
    EXPECT_EQ(key.b, kAbcB);
    EXPECT_EQ(key.c, kAbcC);
    EXPECT_EQ(clsPackage::ChunkKey(key), AbcKeys().chunkKey);
}

} // namespace
