// The stored forms of cell values, byte for byte: one golden table per form
// (file and buffer, plain and under a key) over every type letter, single and
// array; then forms that are cut short or lie about a length, which must fail
// cleanly without reading or allocating beyond the bytes that are there.
#include "table/Fieldvalue.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Scrambler.h"
#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"
#include "table/Fieldbytes.h"
#include "tests/support/Hex.h"
#include "tests/support/Tablecells.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace zorvan;
using testsupport::BytesOfHex;
using testsupport::Cell;
using testsupport::HexOf;
using testsupport::ReadWholeFile;
using testsupport::Str;
using testsupport::TempDir;
using testsupport::TheDate;
using testsupport::WriteWholeFile;

namespace {

constexpr int kKeyA = 0x2A5F3C91;
constexpr int kKeyB = 0x0000BEEF;

std::string Repeat(const std::string& hexPair, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " " + hexPair;
    return out;
}

clsString LongText(char c, int n) {
    return clsString(std::string(static_cast<std::size_t>(n), c));
}

struct GoldenCase {
    std::string name;
    char letter;
    std::function<void(clsField&)> set;
};

// Every type letter, single and array, with the values the tables below give
// in each form.
const std::vector<GoldenCase>& Cases() {
    static const std::vector<GoldenCase> cases = {
        {"T empty", 'T', [](clsField&) {}},
        {"T abc", 'T', [](clsField& f) { f.SetString("abc", 0); }},
        {"T long", 'T', [](clsField& f) { f.SetString(LongText('x', 200), 0); }},
        {"B true", 'B', [](clsField& f) { f.SetBool(true, 0); }},
        {"B false", 'B', [](clsField&) {}},
        {"C 12.34", 'C', [](clsField& f) { f.SetString("12.34", 0); }},
        {"C -1.5", 'C', [](clsField& f) { f.SetDouble(-1.5, 0); }},
        {"C 4 decimals", 'C',
         [](clsField& f) {
             dynamic_cast<clsTField<clsCurrency>&>(f).SetValue(clsCurrency::FromMantissa(12345, 4));
         }},
        {"D empty", 'D', [](clsField&) {}},
        {"D date", 'D', [](clsField& f) { f.SetDateTime(TheDate(), 0); }},
        {"F 1", 'F', [](clsField& f) { f.SetDouble(1.0, 0); }},
        {"F -2.5", 'F', [](clsField& f) { f.SetDouble(-2.5, 0); }},
        {"H A", 'H', [](clsField& f) { f.SetString("A", 0); }},
        {"H E9", 'H', [](clsField& f) { f.SetString("\xE9", 0); }},
        {"I -2", 'I', [](clsField& f) { f.SetInt(-2, 0); }},
        {"I 258", 'I', [](clsField& f) { f.SetInt(258, 0); }},
        {"L 258", 'L', [](clsField& f) { f.SetInt(258, 0); }},
        {"L -1", 'L', [](clsField& f) { f.SetInt(-1, 0); }},
        {"S 1.5", 'S', [](clsField& f) { f.SetDouble(1.5, 0); }},
        {"U 1", 'U', [](clsField& f) { f.SetInt64(1, 0); }},
        {"U max", 'U', [](clsField& f) { f.SetInt(-1, 0); }},
        {"t none", 't', [](clsField&) {}},
        {"t ab", 't', [](clsField& f) { f.SetString("ab", 0); }},
        {"t a,empty,long", 't',
         [](clsField& f) {
             f.SetString("a", 0);
             f.SetString(LongText('y', 130), 2);
         }},
        {"b true,false", 'b', [](clsField& f) { f.SetText("1;0", ";"); }},
        {"c 12.34", 'c', [](clsField& f) { f.SetString("12.34", 0); }},
        {"d date,empty", 'd',
         [](clsField& f) {
             f.SetDateTime(TheDate(), 0);
             f.SetString("", 1);
         }},
        {"f 1", 'f', [](clsField& f) { f.SetDouble(1.0, 0); }},
        {"h 200", 'h',
         [](clsField& f) {
             for (int i = 0; i < 200; ++i)
                 f.SetChar('x', i);
         }},
        {"i 258", 'i', [](clsField& f) { f.SetInt(258, 0); }},
        {"l 1,-1", 'l', [](clsField& f) { f.SetText("1;-1", ";"); }},
        {"s 1.5", 's', [](clsField& f) { f.SetDouble(1.5, 0); }},
        {"u 1", 'u', [](clsField& f) { f.SetInt64(1, 0); }},
    };
    return cases;
}

const std::string kDate = "07 E5 03 05 0E 07 24 22"; // 5/3/2021 14:07:09.250
const std::string kMoney1234 = "D2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00";

using Golden = std::map<std::string, std::string>;

const Golden kFilePlain = {
    {"T empty", "00"},
    {"T abc", "03 61 62 63"},
    {"T long", "C8 01" + Repeat("78", 200)},
    {"B true", "01"},
    {"B false", "00"},
    {"C 12.34", kMoney1234},
    {"C -1.5", "6A FF FF FF FF FF FF FF 02 00 00 00 00 00 00 00"},
    {"C 4 decimals", "39 30 00 00 00 00 00 00 04 00 00 00 00 00 00 00"},
    {"D empty", "00"},
    {"D date", "08 " + kDate},
    {"F 1", "00 00 00 00 00 00 F0 3F"},
    {"F -2.5", "00 00 00 00 00 00 04 C0"},
    {"H A", "41"},
    {"H E9", "E9"},
    {"I -2", "FE FF"},
    {"I 258", "02 01"},
    {"L 258", "02 01 00 00"},
    {"L -1", "FF FF FF FF"},
    {"S 1.5", "00 00 C0 3F"},
    {"U 1", "01 00 00 00 00 00 00 00"},
    {"U max", "FF FF FF FF FF FF FF FF"},
    {"t none", "00"},
    {"t ab", "01 02 61 62"},
    {"t a,empty,long", "03 01 61 00 82 01" + Repeat("79", 130)},
    {"b true,false", "02 01 00"},
    {"c 12.34", "01 " + kMoney1234},
    {"d date,empty", "02 08 " + kDate + " 00"},
    {"f 1", "01 00 00 00 00 00 00 F0 3F"},
    {"h 200", "C8 01" + Repeat("78", 200)},
    {"i 258", "01 02 01"},
    {"l 1,-1", "02 01 00 00 00 FF FF FF FF"},
    {"s 1.5", "01 00 00 C0 3F"},
    {"u 1", "01 01 00 00 00 00 00 00 00"},
};

// The buffer form differs from the file form only for date-times: the eight
// packed bytes without a count, zeros when there is no date.
const Golden kBufferPlain = [] {
    Golden g = kFilePlain;
    g["D empty"] = "00 00 00 00 00 00 00 00";
    g["D date"] = kDate;
    g["d date,empty"] = "02 " + kDate + " 00 00 00 00 00 00 00 00";
    return g;
}();

// Under a key every value's bytes pass the keyed transform on their own (the
// 200 'x' of the char array all become the same byte); counts never do. The
// long texts are given as the transform of their plain bytes.
std::string KeyedHex(const std::string& plainHex) {
    std::string bytes = BytesOfHex(plainHex);
    quilbase::ScrambleBytes(quilbase::ScrambleKey(kKeyA, kKeyB), bytes.data(),
                            static_cast<int>(bytes.size()));
    return HexOf(bytes);
}

const Golden kFileKeyed = {
    {"T empty", "00"},
    {"T abc", "03 F0 E5 77"},
    {"T long", "C8 01 " + KeyedHex(Repeat("78", 200))},
    {"B true", "90"},
    {"B false", "91"},
    {"C 12.34", "43 62 58 42 2A 97 88 C8 CF 5D E5 31 CE 09 8D B1"},
    {"C -1.5", "FB 6B 42 F5 8A 19 AB C4 9F D3 1F FA B8 AF E4 1B"},
    {"C 4 decimals", "A8 CD D1 8C 56 63 A2 60 EB C1 B6 6A 8F DD E6 C5"},
    {"D empty", "00"},
    {"D date", "08 96 09 A4 A2 4E 95 78 7E"},
    {"F 1", "91 E7 B5 45 E3 23 CC CD"},
    {"F -2.5", "91 E7 B5 45 E3 23 38 67"},
    {"H A", "D0"},
    {"H E9", "78"},
    {"I -2", "6F C3"},
    {"I 258", "93 E8"},
    {"L 258", "93 E8 B6 5C"},
    {"L -1", "6E C2 89 B6"},
    {"S 1.5", "91 E7 75 20"},
    {"U 1", "90 E6 B5 45 E3 23 3C A3"},
    {"U max", "6E C2 89 B6 40 DE 6B C8"},
    {"t none", "00"},
    {"t ab", "01 02 F0 E5"},
    {"t a,empty,long", "03 01 F0 00 82 01 " + KeyedHex(Repeat("79", 130))},
    {"b true,false", "02 90 91"},
    {"c 12.34", "01 43 62 58 42 2A 97 88 C8 CF 5D E5 31 CE 09 8D B1"},
    {"d date,empty", "02 08 96 09 A4 A2 4E 95 78 7E 00"},
    {"f 1", "01 91 E7 B5 45 E3 23 CC CD"},
    {"h 200", "C8 01" + Repeat("E9", 200)},
    {"i 258", "01 93 E8"},
    {"l 1,-1", "02 90 E6 B5 45 6E C2 89 B6"},
    {"s 1.5", "01 91 E7 75 20"},
    {"u 1", "01 90 E6 B5 45 E3 23 3C A3"},
};

// As in the plain forms, only the date-times differ between file and buffer;
// a date-time without date is eight keyed zero bytes.
const Golden kBufferKeyed = [] {
    Golden g = kFileKeyed;
    g["D empty"] = "91 E7 B5 45 E3 23 3C A3";
    g["D date"] = "96 09 A4 A2 4E 95 78 7E";
    g["d date,empty"] = "02 96 09 A4 A2 4E 95 78 7E 91 E7 B5 45 E3 23 3C A3";
    return g;
}();

// The stored form of a case under a key, through the file or the buffer.
std::string FileForm(const clsField& f, int keyA, int keyB) {
    TempDir dir;
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("cell.bin").c_str(), "wb"));
    EXPECT_TRUE(f.WriteToFile(keyA, keyB, file));
    EXPECT_TRUE(file.Close());
    return ReadWholeFile(dir.File("cell.bin"));
}

