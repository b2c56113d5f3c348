// Tests of clsFile's block mode (UseBlocks). A file read or written through
// the block buffer must answer every call exactly as the same file does
// without it: the same bytes, positions, remaining counts and end-of-file
// answers. Each case runs one script of calls on a plain file and on
// block-mode files of a few sizes, and compares what they answered, call by
// call; the smallest block makes records cross block ends everywhere.
#include "QuilBase/Clsfile.h"

#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace quilbase;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

constexpr std::uint32_t kKeyLow = 0x5EED1234;
constexpr std::uint32_t kKeyHigh = 0;

// 0: the plain stream; the others are block sizes (4096 is the smallest
// UseBlocks takes).
const int kBlockSizes[] = {0, 4096, 65536};

clsString Text(const std::string& bytes) {
    clsString s;
    s.Assign(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

std::string Bytes(const clsString& s) {
    return std::string(s.View());
}

// A text of n pseudo-random bytes, NULs included.
std::string Noise(std::mt19937& rng, int n) {
    std::string s(static_cast<std::size_t>(n), '\0');
    for (char& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Opens path in mode, in block mode when block > 0.
void OpenWith(clsFile& file, const std::string& path, const char* mode, int block) {
    ASSERT_TRUE(file.Open(path.c_str(), mode));
    if (block > 0) {
        ASSERT_TRUE(file.UseBlocks(block));
    }
}

// The place, the end-of-file answer and the bytes left, after a call.
std::string Where(clsFile& file) {
    // In this order: measuring what remains seeks, which ends the end of file.
    const std::int64_t at = file.Tell();
    const bool eof = file.Eof();
    const std::int64_t left = file.Remaining();
    return " @" + std::to_string(at) + (eof ? " eof" : "") + " left " + std::to_string(left);
}

// Runs the same calls, drawn from the seed, on a file of `bytes`: answers one
// line per call. The calls read every record kind, long records and short,
// seek back and ahead (into the bytes held and beyond them) and go on past
// the end of the file.
std::string ReadScript(const std::string& path, int block, unsigned seed, int calls) {
    clsFile file;
    OpenWith(file, path, "rb", block);
    std::mt19937 rng(seed);
    const auto size = static_cast<std::int64_t>(ReadWholeFile(path).size());
    std::string log;
    for (int i = 0; i < calls; ++i) {
        std::string line;
        switch (rng() % 10) {
        case 0:
            line = "char " + std::to_string(file.GetChar());
            break;
        case 1: {
            int v = 0;
            const bool ok = file.ReadVarInt(v);
            line = "varint " + std::to_string(ok) + " " + std::to_string(v);
            break;
        }
        case 2: {
            // Sometimes longer than any block.
            const int n = rng() % 4 == 0 ? static_cast<int>(rng() % 70000) : rng() % 40;
            std::string buffer(static_cast<std::size_t>(n), '\0');
            const int got = file.Read(buffer.data(), n);
            line = "read " + std::to_string(n) + " got " + std::to_string(got) + " " +
                   std::to_string(std::hash<std::string>{}(buffer.substr(0, got > 0 ? got : 0)));
            break;
        }
        case 3: {
            clsString text;
            const bool ok = file.ReadString(kKeyLow, kKeyHigh, text);
            line = "string " + std::to_string(ok) + " " +
                   std::to_string(std::hash<std::string>{}(Bytes(text)));
            break;
        }
        case 4: {
            int v = -1;
            const bool ok = file.ReadInt(kKeyLow, kKeyHigh, v);
            line = "int " + std::to_string(ok) + " " + std::to_string(v);
            break;
        }
        case 5: {
            clsString text;
            const bool ok = text.ReadCounted(file);
            line = "counted " + std::to_string(ok) + " " + std::to_string(text.Length());
            break;
        }
        case 6: {
            // Back a little (usually among the bytes held) or anywhere.
            const std::int64_t at = file.Tell();
            const std::int64_t to =
                rng() % 2 ? std::max<std::int64_t>(0, at - static_cast<std::int64_t>(rng() % 50))
                          : static_cast<std::int64_t>(rng() % (size + 1));
            line = "seek " + std::to_string(to) + " " + std::to_string(file.Seek(to));
            break;
        }
        case 7: {
            const int wanted = rng() % 3 == 0 ? -1 : static_cast<int>(rng() % 100);
            line = "remaining " + std::to_string(wanted) + " " +
                   std::to_string(file.Remaining(wanted) >= wanted);
            break;
        }
        case 8: {
            clsDateTime date;
            const bool ok = file.ReadDateTime(kKeyLow, kKeyHigh, date);
            line = "date " + std::to_string(ok);
            break;
        }
        default:
            if (rng() % 8 == 0) line = "rewind " + std::to_string(file.Rewind());
            else line = "ok " + std::to_string(file.IsOk());
            break;
        }
        log += line + Where(file) + "\n";
    }
    EXPECT_TRUE(file.Close());
    return log;
}

// A file of the records the archive is made of, long ones among them.
std::string RecordFile(unsigned seed) {
    TempDir dir;
    std::mt19937 rng(seed);
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("records.bin").c_str(), "wb"));
    for (int i = 0; i < 600; ++i) {
        switch (rng() % 5) {
        case 0:
            file.WriteVarInt(static_cast<int>(rng()));
            break;
        case 1: {
            const int n = rng() % 20 == 0 ? 5000 + static_cast<int>(rng() % 9000) : rng() % 30;
            file.WriteString(kKeyLow, kKeyHigh, Text(Noise(rng, n)));
            break;
        }
        case 2: {
            const auto v = static_cast<int>(rng());
            file.WriteKeyed(kKeyLow, kKeyHigh, &v, 4);
            break;
        }
        case 3:
            file.WriteDateTime(kKeyLow, kKeyHigh, clsDateTime(clsString("02/03/2021 04:05:06")));
            break;
        default:
            file.PutChar(static_cast<int>(rng() & 0xFF));
            break;
        }
    }
    EXPECT_TRUE(file.Close());
    return ReadWholeFile(dir.File("records.bin"));
}

TEST(ClsfileBlocks, EveryReadAnswersAsWithoutBlocks) {
    TempDir dir;
    const std::string path = dir.File("in.bin");
    WriteWholeFile(path, RecordFile(7));
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        const std::string plain = ReadScript(path, 0, seed, 1500);
        for (const int block : kBlockSizes) {
            if (block == 0) continue;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", block " + std::to_string(block));
            const std::string blocked = ReadScript(path, block, seed, 1500);
            // The first differing call, not the whole log.
            std::size_t at = 0;
            while (at < plain.size() && at < blocked.size() && plain[at] == blocked[at])
                ++at;
            const std::size_t line = plain.rfind('\n', at) == std::string::npos
                                         ? 0
                                         : plain.rfind('\n', at) + 1;
            ASSERT_EQ(blocked, plain) << "first difference in the call: "
                                      << plain.substr(line, plain.find('\n', at) - line);
        }
    }
}

