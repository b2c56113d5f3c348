// What a load leaves of a text cell and a row: a text cell read from its file
// form holds what a clsString read from the same bytes holds, at every
// length around the places where the reading changes (the cell's own bytes,
// the stack buffer of the reader, the clsString beyond it), plain and under
// a key; a form cut short or lying about its length fails and leaves the
// text as it was; the counted-text order of the cells is clsString's. And
// the row keeps no more than two words for its cells.
#include "table/Clsfield.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "table/Clsrow.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zorvan;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

constexpr int kKeyA = 0x3C5A9E71;
constexpr int kKeyB = 0;

// The file form of a text, as a text cell writes it.
std::string FileFormOf(const std::string& text, int keyA, int keyB) {
    TempDir dir;
    clsTStringField cell;
    cell.SetString(clsString(std::string_view(text)), 0);
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("text.bin").c_str(), "wb"));
    EXPECT_TRUE(cell.WriteToFile(keyA, keyB, file));
    EXPECT_TRUE(file.Close());
    return testsupport::ReadWholeFile(dir.File("text.bin"));
}

struct Read {
    int answer = 0;
    std::string text;
};

// Reads bytes into a text cell that holds before; the cell's answer and text.
Read IntoCell(const std::string& bytes, const std::string& before, int keyA, int keyB) {
    TempDir dir;
    WriteWholeFile(dir.File("text.bin"), bytes);
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("text.bin").c_str(), "rb"));
    clsTStringField cell;
    cell.SetString(clsString(std::string_view(before)), 0);
    const int answer = cell.ReadFromFile(keyA, keyB, file);
    return {answer, std::string(cell.ShownText())};
}

// Reads bytes into a clsString, the way every other text value is read.
Read IntoString(const std::string& bytes, int keyA, int keyB) {
    TempDir dir;
    WriteWholeFile(dir.File("text.bin"), bytes);
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("text.bin").c_str(), "rb"));
    clsString text;
    const bool ok = FieldValue<clsString>::ReadFile(keyA, keyB, file, text);
    return {ok ? 1 : -1, std::string(text.View())};
}

std::string Pattern(int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

TEST(TextCellLoad, ReadsEveryLengthAsAStringDoes) {
    const int lengths[] = {0, 1, CellText::kInlineBytes, CellText::kInlineBytes + 1, 26, 255, 256,
                           257, 4000};
    for (const int length : lengths) {
        for (const int key : {0, kKeyA}) {
            SCOPED_TRACE("length " + std::to_string(length) + " key " + std::to_string(key));
            const std::string text = Pattern(length);
            const std::string form = FileFormOf(text, key, kKeyB);
            const Read cell = IntoCell(form, "what was there", key, kKeyB);
            EXPECT_EQ(cell.answer, 1);
            EXPECT_EQ(cell.text, text);
            const Read string = IntoString(form, key, kKeyB);
            EXPECT_EQ(string.answer, 1);
            EXPECT_EQ(cell.text, string.text);
        }
    }
}

TEST(TextCellLoad, DamagedFormFailsAndKeepsTheText) {
    const std::string before = "a text longer than the cell's own bytes";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string shortForm = FileFormOf(Pattern(20), 0, 0);
    const std::string longForm = FileFormOf(Pattern(600), 0, 0);
    const std::vector<Case> cases = {
        {"no bytes at all", ""},
        {"a count cut short", "\x80"},
        {"a short text cut short", shortForm.substr(0, shortForm.size() - 1)},
        {"a long text cut short", longForm.substr(0, longForm.size() - 1)},
        // A count of about 2^28 bytes with three bytes after it: nothing is
        // allocated for bytes the file does not hold.
        {"a count far beyond the file", std::string("\xFF\xFF\xFF\x7F") + "abc"},
        {"a negative count", std::string("\xFF\xFF\xFF\xFF\x0F") + "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read cell = IntoCell(c.bytes, before, 0, 0);
        EXPECT_EQ(cell.answer, -1);
        EXPECT_EQ(cell.text, before);
        EXPECT_EQ(IntoString(c.bytes, 0, 0).answer, -1) << "a clsString refuses it too";
    }
}

TEST(TextCellLoad, CellsOrderTextsAsStringsDo) {
    const std::vector<std::string> texts = {"",    "a",  "A",   "ab",        "aB", "b",
                                            "abc", "Ab", "zz",  "a\xE0",     "\xE0",
                                            Pattern(30), Pattern(31)};
    const auto sign = [](int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            SCOPED_TRACE("'" + a + "' against '" + b + "'");
            const clsString x{std::string_view(a)}, y{std::string_view(b)};
            EXPECT_EQ(CompareCellTexts(a, b), sign(x.Compare(y, false)));
            EXPECT_EQ(sign(quilbase::CompareTextViews(a, b, true)), sign(x.Compare(y, true)));
        }
    }
}

TEST(TextCellLoad, RowKeepsTwoWordsForItsCells) {
    // The block and either the shared layout or the row's own slot table,
    // which carries the count, the room and the layout in front of the slots.
    EXPECT_LE(sizeof(clsRowCells), 2 * sizeof(void*));
    EXPECT_LE(sizeof(clsRowData), 72u);
}
