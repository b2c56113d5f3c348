#include "QuilBase/Numbertext.h"
#include "tests/support/KindFormScope.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using quilbase::clsString;
using quilbase::kFieldForm;
using quilbase::NumberForm;

namespace {

constexpr NumberForm kDue{2, NumberForm::kFixed, NumberForm::kGrouped};
constexpr NumberForm kFinoADue{2, NumberForm::kTrimmed, NumberForm::kGrouped};
constexpr NumberForm kIntero{0, NumberForm::kFixed, NumberForm::kGrouped};

std::string Name(const NumberForm& f) {
    return (f.decimals == NumberForm::kHeld ? std::string("held") : std::to_string(f.decimals)) +
           (f.trim ? " trimmed" : "") + (f.grouping ? " grouped" : "");
}

} // namespace

TEST(Numbertext, DoublesInEachForm) {
    const struct {
        double value;
        NumberForm form;
        const char* text;
    } cases[] = {
        {1234.5, kFieldForm, "1234,5"},
        // One and an eighth, never the thousand and more of "1.125".
        {1.125, kFieldForm, "1,125"},
        {0.1 + 0.2, kFieldForm, "0,3"},
        {-0.001, kFieldForm, "-0,001"},
        {1234, kFieldForm, "1234"},
        {450181.875, kFieldForm, "450181,875"},
        {0, kFieldForm, "0"},
        {1234.5, kDue, "1.234,50"},
        {450181.875, kDue, "450.181,88"},
        // Halves away from zero on the digits typed, whatever binary value
        // holds them: 1.125 is exact, 2.675 just below, 1.005 just below.
        {1.125, kDue, "1,13"},
        {2.675, kDue, "2,68"},
        {1.005, kDue, "1,01"},
        {-1.125, kDue, "-1,13"},
        {0.1 + 0.2, kDue, "0,30"},
        // Rounded to nought: no sign.
        {-0.001, kDue, "0,00"},
        {999.995, kDue, "1.000,00"},
        {-1234567.891, kDue, "-1.234.567,89"},
        {1234.5, kFinoADue, "1.234,5"},
        {2.5, kFinoADue, "2,5"},
        {3, kFinoADue, "3"},
        {2.999, kFinoADue, "3"},
        {-0.001, kFinoADue, "0"},
        {1000, kIntero, "1.000"},
        {1234.5, kIntero, "1.235"},
        {999999, kIntero, "999.999"},
        {1e15, kIntero, "1.000.000.000.000.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quilbase::NumberText(c.value, c.form).ToStd(), c.text)
            << c.value << " " << Name(c.form);
}

// Nothing here reads the locale, and a value without digits is written as
// the base library writes it.
TEST(Numbertext, ValuesWithoutDigitsAsTheLibraryWritesThem) {
    for (const NumberForm& form : {kFieldForm, kDue}) {
        EXPECT_EQ(quilbase::NumberText(std::numeric_limits<double>::infinity(), form).ToStd(),
                  clsString().SetDouble(std::numeric_limits<double>::infinity()).ToStd());
        EXPECT_EQ(quilbase::NumberText(std::nan(""), form).ToStd(),
                  clsString().SetDouble(std::nan("")).ToStd());
    }
    // The largest double has all of its digits, grouped.
    const std::string largest =
        quilbase::NumberText(std::numeric_limits<double>::max(), kIntero).ToStd();
    EXPECT_EQ(largest.substr(0, 8), "179.769.");
    EXPECT_EQ(largest.size(), 309u + 102u);
}

// Cents and stored texts are exact, whatever their size.
TEST(Numbertext, ScaledAndStoredTextsDigitForDigit) {
    const struct {
        std::int64_t mantissa;
        int scale;
        NumberForm form;
        const char* text;
    } scaled[] = {
        {123450, 2, kDue, "1.234,50"},
        {-346, 2, kDue, "-3,46"},
        {5, 2, kDue, "0,05"},
        {-5, 2, kDue, "-0,05"},
        {0, 2, kDue, "0,00"},
        {123450, 2, kFinoADue, "1.234,5"},
        {123456, 3, kDue, "123,46"},
        {INT64_MAX, 2, kDue, "92.233.720.368.547.758,07"},
        {INT64_MIN, 2, kDue, "-92.233.720.368.547.758,08"},
        {1000, 0, kIntero, "1.000"},
        {7, 18, kFieldForm, "0,000000000000000007"},
    };
    for (const auto& c : scaled)
        EXPECT_EQ(quilbase::ScaledText(c.mantissa, c.scale, c.form).ToStd(), c.text)
            << c.mantissa << "/10^" << c.scale << " " << Name(c.form);

    const struct {
        const char* stored;
        NumberForm form;
        const char* text;
    } stored[] = {
        {"1.5", kFieldForm, "1,5"},
        {"1234.5", kFieldForm, "1234,5"},
        {"1.125", kFieldForm, "1,125"},
        {"-0.250", kFieldForm, "-0,250"},
        {"007", kFieldForm, "7"},
        // More digits than a double holds, kept.
        {"12345678901234567890.123456789012345", kFieldForm,
         "12345678901234567890,123456789012345"},
        {"12345678901234567890.125", kDue, "12.345.678.901.234.567.890,13"},
        // No plain number: as it is.
        {"", kFieldForm, ""},
        {"abc", kFieldForm, "abc"},
        {"1e5", kFieldForm, "1e5"},
        {"1.", kFieldForm, "1."},
        {".5", kFieldForm, ".5"},
        {"1,5", kFieldForm, "1,5"},
        {"--1", kFieldForm, "--1"},
    };
    for (const auto& c : stored)
        EXPECT_EQ(quilbase::DecimalText(c.stored, c.form).ToStd(), c.text)
            << "\"" << c.stored << "\" " << Name(c.form);
}

// The numbers the layers below the application write for a person, each in
// its kind's default form and in a form installed as the application's
// table installs one; installing one kind leaves the others as they were.
TEST(Numbertext, EachKindInItsDefaultFormAndInTheFormInstalled) {
    using quilbase::NumberKind;
    constexpr NumberForm kUnDecimale{1, NumberForm::kFixed, NumberForm::kPlain};
    const struct {
        NumberKind kind;
        double value;
        const char* byDefault;
        NumberForm installed;
        const char* asInstalled;
    } cases[] = {
        // A band's bound as a form shows a reading: 1000, not 1.000.
        {NumberKind::kReading, 1000, "1000", kIntero, "1.000"},
        {NumberKind::kReading, 1.125, "1,125", kDue, "1,13"},
        {NumberKind::kPercent, 10.5, "10,5", kDue, "10,50"},
        {NumberKind::kPercent, 100.0 / 3, "33,3333333333", kUnDecimale, "33,3"},
        // A count or a row within a sentence, as "1.000 interni".
        {NumberKind::kCount, 1234, "1.234", kFieldForm, "1234"},
        {NumberKind::kCount, 2.5, "2,5", kIntero, "3"},
        // A bound: grouped, and never a decimal dropped.
        {NumberKind::kBound, 50000, "50.000", kFieldForm, "50000"},
        {NumberKind::kBound, 0.125, "0,125", kDue, "0,13"},
        {NumberKind::kBound, -2147483648.0, "-2.147.483.648", kFieldForm, "-2147483648"},
        // A key reads as its column shows it.
        {NumberKind::kKey, 1234, "1234", kIntero, "1.234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.value));
        EXPECT_EQ(quilbase::KindForm(c.kind), quilbase::DefaultKindForm(c.kind));
        EXPECT_EQ(quilbase::KindText(c.kind, c.value).ToStd(), c.byDefault);
        {
            const testsupport::KindFormScope installed(c.kind, c.installed);
            EXPECT_EQ(quilbase::KindText(c.kind, c.value).ToStd(), c.asInstalled);
            for (int k = 0; k < quilbase::kKinds; ++k) {
                const auto other = static_cast<NumberKind>(k);
                if (other != c.kind) {
                    EXPECT_EQ(quilbase::KindForm(other), quilbase::DefaultKindForm(other)) << k;
                }
            }
        }
        EXPECT_EQ(quilbase::KindText(c.kind, c.value).ToStd(), c.byDefault);
    }
}

// A plain decimal text by its kind, digit for digit: bounds beyond what a
// double holds exactly.
TEST(Numbertext, AStoredTextByItsKindKeepsEveryDigit) {
    using quilbase::NumberKind;
    const struct {
        NumberKind kind;
        const char* plain;
        const char* text;
    } cases[] = {
        {NumberKind::kBound, "18446744073709551615", "18.446.744.073.709.551.615"},
        {NumberKind::kBound, "92233720368547758.07", "92.233.720.368.547.758,07"},
        {NumberKind::kBound, "-32768", "-32.768"},
        {NumberKind::kKey, "18446744073709551615", "18446744073709551615"},
        {NumberKind::kBound, "abc", "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quilbase::KindText(c.kind, clsString(c.plain)).ToStd(), c.text) << c.plain;
}