// The records of an archive, written by a script drawn from the seed; long
// records (beyond a block) among them, and a seek back that overwrites.
std::string WriteScript(const std::string& path, int block, unsigned seed) {
    clsFile file;
    OpenWith(file, path, "wb", block);
    std::mt19937 rng(seed);
    std::string log;
    for (int i = 0; i < 3000; ++i) {
        bool ok = true;
        switch (rng() % 8) {
        case 0:
            ok = file.PutChar(static_cast<int>(rng() & 0xFF));
            break;
        case 1:
            ok = file.WriteVarInt(static_cast<int>(rng())) > 0;
            break;
        case 2: {
            const int n = rng() % 50 == 0 ? 4000 + static_cast<int>(rng() % 80000) : rng() % 30;
            ok = file.WriteString(kKeyLow, kKeyHigh, Text(Noise(rng, n)));
            break;
        }
        case 3: {
            const double v = static_cast<double>(rng()) / 7.0;
            ok = file.WriteKeyed(kKeyLow, kKeyHigh, &v, 8);
            break;
        }
        case 4: {
            const int n = rng() % 30 == 0 ? 70000 : static_cast<int>(rng() % 20) + 1;
            const std::string raw = Noise(rng, n);
            ok = file.WriteBytes(raw.data(), n);
            break;
        }
        case 5:
            ok = file.WriteDateTime(kKeyLow, kKeyHigh, clsDateTime(clsString("31/12/1999")));
            break;
        case 6:
            ok = file.WriteNextNumber();
            break;
        default:
            if (rng() % 20 == 0) {
                // Back over what was written, and on from there.
                const std::int64_t at = file.Tell();
                ok = file.Seek(at - std::min<std::int64_t>(at, rng() % 9000));
            }
            break;
        }
        log += std::to_string(ok) + " @" + std::to_string(file.Tell()) + "\n";
    }
    EXPECT_TRUE(file.Close());
    return log;
}

