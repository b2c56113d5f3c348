// Tests of clsFile, the varint and the records of the binary formats. The
// damaged-input cases matter most: every length in these files may come from
// a damaged or hostile archive, and must never make a reader allocate what
// the file does not hold or read past what it has.
#include "QuilBase/Clsfile.h"

#include "tests/support/TempDir.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>

using namespace quilbase;
using namespace std::string_literals;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

// Goes through View, which carries a length, so zero bytes inside the text are kept.
std::string Bytes(const clsString& s) {
    return std::string(s.View());
}

// Passes the length explicitly; the binary samples contain zero bytes that would end a plain C
// string early.
clsString Text(const std::string& bytes) {
    clsString s;
    s.Assign(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

// A file holding `bytes`, opened for reading.
struct ReadFixture {
    // Declared before the file, so it is destroyed after it: the stream is gone by the time the
    // folder goes.
    TempDir dir;
    clsFile file;
    explicit ReadFixture(const std::string& bytes) {
        WriteWholeFile(dir.File("in.bin"), bytes);
        EXPECT_TRUE(file.Open(dir.File("in.bin").c_str(), "rb"));
    }
};

// Runs `write` on a new file, closes it and answers the file's bytes.
template <class F> std::string Written(F write) {
    TempDir dir;
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("out.bin").c_str(), "wb"));
    write(file);
    // Closing comes before reading back, because buffered bytes may reach the disk only then.
    EXPECT_TRUE(file.Close());
    return ReadWholeFile(dir.File("out.bin"));
}

// A value and the exact bytes it must be written as; used for the text and the file varints alike.
struct VarCase {
    std::uint64_t value;
    std::string bytes;
};

// Groups of seven bits, lowest first, with the high bit set on all bytes but the last. 300 is 2 *
// 128 + 44, so the first byte is 44 with the high bit, AC, and the second is 02. Many values sit
// on both sides of a length change, such as 127 with one byte and 128 with two. The largest 64-bit
// values need ten bytes.
const VarCase kVarCases[] = {
    {0, "\x00"s},
    {1, "\x01"s},
    {127, "\x7F"s},
    {128, "\x80\x01"s},
    {300, "\xAC\x02"s},
    {16383, "\xFF\x7F"s},
    {16384, "\x80\x80\x01"s},
    {2097151, "\xFF\xFF\x7F"s},
    {2097152, "\x80\x80\x80\x01"s},
    {INT32_MAX, "\xFF\xFF\xFF\xFF\x07"s},
    {UINT32_MAX, "\xFF\xFF\xFF\xFF\x0F"s},
    {std::uint64_t{1} << 32, "\x80\x80\x80\x80\x10"s},
    {std::uint64_t{1} << 63, "\x80\x80\x80\x80\x80\x80\x80\x80\x80\x01"s},
    {UINT64_MAX, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"s},
};

} // namespace

// --- Varints in a text ----------------------------------------------------------

