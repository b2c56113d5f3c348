/*
 * Checks the string list, the pointer list and the memory and file streams through their public
 * calls. The list tests mostly fill a TStringList and compare its lines as plain strings, using
 * one shared helper. The stream tests write bytes, move the position and read back. Both groups
 * also check which exception a bad index, a refused duplicate or a missing file raises.
 */
#include "platform/vcl/core/Lists.h"

#include "platform/vcl/core/Streams.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Lines(const TStrings& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].Str());
    return out;
}

} // namespace

TEST(Lists, TextSplitsAtEveryLineEndAndJoinsWithCrLf) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
    };
    // The expected lines show that a line end closes a line rather than starting a new one: a lone
    // CR LF gives one empty line, while empty text gives none.
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
    TStringList list;
    list.SetText("x\ny");
    EXPECT_EQ(list.Text(), "x\r\ny\r\n");
}

TEST(Lists, NameValueLines) {
    TStringList list;
    list.Add("Server=alpha");
    list.Add("Empty=");
    list.Add("Path=a=b");
    EXPECT_EQ(list.Values("server"), "alpha");
    // Only the first equals sign splits name from value, so the value may hold more of them.
    EXPECT_EQ(list.Values("Path"), "a=b");
    EXPECT_EQ(list.Names(2), "Path");
    list.SetValues("Server", "beta");
    list.SetValues("New", "1");
    // Setting an empty value removes the line, although Add accepted the same name with nothing
    // after the sign. The unknown name New was appended at the end.
    list.SetValues("Empty", "");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"Server=beta", "Path=a=b", "New=1"}));
}

TEST(Lists, SortedListsPlaceLinesAndHandleDuplicates) {
    TStringList list;
    list.SetSorted(true);
    list.Add("pera");
    list.Add("Mela");
    list.Add("banana");
    // Order and duplicates ignore case: after banana, Mela and pera, "MELA" matches the line at
    // index 1.
    EXPECT_EQ(list.Add("MELA"), 1); // ignored duplicate answers the existing place
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"banana", "Mela", "pera"}));
    EXPECT_EQ(list.IndexOf("PERA"), 2);
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    list.SetDuplicates(dupError);
    EXPECT_THROW(list.Add("banana"), EStringListError);
    list.SetDuplicates(dupAccept);
    list.Add("banana");
    // Three lines plus the accepted duplicate make four, so the Add that threw left nothing
    // behind.
    EXPECT_EQ(list.Count(), 4);
}

TEST(Lists, IndexesOutOfRangeThrow) {
    TStringList strings;
    strings.Add("a");
    EXPECT_THROW(strings.Strings(1), EStringListError);
    EXPECT_THROW(strings.Delete(-1), EStringListError);
    TList list;
    int x = 0;
    list.Add(&x);
    EXPECT_EQ(list.IndexOf(&x), 0);
    EXPECT_THROW(list.Items(1), EListError);
    // Remove answers the index the item had, and leaves the list empty for the First check.
    EXPECT_EQ(list.Remove(&x), 0);
    EXPECT_THROW(list.First(), EListError);
}

TEST(Lists, ChangeEventsWaitForTheLastEndUpdate) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    list.Add("a");
    EXPECT_EQ(changes, 1);
    list.BeginUpdate();
    list.Add("b");
    list.Add("c");
    EXPECT_EQ(changes, 1);
    list.EndUpdate();
    EXPECT_EQ(changes, 2);
}

TEST(Lists, FilesKeepTheBytesAndWriteCrLf) {
    testsupport::TempDir dir;
    AnsiString path(dir.File("lines.txt"));
    TStringList list;
    // The byte 0x80 is not valid UTF-8 on its own, so any text conversion on the way to the file
    // would show.
    list.Add("\x80 uno");
    list.Add("due");
    list.SaveToFile(path);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("lines.txt")), "\x80 uno\r\ndue\r\n");
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(Lines(back), Lines(list));
    EXPECT_THROW(back.LoadFromFile(AnsiString(dir.File("none.txt"))), EFOpenError);
}

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
    TMemoryStream m;
    m.WriteBuffer("abcdef", 6);
    EXPECT_EQ(m.Size(), 6);
    m.SetPosition(2);
    char buffer[8] = {};
    // From position 2 of 6 only four bytes remain, so Read answers a short count, while ReadBuffer
    // throws when it cannot fill the request.
    EXPECT_EQ(m.Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(m.Read(buffer, 1), 0);
    EXPECT_THROW(m.ReadBuffer(buffer, 1), EReadError);
    EXPECT_EQ(m.Seek(-100, soCurrent), 0);
    // Two past the end of six is position 8, so the write makes the size 9 and leaves bytes 6 and
    // 7 as the gap.
    m.Seek(2, soEnd);
    m.WriteBuffer("z", 1); // past the end: the gap is zero-filled
    ASSERT_EQ(m.Size(), 9);
    EXPECT_EQ(static_cast<char*>(m.Memory())[6], '\0');
    EXPECT_EQ(static_cast<char*>(m.Memory())[8], 'z');
}

TEST(Streams, FileStreamRoundTripAndErrors) {
    testsupport::TempDir dir;
    AnsiString path(dir.File("data.bin"));
    {
        // The inner block destroys the stream, closing the file before it is loaded again.
        TFileStream out(path, fmCreate);
        out.WriteBuffer("\x00\x01\x02", 3);
    }
    TMemoryStream m;
    m.LoadFromFile(path);
    EXPECT_EQ(m.Size(), 3);
    EXPECT_EQ(static_cast<unsigned char*>(m.Memory())[2], 2);
    EXPECT_THROW(TFileStream(AnsiString(dir.File("missing.bin")), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(AnsiString(dir.File("no/such/folder.bin")), fmCreate), EFCreateError);
}