TEST(ClsfileBlocks, EveryWriteLeavesTheBytesOfAPlainFile) {
    TempDir dir;
    for (const unsigned seed : {11u, 12u, 13u}) {
        const std::string plainLog = WriteScript(dir.File("plain.bin"), 0, seed);
        const std::string plain = ReadWholeFile(dir.File("plain.bin"));
        for (const int block : kBlockSizes) {
            if (block == 0) continue;
            SCOPED_TRACE("seed " + std::to_string(seed) + ", block " + std::to_string(block));
            EXPECT_EQ(WriteScript(dir.File("blocks.bin"), block, seed), plainLog);
            ASSERT_EQ(ReadWholeFile(dir.File("blocks.bin")), plain);
        }
    }
}

// A file opened for both: reads and writes in turn, with the seek between
// them that a plain stream needs, leave the same bytes and read the same.
TEST(ClsfileBlocks, ReadsAndWritesInTurn) {
    TempDir dir;
    std::mt19937 rng(21);
    const std::string start = Noise(rng, 20000);
    std::string answers[2];
    std::string bytes[2];
    for (int side = 0; side < 2; ++side) {
        const std::string path = dir.File("both" + std::to_string(side) + ".bin");
        WriteWholeFile(path, start);
        clsFile file;
        OpenWith(file, path, "r+b", side == 0 ? 0 : 4096);
        std::mt19937 script(22);
        for (int i = 0; i < 200; ++i) {
            const std::int64_t at = static_cast<std::int64_t>(script() % 20000);
            ASSERT_TRUE(file.Seek(at));
            if (script() % 2) {
                std::string buffer(script() % 6000, '\0');
                const int got = file.Read(buffer.data(), static_cast<int>(buffer.size()));
                answers[side] += std::to_string(got) + buffer.substr(0, got > 0 ? got : 0);
            } else {
                const std::string raw = Noise(script, static_cast<int>(script() % 6000) + 1);
                answers[side] += std::to_string(file.WriteBytes(raw.data(),
                                                                static_cast<int>(raw.size())));
            }
            answers[side] += "@" + std::to_string(file.Tell());
        }
        ASSERT_TRUE(file.Close());
        bytes[side] = ReadWholeFile(path);
    }
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(bytes[1], bytes[0]);
}

TEST(ClsfileBlocks, FlushHandsEveryByteToTheStream) {
    TempDir dir;
    const std::string path = dir.File("out.bin");
    clsFile file;
    OpenWith(file, path, "wb", 4096);
    std::mt19937 rng(31);
    const std::string text = Noise(rng, 10000);
    ASSERT_TRUE(file.WriteString(kKeyLow, kKeyHigh, Text(text)));
    ASSERT_TRUE(file.PutChar(7));
    // What a caller that syncs the stream itself relies on.
    ASSERT_TRUE(file.Flush());
    const std::string seen = ReadWholeFile(path);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(seen, ReadWholeFile(path));
    EXPECT_EQ(seen.size(), 2 + text.size() + 1);
}