TEST(ClsfileVarint, ByteFormsAndRoundTripsInAText) {
    for (const auto& c : kVarCases) {
        // The leading x puts the varint at position 1, which shows that appending keeps the
        // existing text and that the readers honour the position they are given.
        clsString s("x");
        s.AppendVarUInt64(c.value);
        EXPECT_EQ(Bytes(s), "x" + c.bytes) << c.value;
        // Where the value fits in 32 bits, the narrower writer must produce the same bytes.
        if (c.value <= UINT32_MAX) {
            clsString s32;
            s32.AppendVarUInt32(static_cast<std::uint32_t>(c.value));
            EXPECT_EQ(Bytes(s32), c.bytes) << c.value;
        }
        int pos = 1;
        EXPECT_EQ(s.ReadVarUInt64(pos), c.value);
        EXPECT_EQ(pos, s.Length());
        pos = 1;
        std::uint64_t value = 0;
        // The checked overload reports success and delivers the value through its second argument;
        // on complete input both overloads must advance the position equally.
        EXPECT_TRUE(s.ReadVarUInt64(pos, value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(pos, s.Length());
    }
}

TEST(ClsfileVarint, ReaderWithMoreBytesAfterTheValue) {
    // Nine, ten and eleven bytes from the value's start to the end of the text.
    for (const auto& c : kVarCases) {
        for (const int tail : {0, 1, 9, 10}) {
            clsString s("x");
            s.AppendVarUInt64(c.value);
            const int end = s.Length();
            // The filler bytes have the high bit set and a non-zero payload. A reader that went
            // past the end of the varint would go on collecting groups, and both its value and its
            // position would come out wrong.
            for (int i = 0; i < tail; ++i)
                s += '\x81';
            int pos = 1;
            EXPECT_EQ(s.ReadVarUInt64(pos), c.value) << c.value << " tail " << tail;
            EXPECT_EQ(pos, end);
        }
    }
}

// The two overloads treat incomplete input differently. The unchecked one returns what it has
// collected and moves to the end: 85 81 gives 5 + 1 * 128 = 133. The checked one answers false and
// changes neither the position nor the value. A position outside the text reads nothing in both.
TEST(ClsfileVarint, BufferReaderStaysInsideTheText) {
    struct Case {
        const char* name;
        std::string bytes;
        int pos;
        std::uint64_t value; // unchecked reader
        int posAfter;
        bool complete; // checked reader
    } cases[] = {
        {"pos at the end", "\x05"s, 1, 0, 1, false},
        {"negative pos", "\x05"s, -1, 0, -1, false},
        {"empty text", ""s, 0, 0, 0, false},
        {"cut off after two bytes", "\x80\x80"s, 0, 0, 2, false},
        {"cut off keeps its groups", "\x85\x81"s, 0, 5 + (1 << 7), 2, false},
        {"second of two", "\x05\x7F"s, 1, 127, 2, true},
        // Longer than ten bytes: the extra groups add nothing, the scan ends
        // at the byte with the high bit clear.
        {"overlong", std::string(14, '\xFF') + "\x00"s, 0, UINT64_MAX, 15, true},
        {"overlong zero", std::string(12, '\x80') + "\x00"s, 0, 0, 13, true},
    };
    for (const auto& c : cases) {
        clsString s = Text(c.bytes);
        int pos = c.pos;
        EXPECT_EQ(s.ReadVarUInt64(pos), c.value) << c.name;
        EXPECT_EQ(pos, c.posAfter) << c.name;
        pos = c.pos;
        // A marker value, so that an untouched output can be told from one set to 0.
        std::uint64_t value = 99;
        EXPECT_EQ(s.ReadVarUInt64(pos, value), c.complete) << c.name;
        if (!c.complete) {
            EXPECT_EQ(pos, c.pos) << c.name;
            EXPECT_EQ(value, 99u) << c.name;
        }
    }
}

// --- Varints and numbers in a file ------------------------------------------------

TEST(ClsfileVarint, FileWriterAndReaderAgree) {
    for (const auto& c : kVarCases) {
        // The file routines work with 32-bit values, so the larger rows do not apply.
        if (c.value > UINT32_MAX) continue;
        // Goes through the unsigned type to keep the bit pattern: UINT32_MAX becomes -1, which
        // must be written as the same five bytes.
        int value = static_cast<int>(static_cast<std::uint32_t>(c.value));
        std::string bytes = Written(
            [&](clsFile& f) { EXPECT_EQ(f.WriteVarInt(value), static_cast<int>(c.bytes.size())); });
        EXPECT_EQ(bytes, c.bytes) << c.value;
        ReadFixture in(bytes);
        EXPECT_EQ(in.file.ReadVarInt(), value);
        // End of file right after the value proves that the reader took the whole varint.
        EXPECT_EQ(in.file.GetChar(), -1);
    }
    // Negative values are their 32-bit pattern: always five bytes.
    EXPECT_EQ(Written([](clsFile& f) { EXPECT_EQ(f.WriteVarInt(-1), 5); }),
              "\xFF\xFF\xFF\xFF\x0F"s);
    // INT_MIN has only bit 31 set. Four groups cover bits 0 to 27, so the bit is the fourth of the
    // fifth group, which makes the last byte 08.
    EXPECT_EQ(Written([](clsFile& f) { f.WriteVarInt(INT_MIN); }), "\x80\x80\x80\x80\x08"s);
    ReadFixture in("\xFF\xFF\xFF\xFF\x0F\x80\x80\x80\x80\x08"s);
    EXPECT_EQ(in.file.ReadVarInt(), -1);
    EXPECT_EQ(in.file.ReadVarInt(), INT_MIN);
}

// Unlike the text reader, the file reader gives 0 for a cut-off varint instead of the groups read
// so far. Overlong input is consumed up to its last byte, so the byte after it, 2A, is still read
// in its place.
TEST(ClsfileVarint, FileReaderAtTheEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        int value;
        bool complete;
        int next; // the byte after the varint, -1 at the end
    } cases[] = {
        {"empty file", ""s, 0, false, -1},
        {"only a continuation byte", "\x80"s, 0, false, -1},
        {"cut off after four bytes", "\xFF\xFF\xFF\xFF"s, 0, false, -1},
        // The writers never go beyond five bytes; longer input is read whole and
        // only its first 32 bits count.
        {"seven bytes", "\x81\x80\x80\x80\x80\x80\x00\x2A"s, 1, true, 0x2A},
        {"fifth byte above 4 bits", "\xFF\xFF\xFF\xFF\x7F\x2A"s, -1, true, 0x2A},
    };
    for (const auto& c : cases) {
        ReadFixture unchecked(c.bytes);
        EXPECT_EQ(unchecked.file.ReadVarInt(), c.value) << c.name;
        EXPECT_EQ(unchecked.file.GetChar(), c.next) << c.name;

        // A second fixture, because the first reader has already moved through its file.
        ReadFixture checked(c.bytes);
        int value = 99;
        EXPECT_EQ(checked.file.ReadVarInt(value), c.complete) << c.name;
        // The checked file reader also sets the value when it fails: 99 becomes 0, where the
        // checked text reader would have left 99 alone.
        EXPECT_EQ(value, c.value) << c.name;
    }
    clsFile none;
    int value = 99;
    EXPECT_EQ(none.ReadVarInt(), 0);
    EXPECT_FALSE(none.ReadVarInt(value));
    EXPECT_EQ(value, 0);
    // A byte count of 0 is how this writer reports failure, as a varint has at least one byte.
    EXPECT_EQ(none.WriteVarInt(5), 0);
}

TEST(ClsfileNumber, RecordsAndTheCounter) {
    // A number record is the byte 01 followed by the value as a varint, so 300 takes three bytes.
    EXPECT_EQ(Written([](clsFile& f) { EXPECT_TRUE(f.WriteNumber(5)); }), "\x01\x05"s);
    EXPECT_EQ(Written([](clsFile& f) { EXPECT_TRUE(f.WriteNumber(300)); }), "\x01\xAC\x02"s);

    // The counter lives with the object, across Close and Open.
    TempDir dir;
    clsFile file;
    ASSERT_TRUE(file.Open(dir.File("a.bin").c_str(), "wb"));
    EXPECT_TRUE(file.WriteNextNumber());
    EXPECT_TRUE(file.WriteNextNumber());
    // Opens a second file on the same object without closing the first. The bytes of a.bin must
    // still arrive, and the counter goes on, so b.bin starts with 3.
    ASSERT_TRUE(file.Open(dir.File("b.bin").c_str(), "wb"));
    EXPECT_TRUE(file.WriteNextNumber());
    EXPECT_EQ(file.RecordCounter(), 3);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(dir.File("a.bin")), "\x01\x01\x01\x02"s);
    EXPECT_EQ(ReadWholeFile(dir.File("b.bin")), "\x01\x03"s);

    clsFile none;
    EXPECT_FALSE(none.WriteNumber(1));
}

