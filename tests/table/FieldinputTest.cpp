// What a person may type into a cell of each column type: one row per case,
// with the text the cell gets or a refusal. Every accepted text is then
// stored in a real cell and read back, so a case also proves that the cell
// holds exactly what was typed.
#include "table/Fieldinput.h"

#include "table/Clsfield.h"
#include "table/Fieldtypes.h"
#include "tests/support/KindFormScope.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

using namespace zorvan;

namespace {

struct InputCase {
    char letter;
    const char* typed;
    const char* stored; // null: refused
};

void PrintTo(const InputCase& c, std::ostream* out) {
    *out << c.letter << " \"" << c.typed << "\"";
}

// clang-format off
const InputCase kCases[] = {
    // Whole numbers: only digits, inside the type's range, never wrapped.
    {'L', "42",           "42"},
    {'L', " -7 ",         "-7"},
    {'L', "abc",          nullptr},
    {'L', "3.7",          nullptr},
    {'L', "3,0",          "3"},          // a zero fraction is still whole
    {'L', "1,234",        nullptr},      // a lone "," is decimal: no whole number
    {'L', "1.234.567",    "1234567"},    // thousands in groups of three
    {'L', "1.23.4",       nullptr},      // no grouping of thousands
    {'L', "99999999999",  nullptr},      // would wrap to 1215752191
    {'L', "2147483647",   "2147483647"},
    {'L', "-2147483648",  "-2147483648"},
    {'L', "2147483648",   nullptr},
    {'L', "0x1A",         nullptr},      // the base library would read 26
    {'L', "12abc",        nullptr},      // nothing may be left over
    {'L', "-",            nullptr},
    {'L', "",             ""},           // emptying the cell
    {'I', "32767",        "32767"},
    {'I', "-32769",       nullptr},
    {'U', "-1",           nullptr},      // would wrap to 2^64 - 1
    {'U', "18446744073709551615", "18446744073709551615"},
    {'U', "18446744073709551616", nullptr},
    {'l', "abc",          nullptr},      // an array element answers as its type
    // Money: at most two decimals, cents inside 64 bits, exact.
    {'C', "1,5",          "1.50"},
    {'C', "1.234,5",      "1234.50"},
    {'C', "123456789.99", "123456789.99"},
    {'C', "-0,05",        "-0.05"},
    {'C', "12.340",       nullptr},      // 12340 or 12,34: said how to write it
    {'C', "12,34",        "12.34"},
    {'C', "12.3400",      "12.34"},      // trailing zeros are no third decimal
    {'C', "12.345",       nullptr},      // 12345, or 12,345 rounded: never read as cents
    {'C', "1e3",          nullptr},      // would store 1
    {'C', "92233720368547758,07", "92233720368547758.07"},
    {'C', "92233720368547758,08", nullptr},
    // Real numbers.
    {'F', "2,5",          "2.5"},
    {'F', ".5",           "0.5"},
    {'F', "1e3",          nullptr},
    {'S', "1e39",         nullptr},
    {'S', "340282350000000000000000000000000000000", "340282350000000000000000000000000000000"},
    {'S', "3402823500000000000000000000000000000000", nullptr},
    // Dates must exist.
    {'D', "31/12/2024",   "31/12/2024"},
    {'D', "31/02/2024",   nullptr},
    {'D', "oggi",         nullptr},
    {'D', "",             ""},
    // Truth values and single characters.
    {'B', "Vero",         "1"},
    {'B', "no",           "0"},
    {'B', "forse",        nullptr},
    {'H', "x",            "x"},
    {'H', "xy",           nullptr},
    // Text takes anything; so does a letter that is no type.
    {'T', "  Bianchi 3,7 ", "  Bianchi 3,7 "},
    {'Z', "abc",          "abc"},
};
// clang-format on

class FieldInputCases : public testing::TestWithParam<InputCase> {};

TEST_P(FieldInputCases, AcceptsExactlyWhatTheCellHolds) {
    const InputCase& c = GetParam();
    const FieldInput answer = CheckFieldInput(c.letter, c.typed);
    if (!c.stored) {
        EXPECT_FALSE(answer.accepted) << "stored " << answer.stored.c_str();
        EXPECT_NE(answer.takes[0], '\0') << "a refusal says what the column takes";
        return;
    }
    ASSERT_TRUE(answer.accepted) << answer.takes.c_str();
    EXPECT_STREQ(answer.stored.c_str(), c.stored);

    // The cell reads back what was accepted.
    std::unique_ptr<clsField> cell(NewFieldForLetter(static_cast<char>(c.letter & ~0x20)));
    cell->SetString(answer.stored, 0);
    if (answer.stored.IsEmpty()) return;
    std::unique_ptr<clsField> again(NewFieldForLetter(static_cast<char>(c.letter & ~0x20)));
    again->SetString(cell->GetString(0), 0);
    EXPECT_EQ(cell->Compare(again.get()), 0);
    // A float cell shows its binary value's digits, not the ones typed.
    if (c.letter == 'S') return;
    EXPECT_EQ(CheckFieldInput(c.letter, cell->GetString(0)).stored, answer.stored)
        << "the cell's own text reads as the same value: " << cell->GetString(0).c_str();
}

INSTANTIATE_TEST_SUITE_P(Typed, FieldInputCases, testing::ValuesIn(kCases));

} // namespace