// Bytes lost on their way out show: at the write that pushes the block, at
// Flush and at Close, as they do without blocks.
TEST(ClsfileBlocks, FailuresOnAFullDevice) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    clsFile small;
    ASSERT_TRUE(small.Open("/dev/full", "wb"));
    ASSERT_TRUE(small.UseBlocks(4096));
    EXPECT_TRUE(small.WriteNumber(5)); // only gathered so far
    EXPECT_FALSE(small.Flush());
    EXPECT_FALSE(small.Close());

    clsFile closed;
    ASSERT_TRUE(closed.Open("/dev/full", "wb"));
    ASSERT_TRUE(closed.UseBlocks(4096));
    EXPECT_TRUE(closed.WriteString(kKeyLow, kKeyHigh, clsString("abc")));
    EXPECT_FALSE(closed.Close());

    clsFile big;
    ASSERT_TRUE(big.Open("/dev/full", "wb"));
    ASSERT_TRUE(big.UseBlocks(4096));
    const std::string block(1 << 20, 'x');
    EXPECT_FALSE(big.WriteBytes(block.data(), static_cast<int>(block.size())));
    EXPECT_FALSE(big.IsOk());
    big.Close();
}

std::string Held(std::span<const unsigned char> held) {
    return {reinterpret_cast<const char*>(held.data()), held.size()};
}

// HeldAhead shows the bytes the next reads take, as the block holds them,
// without reading or moving anything; a byte changed there is the one read.
TEST(ClsfileBlocks, HeldAheadShowsTheNextBytesAndReadsTakeThemAsChanged) {
    TempDir dir;
    std::mt19937 rng(11);
    const std::string bytes = Noise(rng, 10000);
    WriteWholeFile(dir.File("in.bin"), bytes);
    clsFile file;
    OpenWith(file, dir.File("in.bin"), "rb", 4096);
    EXPECT_TRUE(file.HeldAhead().empty()); // nothing read yet
    EXPECT_EQ(file.GetChar(), static_cast<unsigned char>(bytes[0]));
    std::span<unsigned char> held = file.HeldAhead();
    EXPECT_EQ(Held(held), bytes.substr(1, 4095));
    EXPECT_EQ(file.Tell(), 1);
    EXPECT_EQ(file.HeldAhead().data(), held.data());
    held[0] = 'X';
    held[4] = 'Y';
    EXPECT_EQ(file.GetChar(), 'X');
    std::string next(4, '\0');
    ASSERT_EQ(file.Read(next.data(), 4), 4);
    EXPECT_EQ(next, bytes.substr(2, 3) + "Y");
    EXPECT_EQ(file.HeldAhead().size(), 4090u);
    // Once the block is taken, the next one as the file holds it.
    std::string rest(4090, '\0');
    ASSERT_EQ(file.Read(rest.data(), 4090), 4090);
    EXPECT_TRUE(file.HeldAhead().empty());
    EXPECT_EQ(file.GetChar(), static_cast<unsigned char>(bytes[4096]));
    EXPECT_EQ(Held(file.HeldAhead()), bytes.substr(4097, 4095));

    // Nothing without blocks, nor while writing.
    clsFile plain;
    OpenWith(plain, dir.File("in.bin"), "rb", 0);
    EXPECT_EQ(plain.GetChar(), static_cast<unsigned char>(bytes[0]));
    EXPECT_TRUE(plain.HeldAhead().empty());
    clsFile out;
    OpenWith(out, dir.File("out.bin"), "wb", 4096);
    EXPECT_TRUE(out.PutChar('a'));
    EXPECT_TRUE(out.HeldAhead().empty());
}

TEST(ClsfileBlocks, NeedsAStreamAndEndsWithClose) {
    clsFile none;
    EXPECT_FALSE(none.UseBlocks(4096));
    EXPECT_FALSE(none.InBlockMode());

    TempDir dir;
    WriteWholeFile(dir.File("in.bin"), "abc");
    clsFile file;
    OpenWith(file, dir.File("in.bin"), "rb", 1); // taken as the smallest block
    EXPECT_TRUE(file.InBlockMode());
    EXPECT_EQ(file.GetChar(), 'a');
    ASSERT_TRUE(file.Close());
    EXPECT_FALSE(file.InBlockMode());
    EXPECT_EQ(file.GetChar(), -1);
    ASSERT_TRUE(file.Open(dir.File("in.bin").c_str(), "rb"));
    EXPECT_FALSE(file.InBlockMode());
    EXPECT_EQ(file.GetChar(), 'a');
}

} // namespace