std::string BufferForm(const clsField& f, int keyA, int keyB) {
    clsString dst("prefix");
    f.WriteToBuffer(keyA, keyB, dst);
    EXPECT_EQ(dst.View().substr(0, 6), "prefix");
    return std::string(dst.View().substr(6));
}

// Reads bytes back into a fresh cell of the letter; answers the reader's result.
// With olderDates the file holds dates in the older form (day numbers).
int ReadFile(clsField& f, const std::string& bytes, int keyA, int keyB, bool olderDates = false) {
    TempDir dir;
    WriteWholeFile(dir.File("cell.bin"), bytes);
    clsFile file;
    EXPECT_TRUE(file.Open(dir.File("cell.bin").c_str(), "rb"));
    file.SetOlderDateForm(olderDates);
    return f.ReadFromFile(keyA, keyB, file);
}

// The bytes in a heap block of exactly their size, so that the sanitizer
// catches a read past the end.
int ReadBuffer(clsField& f, const std::string& bytes, int keyA, int keyB) {
    std::unique_ptr<char[]> exact(new char[bytes.size() + 1]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return f.ReadFromBuffer(keyA, keyB, exact.get(), static_cast<int>(bytes.size()));
}

enum class Form { File, Buffer };

void CheckGolden(const Golden& golden, Form form, int keyA, int keyB) {
    for (const GoldenCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto it = golden.find(c.name);
        ASSERT_NE(it, golden.end()) << "no golden bytes";
        const std::string expected = BytesOfHex(it->second);
        auto cell = Cell(c.letter);
        c.set(*cell);
        const std::string bytes =
            form == Form::File ? FileForm(*cell, keyA, keyB) : BufferForm(*cell, keyA, keyB);
        EXPECT_EQ(HexOf(bytes), HexOf(expected));

        // Read back into a fresh cell: the same value, the same bytes again.
        auto back = Cell(c.letter);
        if (form == Form::File) {
            EXPECT_EQ(ReadFile(*back, expected, keyA, keyB), cell->GetCount());
            EXPECT_EQ(HexOf(FileForm(*back, keyA, keyB)), HexOf(expected));
        } else {
            EXPECT_EQ(ReadBuffer(*back, expected, keyA, keyB), static_cast<int>(expected.size()));
            EXPECT_EQ(HexOf(BufferForm(*back, keyA, keyB)), HexOf(expected));
        }
        EXPECT_EQ(back->Compare(cell.get()), 0);
        EXPECT_EQ(back->GetText(";").ToStd(), cell->GetText(";").ToStd());
    }
}

} // namespace