// --- Counted strings --------------------------------------------------------------

TEST(ClsfileCounted, WriteToForms) {
    // The result counts the bytes written, length prefix included: 200 characters need the prefix
    // C8 01 and give 202. An empty text without a prefix answers 0, the same as a failed write, so
    // 0 alone does not tell the two apart.
    struct Case {
        std::string text;
        bool withLength;
        std::string bytes;
        int result;
    } cases[] = {
        {"abc", true,
         "\x03"
         "abc",
         4},
        {"abc", false, "abc", 3},
        {"", true, "\x00"s, 1},
        {"", false, "", 0},
        {"a\0b"s, true,
         "\x03"
         "a\0b"s,
         4},
        {std::string(200, 'x'), true, "\xC8\x01" + std::string(200, 'x'), 202},
    };
    for (const auto& c : cases) {
        clsString text = Text(c.text);
        std::string bytes =
            Written([&](clsFile& f) { EXPECT_EQ(text.WriteTo(f, c.withLength), c.result); });
        EXPECT_EQ(bytes, c.bytes) << c.text.size();
    }
    clsFile none;
    // Without an open stream nothing is written and the count is 0.
    EXPECT_EQ(clsString("abc").WriteTo(none, true), 0);
}

TEST(ClsfileCounted, RoundTripsOneAfterAnother) {
    // Covers an empty text, a zero byte in the middle, a length beyond 64 KiB and bytes above 7F.
    // They are written back to back, so one misread length would also spoil the texts after it.
    const std::string texts[] = {"", "abc", "a\0b"s, std::string(70000, 'q'), "\xFF\x80"s};
    std::string bytes = Written([&](clsFile& f) {
        for (const auto& t : texts)
            Text(t).WriteTo(f, true);
    });
    ReadFixture in(bytes);
    for (const auto& t : texts) {
        // Starts with a content of its own, so that the empty text is seen to replace it.
        clsString s("old");
        EXPECT_TRUE(s.ReadCounted(in.file)) << t.size();
        EXPECT_EQ(Bytes(s), t);
    }
    clsString s;
    EXPECT_FALSE(s.ReadCounted(in.file)); // nothing left
}