namespace {

// A number whose only separator is one "." and three digits reads two ways;
// the answer offers each reading the column holds, written so that it reads
// one way only, and every reading offered is itself accepted.
struct TwoWayCase {
    char letter;
    const char* typed;
    const char* thousands; // the reading as fifteen hundred; null: not held
    const char* decimal;   // the reading as one and a half; null: not held
    FieldRange range;
};

void PrintTo(const TwoWayCase& c, std::ostream* out) {
    *out << c.letter << " \"" << c.typed << "\"";
}

constexpr double kAny = std::numeric_limits<double>::infinity();

// clang-format off
const TwoWayCase kTwoWays[] = {
    {'C', "1.500",   "1500",  "1,5",     {}},
    {'F', "0.500",   "500",   "0,5",     {}},
    {'C', "-2.250",  "-2250", "-2,25",   {}},
    {'C', " 1.500 ", "1500",  "1,5",     {}},   // blanks at the ends count for nothing
    {'F', "1234.500", "1234500", "1234,5", {}},
    {'F', "0.125",   "125",   "0,125",   {}},
    {'C', "1.234",   "1234",  nullptr,   {}},   // money holds no third decimal
    {'L', "1.500",   "1500",  nullptr,   {}},   // 1,5 is no whole number
    {'L', "1.000",   "1000",  "1",       {}},   // once read as 1, silently
    {'I', "-1.000",  "-1000", "-1",      {}},
    {'F', "1.500",   nullptr, "1,5",     {0, 100}},  // 1500 is beyond the range
    {'C', "2.000",   "2000",  "2",       {0, kAny}},
};
// clang-format on

class TwoWayNumbers : public testing::TestWithParam<TwoWayCase> {};

TEST_P(TwoWayNumbers, AreRefusedWithHowToWriteEachReadingTheColumnHolds) {
    const TwoWayCase& c = GetParam();
    const FieldInput answer = CheckFieldInput(c.letter, c.typed, c.range);
    EXPECT_FALSE(answer.accepted) << "stored " << answer.stored.c_str();
    EXPECT_NE(answer.takes[0], '\0');
    std::string advice = "Scrivi ";
    for (const char* reading : {c.thousands, c.decimal}) {
        if (!reading) continue;
        if (advice.size() > 7) advice += " oppure ";
        advice += reading;
        EXPECT_TRUE(CheckFieldInput(c.letter, reading, c.range).accepted)
            << "the reading offered, " << reading << ", is taken as written";
    }
    EXPECT_EQ(answer.advice.ToStd(), advice);
}

INSTANTIATE_TEST_SUITE_P(Typed, TwoWayNumbers, testing::ValuesIn(kTwoWays));

TEST(FieldInput, ATwoWayNumberThatNoReadingFitsSaysWhatTheColumnTakes) {
    // 99999 is beyond a short, 99,999 no whole number.
    const FieldInput answer = CheckFieldInput('I', "99.999");
    EXPECT_FALSE(answer.accepted);
    EXPECT_TRUE(answer.advice.IsEmpty());
    EXPECT_STREQ(answer.takes.c_str(), "un numero intero da -32.768 a 32.767");
    // Out of the range both ways: the range's words.
    const FieldInput rate = CheckFieldInput('F', "150.000", FieldRange{0, 100});
    EXPECT_TRUE(rate.advice.IsEmpty());
    EXPECT_STREQ(rate.takes.c_str(), "un numero da 0 a 100");
}

TEST(FieldInput, EveryOtherFormOfANumberReadsAsAPersonWritesItWithoutAQuestion) {
    struct Case {
        char letter;
        const char* typed;
        const char* stored; // null: refused, as it was
    } cases[] = {
        {'F', "1,5", "1.5"},
        {'C', "1.234,50", "1234.50"},
        {'F', "1500", "1500"},
        {'F', "1.5", "1.5"},
        {'F', "1.50", "1.5"},
        // A lone "," is the decimal comma, whatever follows it: a price of
        // "0,125" is an eighth, never 125.
        {'F', "1,500", "1.5"},
        {'F', "0,125", "0.125"},
        {'F', "12.3456", "12.3456"},
        {'F', "1.234.567", "1234567"},
        {'F', "1.234.567,5", "1234567.5"},
        {'F', "12,34,567", nullptr}, // no grouping of thousands
        {'C', "1,234.5", "1234.50"},
        {'F', "0.000", "0"},  // nought read either way
        {'F', ".500", "0.5"}, // nothing before the point: no thousands
        {'L', "1,500", nullptr},
    };
    for (const Case& c : cases) {
        const FieldInput answer = CheckFieldInput(c.letter, c.typed);
        EXPECT_TRUE(answer.advice.IsEmpty()) << c.typed << ": " << answer.advice.c_str();
        EXPECT_EQ(answer.accepted, c.stored != nullptr) << c.typed;
        if (c.stored) {
            EXPECT_STREQ(answer.stored.c_str(), c.stored) << c.typed;
        }
    }
}

TEST(FieldInput, ARangeBoundsTheNumbersOfAColumnAndSaysSoWhenRefusing) {
    struct Case {
        char letter;
        FieldRange range;
        const char* typed;
        const char* takes; // null: accepted
    } cases[] = {
        {'F', {0, 100}, "100", nullptr},
        {'F', {0, 100}, "0", nullptr},
        {'F', {0, 100}, "100,5", "un numero da 0 a 100"},
        {'F', {0, 100}, "-1", "un numero da 0 a 100"},
        {'F', {0, 100}, "", nullptr}, // emptying the cell
        {'F', {0, 100}, "abc", "un numero, con la virgola o il punto prima dei decimali"},
        {'F', {0, kAny}, "-0,5", "un numero non negativo"},
        {'C', {0, kAny}, "-1", "un importo non negativo"},
        {'C', {0, kAny}, "12.345,67", nullptr},
        {'L', {1, kAny}, "0", "un numero intero da 1 in su"},
        {'F', {-kAny, 2.5}, "3", "un numero fino a 2,5"},
        {'T', {0, 100}, "-7", nullptr}, // a range speaks of numbers only
        {'D', {0, 100}, "31/12/2024", nullptr},
        // A count held in a column of fractions: whole numbers only.
        {'F', {0, 999, true}, "3", nullptr},
        {'F', {0, 999, true}, "2,5", "un numero intero da 0 a 999"},
        {'F', {0, 999, true}, "-5", "un numero intero da 0 a 999"},
        {'F', {0, 999, true}, "99999999999", "un numero intero da 0 a 999"},
        {'F', {0, kAny, true}, "1,25", "un numero intero non negativo"},
    };
    for (const Case& c : cases) {
        const FieldInput answer = CheckFieldInput(c.letter, c.typed, c.range);
        EXPECT_EQ(answer.accepted, c.takes == nullptr) << c.letter << " " << c.typed;
        if (c.takes) {
            EXPECT_STREQ(answer.takes.c_str(), c.takes) << c.typed;
        }
    }
}

// The bounds a refusal names read as the table of formats writes a bound:
// grouped, with every decimal ("da 0 a 50.000", "fino a 0,125"), a type's
// own range as well. Before, "da 0 a 50000" and "da -2147483648 a
// 2147483647", beside "1.000" in the program's other sentences.
TEST(FieldInput, TheBoundsOfARefusalReadGroupedWithEveryDecimal) {
    struct Case {
        char letter;
        FieldRange range;
        const char* typed;
        const char* takes;
    } cases[] = {
        {'I', {}, "abc", "un numero intero da -32.768 a 32.767"},
        {'L', {}, "abc", "un numero intero da -2.147.483.648 a 2.147.483.647"},
        // Beyond what a double holds exactly: every digit.
        {'U', {}, "-1", "un numero intero da 0 a 18.446.744.073.709.551.615"},
        {'C', {}, "abc", "un importo con al massimo 2 decimali, fino a 92.233.720.368.547.758,07"},
        {'F', {0, 50000}, "50001", "un numero da 0 a 50.000"},
        {'L', {1000, kAny}, "999", "un numero intero da 1.000 in su"},
        {'F', {-kAny, 0.125}, "1", "un numero fino a 0,125"},
        {'F', {-1234.5, 1234.5}, "-1235", "un numero da -1.234,5 a 1.234,5"},
    };
    for (const Case& c : cases) {
        const FieldInput answer = CheckFieldInput(c.letter, c.typed, c.range);
        EXPECT_FALSE(answer.accepted) << c.letter << " " << c.typed;
        EXPECT_EQ(answer.takes.ToStd(), c.takes) << c.letter << " " << c.typed;
    }
    EXPECT_EQ(InputRefusal("Lunghezza", "50001", CheckFieldInput('F', "50001", {0, 50000})).ToStd(),
              "Il campo \"Lunghezza\" non accetta \"50001\": vi si scrive un numero da 0 a "
              "50.000.");
    // In the form the application's table installs for a bound.
    const testsupport::KindFormScope piano(quilbase::NumberKind::kBound, quilbase::kFieldForm);
    EXPECT_EQ(CheckFieldInput('F', "50001", {0, 50000}).takes.ToStd(), "un numero da 0 a 50000");
    EXPECT_EQ(CheckFieldInput('I', "abc").takes.ToStd(), "un numero intero da -32768 a 32767");
}

// A number a cell holds shows with the decimal comma, never grouped, and
// reads back as exactly what the cell held (invariant 5); other columns and
// texts that are no plain number show as stored.
TEST(FieldInput, AStoredNumberShowsWithTheDecimalCommaAndReadsBackAsStored) {
    const struct {
        char letter;
        const char* value; // put into a cell of the letter
        const char* shown;
    } cases[] = {
        {'F', "1.5", "1,5"},
        {'F', "1.125", "1,125"}, // an eighth more than one, never 1125
        {'F', "1234.5", "1234,5"},
        {'F', "-0.25", "-0,25"},
        {'F', "1500", "1500"},
        {'S', "2.5", "2,5"},
        {'C', "1234.5", "1234,5"},
        {'C', "-0.05", "-0,05"},
        {'f', "0.75", "0,75"}, // an array's element as its single value
        {'L', "1500", "1500"},
        {'T', "1.5", "1.5"},
        {'D', "31/12/2024", "31/12/2024"},
        {'F', "", ""},
    };
    for (const auto& c : cases) {
        const char single = static_cast<char>(c.letter & ~0x20);
        std::unique_ptr<clsField> cell(NewFieldForLetter(single));
        cell->SetString(c.value, 0);
        const clsString stored = c.value[0] ? cell->GetString(0) : clsString();
        const clsString shown = ShownFieldText(c.letter, stored);
        EXPECT_STREQ(shown.c_str(), c.shown) << c.letter << " " << c.value;
        const FieldInput back = CheckFieldInput(c.letter, shown);
        ASSERT_TRUE(back.accepted) << c.letter << " " << c.value << ": " << back.takes.c_str();
        std::unique_ptr<clsField> again(NewFieldForLetter(single));
        again->SetString(back.stored, 0);
        EXPECT_EQ(cell->Compare(again.get()), 0)
            << c.letter << " " << c.value << " came back as " << back.stored.c_str();
    }
    // Texts a number column may hold that are no plain number (a file's):
    // shown as they are.
    for (const char* odd : {"1e+20", "abc", "1.2.3", "--1"})
        EXPECT_STREQ(ShownFieldText('F', odd).c_str(), odd);
}

} // namespace