TEST(FieldForms, CasesCoverEveryLetterSingleAndArray) {
    std::set<char> letters;
    for (const GoldenCase& c : Cases())
        letters.insert(c.letter);
    for (const FieldType& t : kFieldTypes) {
        EXPECT_TRUE(letters.count(t.letter)) << t.letter;
        EXPECT_TRUE(letters.count(static_cast<char>(t.letter + 32))) << t.letter;
    }
}

TEST(FieldForms, FilePlain) {
    CheckGolden(kFilePlain, Form::File, 0, 0);
}

TEST(FieldForms, BufferPlain) {
    CheckGolden(kBufferPlain, Form::Buffer, 0, 0);
}

TEST(FieldForms, FileKeyed) {
    CheckGolden(kFileKeyed, Form::File, kKeyA, kKeyB);
}

TEST(FieldForms, BufferKeyed) {
    CheckGolden(kBufferKeyed, Form::Buffer, kKeyA, kKeyB);
}

// Every proper prefix of every form is damaged: the reader answers -1 and the
// cell keeps the value it had. The bytes lie in a block of exactly their size.
TEST(FieldForms, CutShortFormsFailAndKeepTheValue) {
    struct Table {
        const Golden* golden;
        Form form;
        int keyA, keyB;
    } tables[] = {
        {&kBufferPlain, Form::Buffer, 0, 0},
        {&kBufferKeyed, Form::Buffer, kKeyA, kKeyB},
        {&kFilePlain, Form::File, 0, 0},
        {&kFileKeyed, Form::File, kKeyA, kKeyB},
    };
    for (const Table& t : tables) {
        for (const GoldenCase& c : Cases()) {
            const std::string whole = BytesOfHex(t.golden->at(c.name));
            // Long forms: the cuts around the count and the last bytes are
            // the ones that matter.
            for (std::size_t n = 0; n < whole.size(); ++n) {
                if (n > 12 && n + 4 < whole.size()) continue;
                SCOPED_TRACE(c.name + " cut to " + std::to_string(n));
                auto cell = Cell(c.letter);
                cell->SetString("7", 0);
                const std::string before = BufferForm(*cell, 0, 0);
                const std::string cut = whole.substr(0, n);
                const int r = t.form == Form::File ? ReadFile(*cell, cut, t.keyA, t.keyB)
                                                   : ReadBuffer(*cell, cut, t.keyA, t.keyB);
                EXPECT_EQ(r, -1);
                // (An array's file read appends what it read before the damage.)
                if (cell->GetCount() == 1 || t.form == Form::Buffer) {
                    EXPECT_EQ(HexOf(BufferForm(*cell, 0, 0)), HexOf(before));
                }
            }
        }
    }
}