// The stored length is only a claim. C0 84 3D says 64 + 4 * 128 + 61 * 16384 = 1000000 while three
// bytes follow: the reader keeps those three and answers false. Negative lengths keep nothing, and
// neither does the seven-byte length, whose low 32 bits come out as -1.
TEST(ClsfileCounted, DamagedLengthsFailWithoutHugeAllocations) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text; // what the reader keeps
    } cases[] = {
        {"empty file", "", ""},
        {"length cut off", "\x80"s, ""},
        {"length cut off after four bytes", "\xFF\xFF\xFF\xFF"s, ""},
        {"short by three",
         "\x05"
         "ab"s,
         "ab"},
        {"length and nothing else", "\x03"s, ""},
        {"negative length",
         "\xFF\xFF\xFF\xFF\x0F"
         "abc"s,
         ""},
        {"most negative length",
         "\x80\x80\x80\x80\x08"
         "abc"s,
         ""},
        {"INT_MAX length",
         "\xFF\xFF\xFF\xFF\x07"
         "abc"s,
         "abc"},
        {"length past 32 bits",
         "\xFF\xFF\xFF\xFF\xFF\xFF\x07"
         "abc"s,
         ""},
        {"a million, three bytes there",
         "\xC0\x84\x3D"
         "abc"s,
         "abc"},
    };
    for (const auto& c : cases) {
        ReadFixture in(c.bytes);
        clsString s("old");
        EXPECT_FALSE(s.ReadCounted(in.file)) << c.name;
        EXPECT_EQ(Bytes(s), c.text) << c.name;
        // The bound that matters here: memory follows the bytes present in the file, not the
        // length it claims.
        EXPECT_LE(s.Capacity(), 16) << c.name;
        // A short or damaged record is reported by the return value and does not put the stream
        // into an error state.
        EXPECT_TRUE(in.file.IsOk()) << c.name;
    }
}

TEST(ClsfileCounted, ReadFromReadsWhatIsThere) {
    ReadFixture in("abcdef");
    clsString s;
    // Reading zero bytes succeeds, a negative count fails, and neither leaves a buffer behind.
    EXPECT_TRUE(s.ReadFrom(in.file, 0));
    EXPECT_FALSE(s.ReadFrom(in.file, -1));
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_TRUE(s.ReadFrom(in.file, 2));
    EXPECT_EQ(Bytes(s), "ab");
    // The bytes after the text are NUL up to the capacity.
    for (int i = s.Length(); i <= s.Capacity(); ++i)
        EXPECT_EQ(s.Buffer()[i], '\0') << i;
    // Asking for more than there is gives false but keeps the four bytes that were left, so a
    // caller must look at the answer and not just at the text.
    EXPECT_FALSE(s.ReadFrom(in.file, INT_MAX));
    EXPECT_EQ(Bytes(s), "cdef");
    EXPECT_LE(s.Capacity(), 8);
    EXPECT_FALSE(s.ReadFrom(in.file, 1)); // at the end
    EXPECT_FALSE(s.HasBuffer());

    clsFile none;
    EXPECT_FALSE(s.ReadFrom(none, 3));
    // With no stream even a read of zero bytes fails, unlike the same call on an open file above.
    EXPECT_FALSE(s.ReadFrom(none, 0));
    EXPECT_FALSE(s.ReadCounted(none));
}

// A pipe cannot say how much it holds: the reader grows with what arrives.
TEST(ClsfileCounted, StreamsOfUnknownLength) {
    // The prefix 80 80 0C is 12 * 16384 = 196608, three times 64 KiB, so the reader has to grow
    // its buffer more than once.
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::size_t kept;
    } cases[] = {
        {"long text, whole", "\x80\x80\x0C" + std::string(196608, 'p'), true, 196608},
        {"INT_MAX length, ten bytes", "\xFF\xFF\xFF\xFF\x07" + std::string(10, 'p'), false, 10},
        {"long text, cut short", "\x80\x80\x0C" + std::string(150000, 'p'), false, 150000},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string fifo = dir.File("pipe");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opening a pipe blocks until the other end is opened as well, so the writer needs a
        // thread of its own; in a single thread neither open would return.
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        });
        clsFile file;
        ASSERT_TRUE(file.Open(fifo.c_str(), "rb"));
        // The reader cannot cap the claimed length by a known rest here, and -1 is how it learns
        // that.
        EXPECT_EQ(file.Remaining(), -1) << c.name;
        clsString s;
        EXPECT_EQ(s.ReadCounted(file), c.ok) << c.name;
        EXPECT_EQ(static_cast<std::size_t>(s.Length()), c.kept) << c.name;
        // At most the first 64 KiB step, or twice what really came.
        EXPECT_LE(s.Capacity(), std::max(65536, 2 * static_cast<int>(c.kept)) + 2) << c.name;
        // The content is checked after the growth steps, as a wrong offset while growing would
        // leave bytes other than p.
        EXPECT_EQ(s.View().find_first_not_of('p'), std::string_view::npos) << c.name;
        file.Close();
        // The thread must be joined before its object is destroyed, or the program would be
        // terminated. It also refers to the bytes of this case.
        writer.join();
    }
}

// --- Writes that fail -------------------------------------------------------------

