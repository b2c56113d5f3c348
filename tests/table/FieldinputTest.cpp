// What a person may type into a cell of each column type: one row per case,
// with the text the cell gets or a refusal. Every accepted text is then
// stored in a real cell and read back, so a case also proves that the cell
// holds exactly what was typed.
#include "table/Fieldinput.h"

#include "table/Clsfield.h"
#include "table/Fieldtypes.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>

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
    {'L', "1,234",        "1234"},       // three digits after one ",": grouping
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
    {'C', "12.340",       "12.34"},      // trailing zeros are no third decimal
    {'C', "12.345",       nullptr},      // would be rounded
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
    ASSERT_TRUE(answer.accepted) << answer.takes;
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