TEST(FieldForms, LyingBufferCountsFail) {
    struct Case {
        char letter;
        const char* hex;
    } cases[] = {
        {'T', "05 61 62"},                            // 5 bytes announced, 2 there
        {'T', "FF FF FF FF 07 61"},                   // 2^31 - 1 bytes announced
        {'T', "80 80 80 80 08 61"},                   // beyond the int range
        {'T', "80 80 80 80 80 80 80 80 80 80 80 00"}, // a count of 12 bytes
        {'T', "80"},                                  // cut inside the count
        {'t', "FF FF 03 01 61"},                      // 65535 elements in 3 bytes
        {'t', "02 01 61 05 62"},                      // second element lies
        {'l', "03 01 00 00 00 02 00 00 00"},          // 3 ints in 8 bytes
        {'c', "80 80 C0 00"},                         // 2^20 elements: beyond the bound
        {'d', "02 07 E5 03 05 0E 07 24 22"},          // a date short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        auto cell = Cell(c.letter);
        cell->SetString("keep", 0);
        const std::string before = BufferForm(*cell, 0, 0);
        EXPECT_EQ(ReadBuffer(*cell, BytesOfHex(c.hex), 0, 0), -1);
        EXPECT_EQ(HexOf(BufferForm(*cell, 0, 0)), HexOf(before));
    }
}