TEST(ClsfileWrite, FailuresOnAFullDevice) {
    // On Linux this device accepts an open but fails writes with a full-disk error.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    clsFile small;
    ASSERT_TRUE(small.Open("/dev/full", "wb"));
    small.WriteNumber(5);
    clsString("abc").WriteTo(small, true);
    // The bytes were only buffered: losing them at close is a failure.
    EXPECT_FALSE(small.Close());

    clsFile big;
    ASSERT_TRUE(big.Open("/dev/full", "wb"));
    // One MiB is more than the stream buffers, so here the error appears in the write itself and
    // not first at close.
    std::string block(1 << 20, 'x');
    EXPECT_FALSE(big.WriteBytes(block.data(), static_cast<int>(block.size())));
    // The error sticks: the later number, text and flush fail as well, so a caller may check once
    // after a series of writes.
    EXPECT_FALSE(big.IsOk());
    EXPECT_FALSE(big.WriteNumber(5));
    EXPECT_EQ(Text(block).WriteTo(big, false), 0);
    EXPECT_FALSE(big.Flush());
    big.Close();
}

// --- Positions and bytes ------------------------------------------------------------

TEST(ClsfileBasics, WithoutAStream) {
    clsFile f;
    char buffer[4];
    EXPECT_FALSE(f.IsOk());
    // Without a stream the end counts as reached, so a loop that reads until Eof stops.
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.Tell(), -1);
    // A negative position is a request to stay put and answers true even with no stream; position
    // 0 is a real move and fails.
    EXPECT_TRUE(f.Seek(-5));
    EXPECT_FALSE(f.Seek(0));
    EXPECT_FALSE(f.SeekEnd());
    EXPECT_FALSE(f.Rewind());
    EXPECT_FALSE(f.PutChar('a'));
    EXPECT_EQ(f.GetChar(), -1);
    EXPECT_EQ(f.Read(buffer, 4), 0);
    EXPECT_FALSE(f.WriteBytes("ab", 2));
    EXPECT_FALSE(f.Flush());
    EXPECT_EQ(f.Remaining(), -1);
    // Closing with nothing open is a success, so Close may be called twice.
    EXPECT_TRUE(f.Close());
}

TEST(ClsfileBasics, PositionsAndBytes) {
    TempDir dir;
    clsFile f;
    ASSERT_TRUE(f.Open(dir.File("p.bin").c_str(), "wb+"));
    // Writing nothing answers false, for an empty text as well as for a count of 0.
    EXPECT_FALSE(f.WriteText(clsString()));
    EXPECT_FALSE(f.WriteBytes("ab", 0));
    EXPECT_TRUE(f.WriteText("hello"));
    EXPECT_TRUE(f.PutChar('!'));
    EXPECT_EQ(f.Tell(), 6);
    EXPECT_TRUE(f.Seek(-5));
    EXPECT_EQ(f.Tell(), 6);
    // C requires a positioning call between writing and reading on a stream opened for both, so
    // this Seek is needed before the next GetChar.
    EXPECT_TRUE(f.Seek(1));
    EXPECT_EQ(f.GetChar(), 'e');
    // One byte was read from position 1, so the position is 2 and 4 of the 6 bytes are left.
    EXPECT_EQ(f.Remaining(), 4);
    char buffer[8] = {};
    // A short read returns the number of bytes delivered, not a failure.
    EXPECT_EQ(f.Read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "llo!");
    EXPECT_EQ(f.GetChar(), -1);
    EXPECT_TRUE(f.Eof());
    EXPECT_TRUE(f.IsOk()); // the end of the file is no error
    EXPECT_TRUE(f.Rewind());
    EXPECT_EQ(f.GetChar(), 'h');
    // Needed for the write that follows too: switching from reading back to writing takes a
    // positioning call, and the new bytes belong at the end.
    EXPECT_TRUE(f.SeekEnd());
    EXPECT_EQ(f.Tell(), 6);

    // The end measured once is measured again when the file has grown.
    EXPECT_EQ(f.Remaining(0), 0);
    EXPECT_TRUE(f.WriteText("abc"));
    EXPECT_TRUE(f.Seek(6));
    // Position 6 had 0 bytes left before the write; the three new ones must be seen now, or the
    // read below would be cut to nothing by an outdated end.
    EXPECT_EQ(f.Remaining(3), 3);
    clsString s;
    EXPECT_TRUE(s.ReadFrom(f, 3));
    EXPECT_EQ(Bytes(s), "abc");
}

TEST(ClsfileBasics, OpenAndNames) {
    TempDir dir;
    clsString missing = (dir.Path() + "/missing.bin").c_str();
    clsFile f;
    EXPECT_FALSE(f.Open(missing, "rb"));
    EXPECT_FALSE(f.IsOk());
    // The name is kept even though the open failed, which lets a caller name the file in a
    // message.
    EXPECT_EQ(f.Name(), missing);
    EXPECT_FALSE(f.Open(clsString(), "rb"));

    // With a mode the constructor opens at once; IsOk tells whether that worked.
    clsFile created(missing, "wb");
    EXPECT_TRUE(created.IsOk());
    EXPECT_EQ(created.Name(), missing);
    EXPECT_TRUE(created.Close());
    EXPECT_FALSE(created.IsOk());
}

// --- Whole-file routines ------------------------------------------------------------

TEST(ClsfileWhole, SizeAndReadability) {
    TempDir dir;
    WriteWholeFile(dir.File("empty"), "");
    WriteWholeFile(dir.File("three"), "abc");
    // An empty file has size 0 and can be read, while -1 marks a path that is no readable file:
    // missing, empty or a folder.
    struct Case {
        std::string path;
        std::int64_t size;
        bool readable;
    } cases[] = {
        {dir.File("missing"), -1, false},
        {dir.File("empty"), 0, true},
        {dir.File("three"), 3, true},
        {dir.Path(), -1, false}, // a folder is no file
        {"", -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileSize(c.path.c_str()), c.size) << c.path;
        EXPECT_EQ(FileCanRead(c.path.c_str()), c.readable) << c.path;
    }
}

TEST(ClsfileWhole, RemoveDeletesFilesOnly) {
    TempDir dir;
    WriteWholeFile(dir.File("f"), "x");
    std::filesystem::create_directory(dir.File("sub"));
    EXPECT_TRUE(RemoveFile(dir.File("f").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("f")));
    EXPECT_FALSE(RemoveFile(dir.File("f").c_str()));
    // The C library's remove would delete an empty folder on POSIX systems, so the refusal has to
    // come from RemoveFile itself.
    EXPECT_FALSE(RemoveFile(dir.File("sub").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
}

// The POSIX rename silently replaces an existing target. Both contents are compared afterwards,
// since a false answer alone would not show that b was left intact.
TEST(ClsfileWhole, RenameRefusesAnExistingTarget) {
    TempDir dir;
    WriteWholeFile(dir.File("a"), "A");
    WriteWholeFile(dir.File("b"), "B");
    EXPECT_FALSE(RenameFile(dir.File("a").c_str(), dir.File("b").c_str()));
    EXPECT_EQ(ReadWholeFile(dir.File("a")), "A");
    EXPECT_EQ(ReadWholeFile(dir.File("b")), "B");

    EXPECT_TRUE(RenameFile(dir.File("a").c_str(), dir.File("c").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("a")));
    EXPECT_EQ(ReadWholeFile(dir.File("c")), "A");

    EXPECT_FALSE(RenameFile(dir.File("missing").c_str(), dir.File("d").c_str()));
    EXPECT_FALSE(RenameFile(clsString(), dir.File("d").c_str()));
    // Separators of either kind reach the system as "/".
    std::string backslashed = dir.Path() + "\\c";
    // After the rename above c exists and a does not, so success here shows that the backslash was
    // taken as a separator and not as part of a file name.
    EXPECT_TRUE(RenameFile(backslashed.c_str(), dir.File("e").c_str()));
    EXPECT_EQ(ReadWholeFile(dir.File("e")), "A");
}

// --- Keyed records and dates --------------------------------------------------------

namespace {

// The two halves of the key used in these tests. What matters is that they are not zero and differ
// from each other.
constexpr std::uint32_t kLow = 0x12345678u;
constexpr std::uint32_t kHigh = 0x9ABCDEF0u;

clsDateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int ms = 0) {
    clsDateTime date;
    EXPECT_TRUE(date.Set(y, mo, d, h, mi, ms));
    return date;
}

// Builds the four bytes of an int, lowest first, whatever the byte order of the machine: -123456
// is FFFE1DC0 and gives C0 1D FE FF. The cast to unsigned makes the shift of a negative number
// well defined.
std::string LittleEndian(int value) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] =
            static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return b;
}

} // namespace