TEST(FieldForms, BufferReadersRefuseNoBytes) {
    auto text = Cell('T');
    auto money = Cell('c');
    EXPECT_EQ(text->ReadFromBuffer(0, 0, nullptr, 10), -1);
    EXPECT_EQ(text->ReadFromBuffer(0, 0, "\x01x", -1), -1);
    EXPECT_EQ(money->ReadFromBuffer(0, 0, nullptr, 0), -1);
    EXPECT_EQ(Cell('L')->ReadFromBuffer(0, 0, "\x01\x02\x03\x04", 3), -1);
    EXPECT_EQ(Cell('L')->ReadFromBuffer(0, 0, nullptr, 4), -1);
}

TEST(FieldForms, LyingFileCountsFailWithoutReadingOn) {
    struct Case {
        char letter;
        const char* hex;
    } cases[] = {
        {'T', "05 61 62"},
        {'T', "FF FF FF FF 07 61"},
        {'D', "08 07 E5 03"},
        {'l', "FF FF FF FF 07 01 00 00 00"}, // 2^31 - 1 elements
        {'l', "FF FF FF FF 0F"},             // a negative count
        {'t', "80 80 C0 00 00 00 00 00"},    // beyond the bound
        {'t', "03 01 61 01 62"},             // the third element is missing
        {'c', "02 D2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00 D2 04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        auto cell = Cell(c.letter);
        EXPECT_EQ(ReadFile(*cell, BytesOfHex(c.hex), 0, 0), -1);
    }
}

TEST(FieldForms, MoneyWithAnImpossibleDecimalCountIsDamaged) {
    // 19 decimals cannot be compared by the money type (it raises),
    // so a stored 19 is refused like any other count beyond 0..18.
    for (const char* decimals : {"13 00 00 00", "14 00 00 00", "FF FF FF FF", "00 00 00 80"}) {
        SCOPED_TRACE(decimals);
        const std::string bytes =
            BytesOfHex(std::string("D2 04 00 00 00 00 00 00 ") + decimals + " 00 00 00 00");
        auto cell = Cell('C');
        cell->SetString("1.5", 0);
        EXPECT_EQ(ReadBuffer(*cell, bytes, 0, 0), -1);
        EXPECT_EQ(ReadFile(*cell, bytes, 0, 0), -1);
        EXPECT_EQ(cell->GetString(0).ToStd(), "1.5");
    }
    // 18 decimals is read; the padding is ignored.
    auto cell = Cell('C');
    EXPECT_EQ(
        ReadBuffer(*cell, BytesOfHex("07 00 00 00 00 00 00 00 12 00 00 00 AA BB CC DD"), 0, 0), 16);
    const auto& money = dynamic_cast<clsTField<clsCurrency>&>(*cell);
    EXPECT_EQ(money.GetValueAddress()->Mantissa(), 7);
    EXPECT_EQ(money.GetValueAddress()->Decimals(), 18);
    EXPECT_EQ(cell->GetString(0).ToStd(), "0.000000000000000007"); // every decimal, exact
}

TEST(FieldForms, StoredBytesAreTakenAsTheyAre) {
    // A bool byte other than 0 or 1 reads as true.
    auto flag = Cell('B');
    EXPECT_EQ(ReadBuffer(*flag, BytesOfHex("02"), 0, 0), 1);
    EXPECT_TRUE(flag->GetBool(0));
    EXPECT_EQ(flag->GetString(0).ToStd(), "1");
    // An invalid date-time (month 13) becomes no date; it is not damage.
    auto date = Cell('D');
    date->SetDateTime(TheDate(), 0);
    EXPECT_EQ(ReadBuffer(*date, BytesOfHex("07 E5 0D 05 0E 07 24 22"), 0, 0), 8);
    EXPECT_EQ(date->GetString(0).ToStd(), "");
    EXPECT_EQ(ReadFile(*date, BytesOfHex("08 07 E5 0D 05 0E 07 24 22"), 0, 0), 1);
    EXPECT_EQ(date->GetString(0).ToStd(), "");
    // A date record shorter than 8 bytes is padded with zeros, then validated.
    EXPECT_EQ(ReadFile(*date, BytesOfHex("04 07 E5 03 05"), 0, 0), 1);
    EXPECT_EQ(date->GetString(0).ToStd(), "05/03/2021");
}

TEST(FieldForms, ADateTakenFromHeldBytesIsTheDateTheFileReads) {
    // The row reader takes a date from the bytes a batch holds: the same
    // value and the same bytes taken as the cell's read through the file,
    // in every counted form, valid or not.
    struct Case {
        const char* what;
        const char* hex;
        const char* text; // the date read; null: refused
    };
    const Case cases[] = {
        {"no date", "00", ""},
        {"eight bytes", "08 07 E8 06 0F 08 00 00 00", "15/06/2024 08:00:00"},
        {"shorter, padded with zeros", "04 07 E5 03 05", "05/03/2021"},
        {"longer, the first eight taken", "0A 07 E8 06 0F 08 1E 75 2F 41 42",
         "15/06/2024 08:30:29.999"},
        {"month 13", "08 07 E5 0D 05 0E 07 24 22", ""},
        {"29 February of a leap year", "08 07 E8 02 1D 00 00 00 00", "29/02/2024"},
        {"29 February of another year", "08 07 E7 02 1D 00 00 00 00", ""},
        {"31 April", "08 07 E8 04 1F 00 00 00 00", ""},
        {"31 December", "08 07 E8 0C 1F 17 3B EA 5F", "31/12/2024 23:59:59.999"},
        {"hour 24", "08 07 E8 06 0F 18 00 00 00", ""},
        {"60 seconds", "08 07 E8 06 0F 08 00 EA 60", ""},
        {"year 0", "08 00 00 06 0F 08 00 00 00", ""},
        {"year 10000", "08 27 10 06 0F 08 00 00 00", ""},
        {"cut short", "08 07 E8 06 0F", nullptr},
    };
    for (const Case& c : cases) {
        const std::string bytes = BytesOfHex(c.hex);
        auto read = Cell('D');
        read->SetDateTime(TheDate(), 0);
        const int readAnswer = ReadFile(*read, bytes, 0, 0);
        auto taken = Cell('D');
        taken->SetDateTime(TheDate(), 0);
        // Exactly the bytes, in a block of their own: a read past them is caught.
        std::unique_ptr<unsigned char[]> held(new unsigned char[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), held.get());
        const unsigned char* at = held.get();
        const bool took = static_cast<clsTField<quilbase::clsDateTime>&>(*taken).TakeFileForm(
            at, held.get() + bytes.size());
        EXPECT_EQ(took, readAnswer >= 0) << c.what;
        EXPECT_EQ(took, c.text != nullptr) << c.what;
        if (!took || !c.text) continue;
        EXPECT_EQ(taken->GetString(0).ToStd(), c.text) << c.what;
        EXPECT_EQ(at, held.get() + bytes.size()) << c.what;
        EXPECT_EQ(taken->GetString(0).ToStd(), read->GetString(0).ToStd()) << c.what;
        EXPECT_EQ(HexOf(FileForm(*taken, 0, 0)), HexOf(FileForm(*read, 0, 0))) << c.what;
    }
}

TEST(FieldForms, ArrayFileReadAppendsBufferReadReplaces) {
    const std::string bytes = BytesOfHex("02 01 00 00 00 FF FF FF FF");
    auto fromFile = Cell('l');
    fromFile->SetInt(5, 0);
    EXPECT_EQ(ReadFile(*fromFile, bytes, 0, 0), 2);
    EXPECT_EQ(fromFile->GetText(",").ToStd(), "5,1,-1");

    auto fromBuffer = Cell('l');
    fromBuffer->SetInt(5, 0);
    fromBuffer->SetInt(6, 3);
    EXPECT_EQ(ReadBuffer(*fromBuffer, bytes, 0, 0), 9);
    EXPECT_EQ(fromBuffer->GetText(",").ToStd(), "1,-1");

    // Damaged bytes leave the elements as they were.
    EXPECT_EQ(ReadBuffer(*fromBuffer, bytes.substr(0, 8), 0, 0), -1);
    EXPECT_EQ(fromBuffer->GetText(",").ToStd(), "1,-1");
}

TEST(FieldForms, BufferFormsFollowOneAnother) {
    // Cells are read one after the other, each advancing by what it used.
    auto text = Cell('T');
    auto number = Cell('L');
    auto list = Cell('t');
    text->SetString("ab", 0);
    number->SetInt(-7, 0);
    list->SetText("x;yz", ";");
    clsString row;
    text->WriteToBuffer(0, 0, row);
    number->WriteToBuffer(0, 0, row);
    EXPECT_EQ(list->WriteToBuffer(0, 0, row), 2);
    const std::string bytes(row.View());

    auto text2 = Cell('T');
    auto number2 = Cell('L');
    auto list2 = Cell('t');
    int pos = ReadBuffer(*text2, bytes, 0, 0);
    ASSERT_EQ(pos, 3);
    pos += ReadBuffer(*number2, bytes.substr(pos), 0, 0);
    ASSERT_EQ(pos, 7);
    pos += ReadBuffer(*list2, bytes.substr(pos), 0, 0);
    EXPECT_EQ(pos, static_cast<int>(bytes.size()));
    EXPECT_EQ(text2->GetString(0).ToStd(), "ab");
    EXPECT_EQ(number2->GetInt(0), -7);
    EXPECT_EQ(list2->GetText(";").ToStd(), "x;yz");
}

TEST(FieldForms, ClosedFileWritesNothingAndReadsNothing) {
    clsFile closed;
    for (const GoldenCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto cell = Cell(c.letter);
        c.set(*cell);
        const std::string before = BufferForm(*cell, 0, 0);
        EXPECT_FALSE(cell->WriteToFile(0, 0, closed));
        EXPECT_EQ(cell->ReadFromFile(0, 0, closed), -1);
        EXPECT_EQ(HexOf(BufferForm(*cell, 0, 0)), HexOf(before));
    }
}

TEST(FieldForms, KeyedBytesReadWithoutTheKeyAreOtherBytes) {
    auto cell = Cell('L');
    cell->SetInt(258, 0);
    auto back = Cell('L');
    EXPECT_EQ(ReadBuffer(*back, BufferForm(*cell, kKeyA, kKeyB), 0, 0), 4);
    EXPECT_NE(back->GetInt(0), 258);
    EXPECT_EQ(ReadBuffer(*back, BufferForm(*cell, kKeyA, kKeyB), kKeyA, kKeyB), 4);
    EXPECT_EQ(back->GetInt(0), 258);
}

TEST(FieldForms, OlderFilesHoldDatesAsDayNumbers) {
    const std::string dayNumber = BytesOfHex("26 25 0B 00"); // 730406: 1 January 2000
    auto date = Cell('D');
    EXPECT_EQ(ReadFile(*date, dayNumber, 0, 0, true), 1);
    EXPECT_EQ(date->GetString(0).ToStd(), "01/01/2000");
    auto dates = Cell('d');
    EXPECT_EQ(ReadFile(*dates, "\x02" + dayNumber + dayNumber, 0, 0, true), 2);
    EXPECT_EQ(dates->GetText(";").ToStd(), "01/01/2000;01/01/2000");
    // Keyed like an int.
    auto number = Cell('L');
    number->SetInt(730406, 0);
    EXPECT_EQ(ReadFile(*date, FileForm(*number, kKeyA, kKeyB), kKeyA, kKeyB, true), 1);
    EXPECT_EQ(date->GetString(0).ToStd(), "01/01/2000");
    EXPECT_EQ(ReadFile(*date, dayNumber.substr(0, 3), 0, 0, true), -1);
    // Only reading knows the older form; writing is always the current one.
    EXPECT_EQ(HexOf(FileForm(*date, 0, 0)), "08 07 D0 01 01 00 00 00 00");
    // Buffers never held day numbers.
    EXPECT_EQ(ReadBuffer(*date, BytesOfHex(kDate), 0, 0), 8);
    EXPECT_EQ(date->GetString(0).ToStd(), "05/03/2021 14:07:09.250");

    // In the current form the same bytes are a string record of 38 bytes.
    EXPECT_EQ(ReadFile(*date, dayNumber, 0, 0), -1);
}