// The records follow one another with nothing to name their kind, so the reads below must come in
// the order of the writes and with the same key. A record read one byte short or long would upset
// those after it.
TEST(ClsfileKeyed, EveryRecordKindRoundTrips) {
    const clsDateTime when = Date(2020, 5, 17, 10, 30, 45123);
    for (std::uint32_t low : {0u, kLow}) {
        const std::uint32_t high = low ? kHigh : 0;
        std::string bytes = Written([&](clsFile& f) {
            EXPECT_TRUE(f.WriteNumber(7));
            EXPECT_EQ(f.WriteVarInt(-2), 5);
            EXPECT_EQ(clsString("plain").WriteTo(f, true), 6);
            EXPECT_TRUE(f.WriteString(low, high, "keyed \x80 text"));
            EXPECT_TRUE(f.WriteString(low, high, clsString()));
            int n = -123456;
            // A keyed int has no writer of its own in this test: its four bytes go through
            // WriteKeyed and come back through ReadInt, which fixes the byte order in the file.
            EXPECT_TRUE(f.WriteKeyed(low, high, LittleEndian(n).data(), 4));
            EXPECT_TRUE(f.WriteDateTime(low, high, when));
            EXPECT_TRUE(f.WriteDateTime(low, high, clsDateTime()));
        });
        ReadFixture in(bytes);
        clsFile& f = in.file;
        EXPECT_EQ(f.GetChar(), 1);
        EXPECT_EQ(f.ReadVarInt(), 7);
        EXPECT_EQ(f.ReadVarInt(), -2);
        clsString s;
        EXPECT_TRUE(s.ReadCounted(f));
        EXPECT_EQ(s.View(), "plain");
        EXPECT_TRUE(f.ReadString(low, high, s));
        EXPECT_EQ(s.View(), "keyed \x80 text");
        EXPECT_TRUE(f.ReadString(low, high, s));
        EXPECT_TRUE(s.IsEmpty());
        int n = 0;
        EXPECT_TRUE(f.ReadInt(low, high, n));
        EXPECT_EQ(n, -123456);
        // Starts as a real date, so that the empty record at the end has to overwrite something.
        clsDateTime date = Date(1999, 1, 1);
        EXPECT_TRUE(f.ReadDateTime(low, high, date));
        EXPECT_EQ(date, when);
        EXPECT_TRUE(f.ReadDateTime(low, high, date));
        EXPECT_EQ(date, clsDateTime());
        EXPECT_EQ(f.GetChar(), -1);
    }
}

TEST(ClsfileKeyed, KeyZeroLeavesTheBytesPlain) {
    EXPECT_EQ(Written([](clsFile& f) { f.WriteString(0, 0, "abc"); }), "\x03"
                                                                       "abc");
    // WriteKeyed adds no length; the reader has to know how many bytes to expect.
    EXPECT_EQ(Written([](clsFile& f) { f.WriteKeyed(0, 0, "\x01\x02", 2); }), "\x01\x02");
    // With a key only the bytes change: the length stays a plain varint.
    std::string keyed = Written([](clsFile& f) { f.WriteString(kLow, kHigh, "abc"); });
    // Stops the test if the size is wrong, because the next lines index into the bytes.
    ASSERT_EQ(keyed.size(), 4u);
    EXPECT_EQ(keyed[0], '\x03');
    EXPECT_NE(keyed.substr(1), "abc");
    // The writer leaves its text as it was.
    clsString text("abc");
    Written([&](clsFile& f) { f.WriteString(kLow, kHigh, text); });
    EXPECT_EQ(text.View(), "abc");
    // The empty date is one byte 00 under any key.
    EXPECT_EQ(Written([](clsFile& f) { f.WriteDateTime(kLow, kHigh, clsDateTime()); }), "\x00"s);
    // The record is a length of 8 and then the packed bytes of the date: 07 D0 is 2000, then 1
    // January is followed by the 2nd day, 3 hours and 4 minutes as 01 02 03 04, and 13 8E is 5006
    // ms.
    EXPECT_EQ(Written([](clsFile& f) { f.WriteDateTime(0, 0, Date(2000, 1, 2, 3, 4, 5006)); }),
              "\x08\x07\xD0\x01\x02\x03\x04\x13\x8E"s);
}

// The three kinds of record fail differently when cut short. A string keeps the bytes that came,
// an int leaves the caller's variable as it was, and a date is set to the empty value. Callers
// that ignore the answer therefore see different leftovers.
TEST(ClsfileKeyed, DamagedAndMissingRecords) {
    {
        ReadFixture in("\x07\x01\x02\x03"s); // keyed string cut short
        clsString s;
        EXPECT_FALSE(in.file.ReadString(kLow, kHigh, s));
        EXPECT_EQ(s.Length(), 3);
    }
    {
        ReadFixture in("\x01\x02\x03"s); // three bytes of a four-byte integer
        int n = 42;
        EXPECT_FALSE(in.file.ReadInt(0, 0, n));
        EXPECT_EQ(n, 42);
    }
    {
        ReadFixture in("\x05\x01\x02"s); // a date cut short reads as no date
        clsDateTime date = Date(2001, 2, 3);
        EXPECT_FALSE(in.file.ReadDateTime(0, 0, date));
        EXPECT_EQ(date, clsDateTime());
    }
    clsFile none;
    clsString s("old");
    int n = 42;
    clsDateTime date = Date(2001, 2, 3);
    EXPECT_FALSE(none.ReadString(kLow, kHigh, s));
    // With no stream the old text is dropped as well, not kept.
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_FALSE(none.ReadInt(0, 0, n));
    EXPECT_EQ(n, 42);
    EXPECT_FALSE(none.WriteString(0, 0, "x"));
    EXPECT_FALSE(none.WriteDateTime(0, 0, date));
    EXPECT_FALSE(none.WriteKeyed(0, 0, "x", 1));
    EXPECT_FALSE(none.ReadDateTime(0, 0, date));
}

// The older form is four bytes without a length, holding a day number and hence no time of day.
TEST(ClsfileKeyed, OlderDateFormReadsDayNumbers) {
    // Written as the older files held them: a keyed day number.
    std::string bytes = Written([](clsFile& f) {
        f.WriteKeyed(kLow, kHigh, LittleEndian(730406).data(), 4); // 1 January 2000
        f.WriteKeyed(0, 0, LittleEndian(730407).data(), 4);
    });
    // The two extra bytes make a third record that is too short.
    ReadFixture in(bytes + "\x01\x02"s);
    EXPECT_FALSE(in.file.OlderDateForm());
    // Has to follow the open, because opening a file sets the form back to the current one.
    in.file.SetOlderDateForm(true);
    clsDateTime date;
    EXPECT_TRUE(in.file.ReadDateTime(kLow, kHigh, date));
    EXPECT_EQ(date, Date(2000, 1, 1));
    EXPECT_TRUE(in.file.ReadDateTime(0, 0, date));
    EXPECT_EQ(date, Date(2000, 1, 2));
    EXPECT_FALSE(in.file.ReadDateTime(0, 0, date)); // two bytes left
    EXPECT_EQ(date, clsDateTime());
    // A failed read does not switch the form back.
    EXPECT_TRUE(in.file.OlderDateForm());

    // The form belongs to one file: another reads the current form, and a
    // new Open starts over.
    ReadFixture other(Written([&](clsFile& f) { f.WriteDateTime(0, 0, Date(2000, 1, 3)); }));
    EXPECT_TRUE(other.file.ReadDateTime(0, 0, date));
    EXPECT_EQ(date, Date(2000, 1, 3));
    // Reuses the object that still had the older form set, with a path that stays good as long as
    // the other fixture lives.
    EXPECT_TRUE(in.file.Open(other.dir.File("in.bin").c_str(), "rb"));
    EXPECT_FALSE(in.file.OlderDateForm());
}

// --- The file inquiry ---------------------------------------------------------------

TEST(ClsfileStat, FilesFoldersAndMissingPaths) {
    TempDir dir;
    WriteWholeFile(dir.File("arch.tar.gz"), "12345");
    const std::time_t stamp = 1589711445; // a fixed modification time
    // The first entry is the access time, the second the modification time; both get the same
    // fixed value.
    struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.File("arch.tar.gz").c_str(), times, 0), 0);
    clsDateTime expected;
    // Converted with the same local time rules as the stamp under test, so the comparison holds in
    // whichever zone the test runs.
    expected.SetFromTime(stamp);

    clsString path = (dir.Path() + "\\arch.tar.gz").c_str();
    // With a path alone the constructor only inquires about the file and opens nothing, which is
    // why IsOk is false while size, date and kind are filled in.
    clsFile file(path);
    EXPECT_FALSE(file.IsOk());
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsDirectory());
    EXPECT_EQ(file.Size(), 5);
    EXPECT_EQ(file.DateStamp(), expected);
    // The path was given with a backslash before the name; the split must accept it and leave the
    // folder without a trailing separator.
    EXPECT_EQ(file.Directory().ToStd(), dir.Path());
    EXPECT_EQ(file.Name().View(), "arch.tar.gz");

    clsFile folder(dir.Path().c_str());
    EXPECT_TRUE(folder.IsDirectory());
    EXPECT_FALSE(folder.IsFile());
    EXPECT_NE(folder.DateStamp(), clsDateTime());

    clsFile missing;
    // A missing path answers false, but it is still split into folder and name, with the
    // backslashes turned into slashes. Size and date stay at their empty values.
    EXPECT_FALSE(missing.Stat("C:\\no\\such.file"));
    EXPECT_FALSE(missing.IsFile());
    EXPECT_FALSE(missing.IsDirectory());
    EXPECT_EQ(missing.Size(), 0);
    EXPECT_EQ(missing.DateStamp(), clsDateTime());
    EXPECT_EQ(missing.Directory().View(), "C:/no");
    EXPECT_EQ(missing.Name().View(), "such.file");

    // Opened as well: the name becomes the whole path. Open closes first, and
    // closing clears the kind flags; the date stamp and the size stay.
    clsFile opened(path, "rb");
    EXPECT_TRUE(opened.IsOk());
    // Name changes its meaning with use: after an inquiry it is the last part of the path, after
    // an open it is the path as it was passed in.
    EXPECT_EQ(opened.Name(), path);
    EXPECT_FALSE(opened.IsFile());
    EXPECT_EQ(opened.Size(), 5);
    EXPECT_EQ(opened.DateStamp(), expected);
}
