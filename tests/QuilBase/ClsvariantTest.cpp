// Tests of the typed values: every kind read as every other, the left-hand
// kind deciding a comparison, and the stored form, whose readers must refuse
// damaged bytes and give 64-bit integers back exactly.
#include "QuilBase/Clsvariant.h"

#include "QuilBase/Clsfile.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace quilbase;
using namespace std::string_literals;
using namespace std::string_view_literals;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

using VariantPtr = std::unique_ptr<clsVariant>;
using Maker = VariantPtr (*)();

// Each instantiation is a plain function without state, so its address fits the Maker pointer in a
// constant table, and each call gives a new object that the caller owns.
template <typename K> VariantPtr Make() {
    return std::make_unique<K>();
}

// Every kind with the code the stored form carries and its value when new.
struct KindCase {
    const char* name;
    Maker make;
    // Written as a number and not as the library's constant, so that a changed constant fails the
    // test: stored data carries this byte.
    int code;
    const char* newText;
};

// The order is part of the contract: the rows of AssignBetweenEveryPairOfKinds list their expected
// texts by index into this table. A new kind needs a row here, a column there and a larger loop
// bound.
const KindCase kKinds[] = {
    {"Bool", Make<clsVariantBool>, 66, "0"},         {"Int", Make<clsVariantInt>, 67, "0"},
    {"Int64", Make<clsVariantInt64>, 68, "0"},       {"UInt64", Make<clsVariantUInt64>, 69, "0"},
    {"Double", Make<clsVariantDouble>, 76, "0"},     {"String", Make<clsVariantString>, 77, ""},
    {"Currency", Make<clsVariantCurrency>, 78, "0"}, {"DateTime", Make<clsVariantDateTime>, 79, ""},
};

// Most expectations go through this text, because it shows the value of any kind in one comparable
// form.
std::string Text(const clsVariant& v) {
    return v.GetText().ToStd();
}

// Used for stored bytes, which may hold NULs and bytes above 127; a std::string compares them by
// length and not up to the first NUL.
std::string Bytes(const clsString& s) {
    return s.ToStd();
}

// The length comes from the view, so a damaged sample reaches the reader with exactly the bytes of
// its row.
clsString Buffer(std::string_view bytes) {
    return clsString(bytes);
}

// The last argument holds the seconds and milliseconds of the minute together: 15250 is 15 seconds
// and 250 ms, shown as 15.250 in the texts below.
clsDateTime Date(int year, int month, int day, int hour = 0, int minute = 0, int ms = 0) {
    clsDateTime d;
    d.Set(year, month, day, hour, minute, ms);
    return d;
}

// The amount is the mantissa divided by 10 to the power of decimals: Money(1250, 2) is 12.50 and
// Money(123, 1) is 12.3.
clsCurrency Money(std::int64_t mantissa, int decimals) {
    return clsCurrency::FromMantissa(mantissa, decimals);
}

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kUInt64Max = std::numeric_limits<std::uint64_t>::max();
// The first value above the int64 range. It has the same 64 bits as kInt64Min, so it shows whether
// a conversion or comparison minds the sign.
constexpr std::uint64_t kTwo63 = std::uint64_t{1} << 63;
// From here a double no longer holds every integer: 2^53 + 1 rounds to 2^53. A path that goes
// through a double is caught by that value.
constexpr std::int64_t kTwo53 = std::int64_t{1} << 53;

// Non-capturing makers of variants holding a given value.
#define VARIANT(Kind, setup)                                                                       \
    +[]() -> VariantPtr {                                                                          \
        auto v = std::make_unique<Kind>();                                                         \
        v->setup;                                                                                  \
        return v;                                                                                  \
    }

} // namespace

// --- Kinds ----------------------------------------------------------------------

TEST(Clsvariant, KindCodesAreTheLettersBToO) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        VariantPtr v = k.make();
        EXPECT_EQ(v->GetKind(), k.code);
        EXPECT_EQ(Text(*v), k.newText);
        EXPECT_FALSE(v->GetBool());
        clsString buffer;
        EXPECT_TRUE(v->WriteKind(buffer));
        // The stored kind is this single byte, the code itself: 66 gives "B" and 79 gives "O".
        EXPECT_EQ(Bytes(buffer), std::string(1, static_cast<char>(k.code)));
    }
}

// Takes each kind through a copy and then a clearing. The copy must agree in kind, text and
// comparison, and the original must afterwards look like a new object of its kind, whatever it
// held before.
TEST(Clsvariant, CloneKeepsKindAndValueAndAssignOfNothingClears) {
    const Maker values[] = {
        VARIANT(clsVariantBool, SetBool(true)),
        VARIANT(clsVariantInt, SetInt(-42)),
        VARIANT(clsVariantInt64, SetInt64(kInt64Min)),
        VARIANT(clsVariantUInt64, SetUInt64(kUInt64Max)),
        VARIANT(clsVariantDouble, SetDouble(-0.125)),
        VARIANT(clsVariantString, SetText("S\xEC")),
        VARIANT(clsVariantCurrency, SetCurrency(Money(-1234567, 3))),
        VARIANT(clsVariantDateTime, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
    };
    for (Maker make : values) {
        VariantPtr v = make();
        SCOPED_TRACE(v->GetKind());
        // Clone hands out a raw pointer that the caller owns, so it goes straight into a
        // unique_ptr.
        std::unique_ptr<clsVariant> copy(v->Clone());
        EXPECT_EQ(copy->GetKind(), v->GetKind());
        EXPECT_EQ(Text(*copy), Text(*v));
        EXPECT_EQ(copy->Compare(v.get()), 0);

        // The cast picks the overload that takes a pointer. A null source means no value, so the
        // target is cleared and keeps its kind.
        v->Assign(static_cast<const clsVariant*>(nullptr));
        // The expected text is found by kind code and not by position, so the list of values may
        // be reordered or hold one kind twice.
        for (const KindCase& k : kKinds) {
            if (k.code == v->GetKind()) {
                EXPECT_EQ(Text(*v), k.newText);
            }
        }
    }
}

// SetInt keeps the number it is given, while a copy by Clone or Assign reduces it to 0 or 1. So 5
// shows as "5" in the original and as "1" in its clone, though both are true.
TEST(Clsvariant, BoolStoresAnyIntButClonesAndAssignsATruthValue) {
    clsVariantBool b;
    b.SetInt(5);
    EXPECT_EQ(Text(b), "5");
    EXPECT_EQ(b.GetLiteral().ToStd(), "true");
    EXPECT_TRUE(b.GetBool());
    std::unique_ptr<clsVariant> copy(b.Clone());
    EXPECT_EQ(Text(*copy), "1");

    clsVariantInt seven;
    seven.SetInt(7);
    EXPECT_EQ(Text(b.Assign(seven)), "1");
    EXPECT_EQ(b.SetInt(0).GetLiteral().ToStd(), "false");

    // Text is read as a number, as the integer kinds read it.
    EXPECT_EQ(Text(b.SetText("true")), "0");
    // Only the digits count here: "true" has no leading number and gives 0, while "1" gives 1.
    EXPECT_EQ(Text(b.SetText("1")), "1");
}

// Clearing sets the mantissa to 0 but keeps the scale, so a cleared amount of 4 decimals still has
// 4. With 19 decimals the factor 10^19 exceeds the largest int64, about 9.22 * 10^18, so clearing
// must not depend on computing it.
TEST(Clsvariant, CurrencyClearKeepsTheDecimalCount) {
    clsVariantCurrency c;
    c.SetCurrency(Money(123456, 4));
    c.Clear();
    EXPECT_EQ(c.GetCurrency().Mantissa(), 0);
    EXPECT_EQ(c.GetCurrency().Decimals(), 4);
    // 19 decimals cannot be scaled, yet clearing them must not fail.
    c.SetCurrency(Money(5, 19));
    c.Clear();
    EXPECT_EQ(c.GetCurrency().Mantissa(), 0);
    EXPECT_EQ(c.GetCurrency().Decimals(), 19);
}

// --- Getters of the numeric kinds --------------------------------------------

struct GetCase {
    // One row is a source value and the answer expected from each getter, in the order of the
    // fields. A row shows at a glance how one value narrows through the widths.
    const char* what;
    Maker make;
    std::int32_t asInt;
    std::int64_t asInt64;
    std::uint64_t asUInt64;
    std::uint32_t asULong;
    std::int16_t asShort;
    std::uint16_t asUShort;
    std::int8_t asChar;
    std::uint8_t asUChar;
    // Compared exactly, without a tolerance. The 64-bit rows need a long double that holds 64
    // significant bits, as 18446744073709551615 does.
    long double asDouble;
    bool asBool;
    const char* text;
};

// Integers narrow by dropping high bits, and fractions are first cut toward zero. For 2^32 +
// 0x8081 the 32-bit answer is 0x8081, the signed short is 32897 - 65536 = -32639, and the signed
// char takes 0x81 as 129 - 256 = -127.
TEST(Clsvariant, NumericGettersCutTowardZeroAndKeepTheLowBits) {
    // The quotient is formed as a double first. A third computed in long double would carry more
    // digits than the variant can hold, and the exact comparison would fail.
    const long double third = static_cast<long double>(1.0 / 3.0);
    const GetCase cases[] = {
        {"int -1", VARIANT(clsVariantInt, SetInt(-1)), -1, -1, kUInt64Max, 0xFFFFFFFFu, -1, 65535,
         -1, 255, -1.0L, true, "-1"},
        {"int 0x12345678", VARIANT(clsVariantInt, SetInt(0x12345678)), 0x12345678, 0x12345678,
         0x12345678, 0x12345678u, 0x5678, 0x5678, 0x78, 0x78, 305419896.0L, true, "305419896"},
        {"int64 2^32+0x8081", VARIANT(clsVariantInt64, SetInt64((std::int64_t{1} << 32) + 0x8081)),
         0x8081, (std::int64_t{1} << 32) + 0x8081, (std::uint64_t{1} << 32) + 0x8081, 0x8081u,
         static_cast<std::int16_t>(0x8081), 0x8081, static_cast<std::int8_t>(0x81), 0x81,
         4295000193.0L, true, "4295000193"},
        {"int64 min", VARIANT(clsVariantInt64, SetInt64(kInt64Min)), 0, kInt64Min, kTwo63, 0u, 0, 0,
         0, 0, -0x1p63L, true, "-9223372036854775808"},
        {"uint64 2^63", VARIANT(clsVariantUInt64, SetUInt64(kTwo63)), 0, kInt64Min, kTwo63, 0u, 0,
         0, 0, 0, 0x1p63L, true, "9223372036854775808"},
        {"uint64 max", VARIANT(clsVariantUInt64, SetUInt64(kUInt64Max)), -1, -1, kUInt64Max,
         0xFFFFFFFFu, -1, 65535, -1, 255, 18446744073709551615.0L, true, "18446744073709551615"},
        {"double 2.7", VARIANT(clsVariantDouble, SetDouble(2.7)), 2, 2, 2, 2u, 2, 2, 2, 2,
         static_cast<long double>(2.7), true, "2.7"},
        {"double -2.7", VARIANT(clsVariantDouble, SetDouble(-2.7)), -2, -2, kUInt64Max - 1,
         0xFFFFFFFEu, -2, 65534, -2, 254, static_cast<long double>(-2.7), true, "-2.7"},
        // Beyond 64 bits the cut gives -2^63, whose low bits are all 0.
        {"double 1e20", VARIANT(clsVariantDouble, SetDouble(1e20)), 0, kInt64Min, kTwo63, 0u, 0, 0,
         0, 0, 1e20L, true, "100000000000000000000"},
        {"double 2^31", VARIANT(clsVariantDouble, SetDouble(2147483648.0)), INT32_MIN, 2147483648LL,
         2147483648ULL, 0x80000000u, 0, 0, 0, 0, 2147483648.0L, true, "2147483648"},
        // Unsigned cuts are exact up to 2^64.
        {"double 2^63", VARIANT(clsVariantDouble, SetDouble(0x1p63)), 0, kInt64Min, kTwo63, 0u, 0,
         0, 0, 0, 0x1p63L, true, "9223372036854775808"},
        {"double 1/3", VARIANT(clsVariantDouble, SetDouble(1.0 / 3.0)), 0, 0, 0, 0u, 0, 0, 0, 0,
         third, true, "0.3333333333"},
        {"double 0.125", VARIANT(clsVariantDouble, SetDouble(0.125)), 0, 0, 0, 0u, 0, 0, 0, 0,
         0.125L, true, "0.125"},
        {"double 3", VARIANT(clsVariantDouble, SetDouble(3.0)), 3, 3, 3, 3u, 3, 3, 3, 3, 3.0L, true,
         "3"},
        {"bool 5", VARIANT(clsVariantBool, SetInt(5)), 5, 5, 5, 5u, 5, 5, 5, 5, 5.0L, true, "5"},
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.what);
        VariantPtr v = c.make();
        EXPECT_EQ(v->GetInt(), c.asInt);
        // GetLong shares the expectation of GetInt: it answers the 32-bit value on platforms with
        // a wider long too.
        EXPECT_EQ(v->GetLong(), c.asInt);
        EXPECT_EQ(v->GetInt64(), c.asInt64);
        EXPECT_EQ(v->GetUInt64(), c.asUInt64);
        EXPECT_EQ(v->GetULong(), c.asULong);
        EXPECT_EQ(v->GetShort(), c.asShort);
        EXPECT_EQ(v->GetUShort(), c.asUShort);
        EXPECT_EQ(v->GetChar(), c.asChar);
        EXPECT_EQ(v->GetUChar(), c.asUChar);
        EXPECT_EQ(v->GetDouble(), c.asDouble);
        EXPECT_EQ(v->GetBool(), c.asBool);
        EXPECT_EQ(Text(*v), c.text);
        // The literal of a truth value is the word true or false and not its number, so that kind
        // is left out here and tested on its own above.
        if (v->GetKind() != kVariantBool) {
            EXPECT_EQ(v->GetLiteral().ToStd(), c.text);
        }
    }
}

// NaN has no integer value, and the cut gives the bit pattern of -2^63. Read unsigned that is
// 2^63, and its low 32 bits are 0, so GetInt answers 0 while GetBool is still true. As usual for
// NaN, it does not equal itself.
TEST(Clsvariant, DoubleNaNCutsToTheLowestInteger) {
    clsVariantDouble d;
    d.SetDouble(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(d.GetInt64(), kInt64Min);
    EXPECT_EQ(d.GetUInt64(), kTwo63);
    EXPECT_EQ(d.GetInt(), 0);
    EXPECT_TRUE(d.GetBool());
    EXPECT_FALSE(d.EqualTo(d));
}

// --- Setters ---------------------------------------------------------------------

struct SetCase {
    const char* what;
    // Makes a new object and applies one setter, so a row depends on no value set before it.
    Maker make;
    const char* text;
};

// A setter converts to the type of its own kind. The text "2147483648" is one above the int range
// and wraps to -2147483648, the byte 200 taken as signed is 200 - 256 = -56, and a double rounds
// the largest uint64 up to 2^64. The int row of a date shows the low 32 bits of the packed
// integer, 17033223, and the double row rounds that integer to a multiple of 2048.
TEST(Clsvariant, NumericSettersConvertIntoTheKindsType) {
    const SetCase cases[] = {
        {"int text 12.5", VARIANT(clsVariantInt, SetText("12.5")), "12"},
        {"int text empty", VARIANT(clsVariantInt, SetText("")), "0"},
        {"int text word", VARIANT(clsVariantInt, SetText("abc")), "0"},
        {"int text 2^31", VARIANT(clsVariantInt, SetText("2147483648")), "-2147483648"},
        {"int int64 2^32+7", VARIANT(clsVariantInt, SetInt64((std::int64_t{1} << 32) + 7)), "7"},
        {"int uint64 max", VARIANT(clsVariantInt, SetUInt64(kUInt64Max)), "-1"},
        {"int ulong max", VARIANT(clsVariantInt, SetULong(0xFFFFFFFFu)), "-1"},
        {"int ushort", VARIANT(clsVariantInt, SetUShort(65535)), "65535"},
        {"int short", VARIANT(clsVariantInt, SetShort(-1)), "-1"},
        {"int char", VARIANT(clsVariantInt, SetChar(static_cast<std::int8_t>(200))), "-56"},
        {"int uchar", VARIANT(clsVariantInt, SetUChar(200)), "200"},
        {"int bool", VARIANT(clsVariantInt, SetBool(true)), "1"},
        {"int double -2.7", VARIANT(clsVariantInt, SetDouble(-2.7)), "-2"},
        {"int double 1e20", VARIANT(clsVariantInt, SetDouble(1e20)), "0"},
        {"int money 12.99", VARIANT(clsVariantInt, SetCurrency(Money(1299, 2))), "12"},
        {"int64 ulong max", VARIANT(clsVariantInt64, SetULong(0xFFFFFFFFu)), "4294967295"},
        {"int64 int -1", VARIANT(clsVariantInt64, SetInt(-1)), "-1"},
        {"int64 uint64 max", VARIANT(clsVariantInt64, SetUInt64(kUInt64Max)), "-1"},
        {"int64 double 1e20", VARIANT(clsVariantInt64, SetDouble(1e20)), "-9223372036854775808"},
        {"int64 text", VARIANT(clsVariantInt64, SetText("-7.9")), "-7"},
        {"uint64 int -1", VARIANT(clsVariantUInt64, SetInt(-1)), "18446744073709551615"},
        {"uint64 ushort", VARIANT(clsVariantUInt64, SetUShort(65535)), "65535"},
        {"uint64 text", VARIANT(clsVariantUInt64, SetText("123")), "123"},
        {"uint64 money 7.5", VARIANT(clsVariantUInt64, SetCurrency(Money(750, 2))), "7"},
        {"uint64 double 2^63", VARIANT(clsVariantUInt64, SetDouble(0x1p63)), "9223372036854775808"},
        {"double int64 2^53+1", VARIANT(clsVariantDouble, SetInt64(kTwo53 + 1)),
         "9007199254740992"},
        {"double uint64 max", VARIANT(clsVariantDouble, SetUInt64(kUInt64Max)),
         "18446744073709551616"},
        {"double bool", VARIANT(clsVariantDouble, SetBool(true)), "1"},
        {"double uchar", VARIANT(clsVariantDouble, SetUChar(200)), "200"},
        {"double char", VARIANT(clsVariantDouble, SetChar(-5)), "-5"},
        {"double text", VARIANT(clsVariantDouble, SetText(" 1,5")), "1.5"},
        {"double money", VARIANT(clsVariantDouble, SetCurrency(Money(1250, 2))), "12.5"},
        // A date-time gives its packed integer, not its day number.
        {"int date", VARIANT(clsVariantInt, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
         "17033223"},
        {"int64 date", VARIANT(clsVariantInt64, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
         "-7909695292230604793"},
        {"uint64 date", VARIANT(clsVariantUInt64, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
         "10537048781478946823"},
        {"double date", VARIANT(clsVariantDouble, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
         "10537048781478946816"},
        {"int no date", VARIANT(clsVariantInt, SetDateTime(clsDateTime())), "0"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(*c.make()), c.text);
    }
}

// For these kinds a setter does not mean the same as Assign from a variant of that type.
// SetDouble(730406.0) on a date-time takes the number as a packed integer and finds no date, while
// Assign from a double variant takes it as a day count. A date set into money gives the whole day
// number, 730406, and set into a text it keeps the part of the day: noon gives 730406.5.
TEST(Clsvariant, ObjectKindSettersFollowTheirOwnType) {
    const SetCase cases[] = {
        // Money: numbers keep the decimal count, text gives 2 decimals.
        {"money int 7", VARIANT(clsVariantCurrency, SetInt(7)), "7"},
        {"money text 7,5", VARIANT(clsVariantCurrency, SetText("7,5")), "7.5"},
        {"money text 123456789,99", VARIANT(clsVariantCurrency, SetText("123456789,99")),
         "123456789.99"},
        {"money bool", VARIANT(clsVariantCurrency, SetBool(true)), "1"},
        {"money uint64 2^32", VARIANT(clsVariantCurrency, SetUInt64(std::uint64_t{1} << 32)),
         "4294967296"},
        {"money char", VARIANT(clsVariantCurrency, SetChar(-56)), "-56"},
        {"money double", VARIANT(clsVariantCurrency, SetDouble(0.125)), "0.13"},
        {"money date", VARIANT(clsVariantCurrency, SetDateTime(Date(2000, 1, 1, 18))), "730406"},
        // Date-time: numbers are packed integers; only a valid one is a date.
        {"date int 5", VARIANT(clsVariantDateTime, SetInt(5)), ""},
        {"date ulong max", VARIANT(clsVariantDateTime, SetULong(0xFFFFFFFFu)), ""},
        {"date packed",
         VARIANT(clsVariantDateTime, SetInt64(Date(2024, 3, 1, 10, 30, 15250).Packed())),
         "01/03/2024 10:30:15.250"},
        {"date packed unsigned",
         VARIANT(clsVariantDateTime,
                 SetUInt64(static_cast<std::uint64_t>(Date(2020, 5, 17).Packed()))),
         "17/05/2020"},
        {"date text", VARIANT(clsVariantDateTime, SetText("17-05-2020 10.30")),
         "17/05/2020 10:30:00"},
        {"date text none", VARIANT(clsVariantDateTime, SetText("31/02/2020")), ""},
        {"date money", VARIANT(clsVariantDateTime, SetCurrency(Money(1250, 2))), ""},
        {"date double", VARIANT(clsVariantDateTime, SetDouble(730406.0)), ""},
        // Text: the decimal digits of the value.
        {"text char 200", VARIANT(clsVariantString, SetChar(static_cast<std::int8_t>(200))), "-56"},
        {"text uchar 200", VARIANT(clsVariantString, SetUChar(200)), "200"},
        {"text ulong max", VARIANT(clsVariantString, SetULong(0xFFFFFFFFu)), "4294967295"},
        {"text int64 2^40", VARIANT(clsVariantString, SetInt64(std::int64_t{1} << 40)),
         "1099511627776"},
        {"text int64 min", VARIANT(clsVariantString, SetInt64(kInt64Min)), "-9223372036854775808"},
        {"text uint64 2^53+1", VARIANT(clsVariantString, SetUInt64(kTwo53 + 1)),
         "9007199254740993"},
        {"text uint64 max", VARIANT(clsVariantString, SetUInt64(kUInt64Max)),
         "18446744073709551615"},
        {"text bool", VARIANT(clsVariantString, SetBool(false)), "0"},
        {"text double", VARIANT(clsVariantString, SetDouble(-2.5)), "-2.5"},
        {"text date", VARIANT(clsVariantString, SetDateTime(Date(2000, 1, 1, 12))), "730406.5"},
        {"text money", VARIANT(clsVariantString, SetCurrency(Money(1250, 2))), "12.5"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(*c.make()), c.text);
    }
}

TEST(Clsvariant, MoneyNumberSettersKeepTheDecimalCountAndTextResetsIt) {
    clsVariantCurrency c;
    c.SetInt(7);
    // The whole number 7 is scaled to the 2 decimals of a new amount: 7 * 100 = 700.
    EXPECT_EQ(c.GetCurrency().Mantissa(), 700);
    EXPECT_EQ(c.GetCurrency().Decimals(), 2);
    // Setting an amount brings its decimal count along, so the next SetInt scales by 1000 and
    // stores 7000.
    c.SetCurrency(Money(1, 3)).SetInt(7);
    EXPECT_EQ(c.GetCurrency().Mantissa(), 7000);
    EXPECT_EQ(c.GetCurrency().Decimals(), 3);
    c.SetText("7,5");
    EXPECT_EQ(c.GetCurrency().Mantissa(), 750);
    // The text has one decimal, yet the count is 2 and no longer 3: reading a text replaces the
    // scale that was set before.
    EXPECT_EQ(c.GetCurrency().Decimals(), 2);
}

// A truth value cannot name a date. True therefore leaves the date that is there, and false
// removes it, which keeps GetBool in line with the value that was set in both cases.
TEST(Clsvariant, DateTimeBoolSetterOnlyClears) {
    clsVariantDateTime d;
    d.SetDateTime(Date(2024, 3, 1));
    d.SetBool(true);
    EXPECT_EQ(Text(d), "01/03/2024");
    EXPECT_TRUE(d.GetBool());
    d.SetBool(false);
    EXPECT_EQ(Text(d), "");
    EXPECT_FALSE(d.GetBool());
}

// --- Getters of the object kinds ---------------------------------------------------

TEST(Clsvariant, MoneyDateAndTextRenderThemselves) {
    clsVariantCurrency money;
    money.SetCurrency(Money(1250, 2));
    // The text leaves out trailing zeros, so 12.50 shows as "12.5". Two amounts with different
    // decimal counts can have the same text, which is why ExpectSameValue also looks at the parts.
    EXPECT_EQ(Text(money), "12.5");
    EXPECT_EQ(money.GetLiteral().ToStd(), "12.5");
    EXPECT_EQ(money.GetInt(), 12);
    EXPECT_EQ(money.GetDouble(), 12.5L);

    clsVariantDateTime date;
    date.SetDateTime(Date(2024, 3, 1));
    EXPECT_EQ(Text(date), "01/03/2024");
    // The literal writes year first and always with a time here, also at midnight, while the text
    // drops a time of zero. Milliseconds appear in both once they are not zero.
    EXPECT_EQ(date.GetLiteral().ToStd(), "'2024-03-01 00:00:00'");
    date.SetDateTime(Date(2024, 3, 1, 10, 30, 15250));
    EXPECT_EQ(Text(date), "01/03/2024 10:30:15.250");
    EXPECT_EQ(date.GetLiteral().ToStd(), "'2024-03-01 10:30:15.250'");
    date.Clear();
    // Without a date the text is empty, but the literal is still a quoted value, the zero date.
    EXPECT_EQ(date.GetLiteral().ToStd(), "'0000-00-00'");

    clsVariantString text;
    text.SetText("it's");
    EXPECT_EQ(text.GetLiteral().ToStd(), "'it''s'");
    // The literal adds two outer quotes and doubles the one inside: 4 characters become 7.
    EXPECT_EQ(text.GetLiteral().Length(), text.GetText().Length() + 3);
}

// The getters of a text do not share one reader. With leading blanks, "  -7" gives -7 as an int
// and a double but 0 as an int64, and it counts as false. Text behind the number is ignored, so
// "12abc" gives 12, and 4294967297, which is 2^32 + 1, keeps its low 32 bits as an int and gives
// 1.
TEST(Clsvariant, TextReadsNumbersAsTheCLibraryDoes) {
    struct Case {
        const char* text;
        std::int32_t asInt;
        std::int64_t asInt64;
        long double asDouble;
        bool asBool;
    };
    const Case cases[] = {
        {"12abc", 12, 12, 12.0L, true},
        {"  -7", -7, 0, -7.0L, false},
        {"-7", -7, -7, -7.0L, true},
        {"3.9", 3, 3, 3.9L, true},
        {"", 0, 0, 0.0L, false},
        {"No", 0, 0, 0.0L, false},
        {"4294967297", 1, 4294967297LL, 4294967297.0L, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clsVariantString v;
        v.SetText(c.text);
        EXPECT_EQ(v.GetInt(), c.asInt);
        EXPECT_EQ(v.GetLong(), c.asInt);
        EXPECT_EQ(v.GetInt64(), c.asInt64);
        // The value passes through a double, so the expectation is rounded the same way. 3.9L
        // itself has more digits than the double 3.9 and would not compare equal.
        EXPECT_EQ(v.GetDouble(), static_cast<long double>(static_cast<double>(c.asDouble)));
        EXPECT_EQ(v.GetBool(), c.asBool);
    }
    clsVariantString v;
    v.SetText("200");
    // The number 200 is read first and then cut to 8 bits, so the signed getter sees 200 - 256 =
    // -56.
    EXPECT_EQ(v.GetChar(), -56);
    EXPECT_EQ(v.GetUChar(), 200);
    clsVariantDateTime date;
    // SetText answers the variant itself, so it can be passed straight to Assign. The date reader
    // understands an Italian month name: "maggio" is month 5.
    EXPECT_EQ(Text(date.Assign(v.SetText("17 maggio 2020"))), "17/05/2020");
}

// --- Every kind read as every other ------------------------------------------------

TEST(Clsvariant, AssignBetweenEveryPairOfKinds) {
    // One value per source kind, in the order of kKinds; each row gives the
    // text of each target kind (also in that order) after Assign.
    struct Row {
        Maker source;
        // The size 8 is the number of rows in kKinds. Reading along a row, the entries show how
        // one source changes: 4294967298 is 2^32 + 2, so its int entry is 2 while the wider kinds
        // keep it whole.
        const char* targets[8];
    };
    const Row rows[] = {
        {VARIANT(clsVariantBool, SetBool(true)), {"1", "1", "1", "1", "1", "1", "1", ""}},
        {VARIANT(clsVariantInt, SetInt(-42)),
         {"1", "-42", "-42", "18446744073709551574", "-42", "-42", "-42", ""}},
        {VARIANT(clsVariantInt64, SetInt64(4294967298LL)),
         {"1", "2", "4294967298", "4294967298", "4294967298", "4294967298", "4294967298", ""}},
        // Money saturates at the largest amount, whose text is exact.
        {VARIANT(clsVariantUInt64, SetUInt64(kTwo63 + 7)),
         {"1", "7", "-9223372036854775801", "9223372036854775815", "9223372036854775808",
          "9223372036854775815", "92233720368547758.07", ""}},
        // A number is a day count for a date-time.
        {VARIANT(clsVariantDouble, SetDouble(730406.75)),
         {"1", "730406", "730406", "730406", "730406.75", "730406.75", "730406.75",
          "01/01/2000 18:00:00"}},
        // A text that starts with a blank is false; as a date it is 7 May.
        {VARIANT(clsVariantString, SetText(" 7.5")),
         {"0", "7", "7", "7", "7.5", " 7.5", "7.5", "07/05/2000"}},
        {VARIANT(clsVariantCurrency, SetCurrency(Money(73040650, 2))),
         {"1", "730406", "730406", "730406", "730406.5", "730406.5", "730406.5",
          "01/01/2000 12:00:00"}},
        // A date-time is its packed integer as a number, its text as a text.
        {VARIANT(clsVariantDateTime, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
         {"1", "17033223", "-7909695292230604793", "10537048781478946823", "10537048781478946816",
          "01/03/2024 10:30:15.250", "92233720368547758.07", "01/03/2024 10:30:15.250"}},
    };
    for (const Row& row : rows) {
        VariantPtr source = row.source();
        for (int t = 0; t < 8; ++t) {
            SCOPED_TRACE(std::to_string(source->GetKind()) + " into " + kKinds[t].name);
            // A new target for each pair keeps the scale or value of an earlier Assign from
            // reaching the next. It matters most for money, whose number setters keep the decimal
            // count they find.
            VariantPtr target = kKinds[t].make();
            target->Assign(*source);
            // For 2^63 + 7 the row expects 7 as an int, the low bits; -2^63 + 7 as an int64, the
            // same bits read as signed; and 2^63 as a double, which cannot hold the 7. Money stops
            // at the largest int64 mantissa with 2 decimals, 92233720368547758.07.
            EXPECT_EQ(Text(*target), row.targets[t]);
            EXPECT_EQ(target->GetKind(), kKinds[t].code);
        }
    }
}

// --- Comparisons -------------------------------------------------------------------

struct CompareCase {
    const char* what;
    Maker left;
    Maker right;
    int order; // the sign Compare answers; the five tests must agree with it
};

// The right side is read as the kind of the left, so swapping a pair may change the answer. Int 9
// is below the text "10" as a number, but the text "10" is below int 9 because '1' sorts before
// '9'. A date on the left reads an int as a day count and equals 730406, while that int on the
// left is compared with the packed integer of the date and is smaller.
TEST(Clsvariant, TheLeftHandKindDecidesHowAPairCompares) {
    const CompareCase cases[] = {
        {"int 3 = double 3", VARIANT(clsVariantInt, SetInt(3)),
         VARIANT(clsVariantDouble, SetDouble(3.0)), 0},
        {"double 3 = int 3", VARIANT(clsVariantDouble, SetDouble(3.0)),
         VARIANT(clsVariantInt, SetInt(3)), 0},
        {"int64 2^53+1 > 2^53", VARIANT(clsVariantInt64, SetInt64(kTwo53 + 1)),
         VARIANT(clsVariantInt64, SetInt64(kTwo53)), 1},
        // Equal 64-bit values are equal, also where a double cannot hold them.
        {"int64 2^53+1 = itself", VARIANT(clsVariantInt64, SetInt64(kTwo53 + 1)),
         VARIANT(clsVariantInt64, SetInt64(kTwo53 + 1)), 0},
        {"uint64 max = itself", VARIANT(clsVariantUInt64, SetUInt64(kUInt64Max)),
         VARIANT(clsVariantUInt64, SetUInt64(kUInt64Max)), 0},
        {"uint64 2^63 > int64 min", VARIANT(clsVariantUInt64, SetUInt64(kTwo63)),
         VARIANT(clsVariantInt64, SetInt64(kInt64Min)), 1},
        {"int64 max < uint64 2^63", VARIANT(clsVariantInt64, SetInt64(kInt64Max)),
         VARIANT(clsVariantUInt64, SetUInt64(kTwo63)), -1},
        {"bool 1 = int 1", VARIANT(clsVariantBool, SetBool(true)),
         VARIANT(clsVariantInt, SetInt(1)), 0},
        {"int 9 < text 10", VARIANT(clsVariantInt, SetInt(9)),
         VARIANT(clsVariantString, SetText("10")), -1},
        {"text 10 < int 9", VARIANT(clsVariantString, SetText("10")),
         VARIANT(clsVariantInt, SetInt(9)), -1},
        {"text ABC = text abc", VARIANT(clsVariantString, SetText("ABC")),
         VARIANT(clsVariantString, SetText("abc")), 0},
        {"text ab < text ABC", VARIANT(clsVariantString, SetText("ab")),
         VARIANT(clsVariantString, SetText("ABC")), -1},
        {"empty text < int 0", VARIANT(clsVariantString, SetText("")),
         VARIANT(clsVariantInt, SetInt(0)), -1},
        {"empty text = no date", VARIANT(clsVariantString, SetText("")),
         VARIANT(clsVariantDateTime, Clear()), 0},
        {"text date = date", VARIANT(clsVariantString, SetText("01/03/2024")),
         VARIANT(clsVariantDateTime, SetDateTime(Date(2024, 3, 1))), 0},
        {"date = int day count", VARIANT(clsVariantDateTime, SetDateTime(Date(2000, 1, 1))),
         VARIANT(clsVariantInt, SetInt(730406)), 0},
        {"int day count < date's packed", VARIANT(clsVariantInt, SetInt(730406)),
         VARIANT(clsVariantDateTime, SetDateTime(Date(2000, 1, 1))), -1},
        {"date noon = double day count",
         VARIANT(clsVariantDateTime, SetDateTime(Date(2000, 1, 1, 12))),
         VARIANT(clsVariantDouble, SetDouble(730406.5)), 0},
        {"date < later date text", VARIANT(clsVariantDateTime, SetDateTime(Date(2020, 5, 17))),
         VARIANT(clsVariantString, SetText("18/05/2020")), -1},
        {"date = money day count", VARIANT(clsVariantDateTime, SetDateTime(Date(2000, 1, 1))),
         VARIANT(clsVariantCurrency, SetCurrency(Money(73040600, 2))), 0},
        {"no date < any date", VARIANT(clsVariantDateTime, Clear()),
         VARIANT(clsVariantDateTime, SetDateTime(Date(1, 1, 1))), -1},
        {"money 12.3 = money 12.30", VARIANT(clsVariantCurrency, SetCurrency(Money(123, 1))),
         VARIANT(clsVariantCurrency, SetCurrency(Money(1230, 2))), 0},
        {"money 1.01 > money 1.009", VARIANT(clsVariantCurrency, SetCurrency(Money(101, 2))),
         VARIANT(clsVariantCurrency, SetCurrency(Money(1009, 3))), 1},
        {"money 12.5 > int 12", VARIANT(clsVariantCurrency, SetCurrency(Money(1250, 2))),
         VARIANT(clsVariantInt, SetInt(12)), 1},
        {"money 12.5 = text", VARIANT(clsVariantCurrency, SetCurrency(Money(1250, 2))),
         VARIANT(clsVariantString, SetText("12.5")), 0},
        {"double 12.5 = money", VARIANT(clsVariantDouble, SetDouble(12.5)),
         VARIANT(clsVariantCurrency, SetCurrency(Money(1250, 2))), 0},
        {"double < date's packed", VARIANT(clsVariantDouble, SetDouble(730406.0)),
         VARIANT(clsVariantDateTime, SetDateTime(Date(2000, 1, 1))), -1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.what);
        VariantPtr a = c.left();
        VariantPtr b = c.right();
        // Compared with the exact order and not just its sign, so Compare must answer -1, 0 or 1.
        EXPECT_EQ(a->Compare(b.get()), c.order);
        // The five tests have to follow from Compare. A kind that overrides one of them with a
        // different rule, such as a comparison through doubles, would disagree in the rows around
        // 2^53 or 2^63.
        EXPECT_EQ(a->EqualTo(*b), c.order == 0);
        EXPECT_EQ(a->GreaterThan(*b), c.order > 0);
        EXPECT_EQ(a->LessThan(*b), c.order < 0);
        EXPECT_EQ(a->GreaterOrEqual(*b), c.order >= 0);
        EXPECT_EQ(a->LessOrEqual(*b), c.order <= 0);
    }
}

TEST(Clsvariant, EveryKindIsGreaterThanNothing) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        // A null pointer is a valid argument and sorts below every value, also below the empty
        // text, the zero and the missing date that these new objects hold.
        EXPECT_EQ(k.make()->Compare(nullptr), 1);
    }
}

// --- Stored form -------------------------------------------------------------------

TEST(Clsvariant, StoredBytes) {
    struct Case {
        const char* what;
        Maker make;
        // A view made with the sv suffix knows its length, so the NUL that ends "M\0" and "O\0" is
        // part of the expected bytes. A plain C string would lose it.
        std::string_view bytes;
    };
    const Case cases[] = {
        {"int -42", VARIANT(clsVariantInt, SetInt(-42)), "C\t-42"sv},
        {"bool", VARIANT(clsVariantBool, SetBool(true)), "B\t1"sv},
        {"int64", VARIANT(clsVariantInt64, SetInt64(kInt64Min)), "D\t-9223372036854775808"sv},
        {"uint64", VARIANT(clsVariantUInt64, SetUInt64(kUInt64Max)), "E\t18446744073709551615"sv},
        {"double", VARIANT(clsVariantDouble, SetDouble(1.0 / 3.0)), "L\t0.3333333333"sv},
        {"empty text", VARIANT(clsVariantString, Clear()), "M\0"sv},
        {"text", VARIANT(clsVariantString, SetText("ab")),
         "M\x02"
         "ab"sv},
        {"money 12.50", VARIANT(clsVariantCurrency, SetCurrency(Money(1250, 2))),
         "N\xE2\x09\x02"sv},
        {"money -1", VARIANT(clsVariantCurrency, SetCurrency(Money(-1, 0))),
         "N\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01\x00"sv},
        {"no date", VARIANT(clsVariantDateTime, Clear()), "O\0"sv},
        {"date", VARIANT(clsVariantDateTime, SetDateTime(Date(2020, 5, 17, 10, 30, 45250))),
         "O\x87\xC8\x97\x88\xA1\xC1\x87\xD8\xC2\x01"sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsString buffer;
        // Write appends the kind and then the value. The buffer is new for each case, so nothing
        // stands before the letter. For money -1 all 64 bits are set, which takes nine groups of 7
        // bits and a tenth byte for the last bit.
        EXPECT_TRUE(c.make()->Write(buffer));
        EXPECT_EQ(Bytes(buffer), std::string(c.bytes));
    }
    // After other bytes the numeric value still starts with its tab.
    clsString buffer("x");
    clsVariantInt v;
    // WriteValue leaves out the kind letter and appends to what the buffer holds. The tab belongs
    // to the value and not to the letter before it.
    v.SetInt(5).WriteValue(buffer);
    EXPECT_EQ(Bytes(buffer), "x\t5");
}

// Values whose stored form must give them back unchanged, the 64-bit integers
// beyond 2^53 and beyond 32 bits included.
const Maker kRoundTrips[] = {
    VARIANT(clsVariantBool, SetBool(true)),
    VARIANT(clsVariantBool, SetInt(-5)),
    VARIANT(clsVariantInt, SetInt(-42)),
    VARIANT(clsVariantInt, SetInt(INT32_MIN)),
    VARIANT(clsVariantInt64, SetInt64(kTwo53 + 1)),
    VARIANT(clsVariantInt64, SetInt64(-(std::int64_t{1} << 40) - 3)),
    VARIANT(clsVariantInt64, SetInt64(kInt64Min)),
    VARIANT(clsVariantInt64, SetInt64(kInt64Max)),
    VARIANT(clsVariantUInt64, SetUInt64(kUInt64Max)),
    VARIANT(clsVariantUInt64, SetUInt64(kTwo63 + 1)),
    VARIANT(clsVariantUInt64, SetUInt64(0)),
    VARIANT(clsVariantDouble, SetDouble(-0.125)),
    VARIANT(clsVariantDouble, SetDouble(1234.567)),
    VARIANT(clsVariantDouble, SetDouble(1e300)),
    VARIANT(clsVariantDouble, SetDouble(std::numeric_limits<double>::infinity())),
    VARIANT(clsVariantDouble, SetDouble(-std::numeric_limits<double>::infinity())),
    VARIANT(clsVariantString, SetText("")),
    VARIANT(clsVariantString, SetText(clsString("a\tb\0c\xFF"sv))),
    VARIANT(clsVariantString, SetText(clsString(std::string(300, 'q')))),
    VARIANT(clsVariantCurrency, SetCurrency(Money((std::int64_t{1} << 40) + 3, 4))),
    VARIANT(clsVariantCurrency, SetCurrency(Money(-123456789012LL, 2))),
    VARIANT(clsVariantCurrency, SetCurrency(Money(kInt64Min, 19))),
    VARIANT(clsVariantDateTime, SetDateTime(Date(2024, 3, 1, 10, 30, 15250))),
    VARIANT(clsVariantDateTime, SetDateTime(Date(9999, 12, 31, 23, 59, 59999))),
    VARIANT(clsVariantDateTime, Clear()),
};

// Same kind, same value: texts, and for money the stored parts too.
void ExpectSameValue(const clsVariant& got, const clsVariant& want) {
    EXPECT_EQ(got.GetKind(), want.GetKind());
    EXPECT_EQ(Text(got), Text(want));
    // Also asked of kinds that are not integers, where both sides must convert alike. For the
    // 64-bit kinds it checks the value itself besides its text.
    EXPECT_EQ(got.GetInt64(), want.GetInt64());
    EXPECT_EQ(got.GetUInt64(), want.GetUInt64());
    // The text of money hides the scale: 12.5 and 12.50 look the same. The stored form carries the
    // decimal count, so mantissa and decimals are compared one by one.
    if (want.GetKind() == kVariantCurrency) {
        EXPECT_EQ(got.GetCurrency().Mantissa(), want.GetCurrency().Mantissa());
        EXPECT_EQ(got.GetCurrency().Decimals(), want.GetCurrency().Decimals());
    }
}

TEST(Clsvariant, StoredFormRoundTrips) {
    for (Maker make : kRoundTrips) {
        VariantPtr value = make();
        SCOPED_TRACE(Text(*value));
        clsString buffer;
        ASSERT_TRUE(value->Write(buffer));
        VariantPtr back = make();
        // The reader object comes from the same maker and already holds the expected value.
        // Without the clearing, a Read that did nothing would pass.
        back->Clear();
        int pos = 0;
        ASSERT_TRUE(back->Read(buffer, pos));
        ExpectSameValue(*back, *value);
        // A numeric text ends the buffer: -1; the others stop behind their bytes.
        const bool numeric = value->GetKind() <= kVariantDouble;
        // The kind codes put all numeric kinds up to kVariantDouble, 76, before text, money and
        // date-time. The numeric ones are stored without a length, so their reader looks for an
        // end and reports -1 when the buffer ends first; the others know their size and stop at
        // it.
        EXPECT_EQ(pos, numeric ? -1 : buffer.Length());
    }
}

// Reads a whole row of values from one buffer, with pos handed from one Read to the next. A reader
// that took a byte too many or too few would make the following value fail on its kind code.
TEST(Clsvariant, ValuesWrittenOneAfterAnotherReadBackInOrder) {
    clsString buffer("head");
    std::vector<VariantPtr> values;
    for (Maker make : kRoundTrips) {
        values.push_back(make());
        ASSERT_TRUE(values.back()->Write(buffer));
    }
    // Skips the 4 bytes of "head", which show that Write appends and that Read can begin inside a
    // buffer.
    int pos = 4;
    for (Maker make : kRoundTrips) {
        VariantPtr back = make();
        back->Clear();
        ASSERT_TRUE(back->Read(buffer, pos)) << Text(*make());
        ExpectSameValue(*back, *make());
    }
    // Both ends are allowed, since the answer depends on the kind that happens to stand last in
    // kRoundTrips: -1 after a numeric text, the buffer length after the others.
    EXPECT_TRUE(pos == -1 || pos == buffer.Length());
}

TEST(Clsvariant, NumericTextEndsAtATabThatIsPassedOver) {
    const clsString buffer("C\t42\tnext");
    clsVariantInt v;
    int pos = 0;
    ASSERT_TRUE(v.Read(buffer, pos));
    EXPECT_EQ(v.GetInt(), 42);
    // The letter is at 0, the first tab at 1, the digits at 2 and 3 and the closing tab at 4, so
    // reading goes on at 5, the "n" of "next".
    EXPECT_EQ(pos, 5);
}

TEST(Clsvariant, DoubleComesBackThroughItsTenDecimalText) {
    clsVariantDouble d;
    d.SetDouble(1.0 / 3.0);
    clsString buffer;
    d.Write(buffer);
    clsVariantDouble back;
    int pos = 0;
    ASSERT_TRUE(back.Read(buffer, pos));
    // The stored text is 0.3333333333, so the fourth-last digits of the original double are not
    // kept. The expectation is the double nearest to that text and not 1.0 / 3.0: storing a double
    // may change it.
    EXPECT_EQ(back.GetDouble(), static_cast<long double>(0.3333333333));
}

// The buffer starts with "D" and an int expects "C". Read does not convert between kinds: it
// clears the target, so the old 9 is gone, and answers false.
TEST(Clsvariant, ReadRefusesAnotherKindAndLeavesThePositionBehindItsCode) {
    clsVariantInt64 big;
    big.SetInt64(kTwo53 + 1);
    clsString buffer;
    big.Write(buffer);
    clsVariantInt small;
    small.SetInt(9);
    int pos = 0;
    EXPECT_FALSE(small.Read(buffer, pos));
    EXPECT_EQ(small.GetInt(), 0);
    // The position has already passed the kind byte. A caller that wants to try another kind must
    // set it back to 0 first.
    EXPECT_EQ(pos, 1);
}

// After a refusal the value is cleared and no part of the damaged input remains in it. The
// position stays where it was when there is no byte to read at it, and stands at 1, behind the
// kind code, when the value is what fails.
TEST(Clsvariant, DamagedStoredInputIsRefused) {
    struct Case {
        const char* what;
        Maker make; // holds a value, so that the clearing shows
        std::string bytes;
        // Also given outside the buffer: 3 is just past the end of "C\t1" and -1 is what a numeric
        // Read leaves at the end of a buffer, so reading on after the last value is refused and
        // not wrapped around.
        int pos;
        // Separate from pos because a refusal may still use up the kind byte. No row expects more
        // than that one byte to be passed.
        int posAfter;
    };
    const Case cases[] = {
        {"empty buffer", VARIANT(clsVariantInt, SetInt(9)), "", 0, 0},
        {"position past the end", VARIANT(clsVariantInt, SetInt(9)), "C\t1", 3, 3},
        {"position -1", VARIANT(clsVariantInt, SetInt(9)), "C\t1", -1, -1},
        {"int without value", VARIANT(clsVariantInt, SetInt(9)), "C", 0, 1},
        {"int tab only", VARIANT(clsVariantInt, SetInt(9)), "C\t", 0, 1},
        {"int letters", VARIANT(clsVariantInt, SetInt(9)), "C\tx1", 0, 1},
        {"int sign only", VARIANT(clsVariantInt, SetInt(9)), "C\t-", 0, 1},
        {"int beyond 32 bits", VARIANT(clsVariantInt, SetInt(9)), "C\t4294967296", 0, 1},
        {"int with a fraction", VARIANT(clsVariantInt, SetInt(9)), "C\t1.5", 0, 1},
        {"bool word", VARIANT(clsVariantBool, SetInt(9)), "B\ttrue", 0, 1},
        {"int64 beyond 64 bits", VARIANT(clsVariantInt64, SetInt64(9)), "D\t9223372036854775808", 0,
         1},
        {"uint64 negative", VARIANT(clsVariantUInt64, SetUInt64(9)), "E\t-1", 0, 1},
        {"uint64 beyond 64 bits", VARIANT(clsVariantUInt64, SetUInt64(9)),
         "E\t18446744073709551616", 0, 1},
        {"double points", VARIANT(clsVariantDouble, SetDouble(9)), "L\t..", 0, 1},
        {"double two signs", VARIANT(clsVariantDouble, SetDouble(9)), "L\t--1", 0, 1},
        {"text without length", VARIANT(clsVariantString, SetText("x")), "M", 0, 1},
        {"text length cut off", VARIANT(clsVariantString, SetText("x")), "M\x80", 0, 1},
        {"text longer than the buffer", VARIANT(clsVariantString, SetText("x")),
         "M\x05"
         "ab",
         0, 1},
        {"text length near 2^32", VARIANT(clsVariantString, SetText("x")),
         "M\xFF\xFF\xFF\xFF\x0F"
         "ab",
         0, 1},
        {"text length beyond 2^63", VARIANT(clsVariantString, SetText("x")),
         "M\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"s, 0, 1},
        {"money without value", VARIANT(clsVariantCurrency, SetInt(9)), "N", 0, 1},
        {"money without decimals", VARIANT(clsVariantCurrency, SetInt(9)), "N\x05", 0, 1},
        {"money decimals cut off", VARIANT(clsVariantCurrency, SetInt(9)), "N\x05\x82", 0, 1},
        {"money 20 decimals", VARIANT(clsVariantCurrency, SetInt(9)), "N\x05\x14", 0, 1},
        {"date without value", VARIANT(clsVariantDateTime, SetDateTime(Date(2020, 1, 1))), "O", 0,
         1},
        {"date cut off", VARIANT(clsVariantDateTime, SetDateTime(Date(2020, 1, 1))), "O\x87\xD0", 0,
         1},
        {"date not a date", VARIANT(clsVariantDateTime, SetDateTime(Date(2020, 1, 1))), "O\x05", 0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VariantPtr v = c.make();
        // The expected state is that of a cleared object made the same way and not of a new one,
        // so a kind that keeps something on Clear, as money keeps its decimal count, is compared
        // fairly.
        VariantPtr empty = c.make();
        empty->Clear();
        int pos = c.pos;
        // Lengths in the samples must be checked before they are used. FF FF FF FF 0F stands for
        // 2^32 - 1 with only 2 bytes behind it, so adding it to a position in 32 bits would wrap.
        // In the number rows 4294967296 would become 0 if it were cut to 32 bits, and must be
        // refused instead.
        EXPECT_FALSE(v->Read(Buffer(c.bytes), pos));
        EXPECT_EQ(pos, c.posAfter);
        // Each maker sets a value that differs from the cleared one, so a Read that refused but
        // forgot to clear would show here.
        EXPECT_EQ(Text(*v), Text(*empty));
    }
}

// --- Files -------------------------------------------------------------------------

TEST(Clsvariant, WriteToFileWithoutAFileStillCountsTheBytes) {
    // A file object without an open file. Writing to it is no error: the bytes are still formed in
    // the buffer and counted.
    clsFile none;
    clsString buffer("old");
    clsVariantInt v;
    v.SetInt(42);
    // The letter, the tab and two digits make 4. Unlike Write, WriteToFile replaces what the
    // buffer held, so "old" is gone afterwards.
    EXPECT_EQ(v.WriteToFile(none, buffer), 4);
    EXPECT_EQ(Bytes(buffer), "C\t42");
}

TEST(Clsvariant, ValuesGoThroughAFileOneAfterAnother) {
    TempDir dir;
    const clsString path(dir.File("values.bin"));
    // The mode creates the file and allows both writing and reading, so one object serves for the
    // whole test.
    clsFile file(path, "wb+");
    ASSERT_TRUE(file.IsOk());
    clsString buffer;
    std::vector<int> sizes;
    for (Maker make : kRoundTrips) {
        // The sizes are kept because each later read has to answer the same count as the write.
        // The buffer is shared by all calls and must not carry bytes from one value into the next.
        sizes.push_back(make()->WriteToFile(file, buffer));
        EXPECT_GT(sizes.back(), 0);
    }
    // A text longer than a first look at the file.
    clsVariantString longText;
    longText.SetText(clsString(std::string(10000, 'z')));
    // One byte for the kind, two for the length and 10000 for the text. 10000 is below 2^14 =
    // 16384, so two groups of 7 bits hold it.
    EXPECT_EQ(longText.WriteToFile(file, buffer), 10003);

    // Reading starts from the first value again. The position stands behind the last byte written,
    // where a read would find nothing.
    ASSERT_TRUE(file.Rewind());
    for (std::size_t i = 0; i < std::size(kRoundTrips); ++i) {
        VariantPtr back = kRoundTrips[i]();
        back->Clear();
        // The reader may look further ahead than one value needs, but the file must end up just
        // behind the value. If the count or the position were wrong, the next kind code would not
        // match and the following reads would fail.
        EXPECT_EQ(back->ReadFromFile(file, buffer), sizes[i]) << i;
        ExpectSameValue(*back, *kRoundTrips[i]());
    }
    clsVariantString backText;
    // The value does not fit in a short first read, so the reader has to fetch more and still
    // answer the full size.
    EXPECT_EQ(backText.ReadFromFile(file, buffer), 10003);
    EXPECT_EQ(backText.GetText().Length(), 10000);
    // At the end nothing is read and the file stays where it is.
    const std::int64_t end = file.Tell();
    // At the end of the file the answer is 0, and the text of 10000 characters read before is
    // cleared, so a caller cannot take the old value for a new one.
    EXPECT_EQ(backText.ReadFromFile(file, buffer), 0);
    EXPECT_EQ(file.Tell(), end);
    EXPECT_EQ(Text(backText), "");
}

TEST(Clsvariant, ReadFromFileRefusesDamageWithoutMovingTheFile) {
    TempDir dir;
    const std::string path = dir.File("damaged.bin");
    // A text that claims more bytes than the file holds, behind two good bytes.
    WriteWholeFile(path, "xyM\x7F"
                         "abc"s);
    clsFile file(clsString(path), "rb");
    // Starts behind the bytes "xy", so that a reader which went back to the start of the file, and
    // not to where it began, would be noticed.
    ASSERT_TRUE(file.Seek(2));
    clsString buffer;
    clsVariantString v;
    v.SetText("kept?");
    // The length byte 0x7F claims 127 bytes and only 3 follow. The answer 0 stands for a refused
    // value as well as for the end of the file, so a caller cannot tell the two apart by it.
    EXPECT_EQ(v.ReadFromFile(file, buffer), 0);
    // The position returns to the kind byte and not behind it. In this it differs from Read on a
    // buffer, which leaves its position at the byte after the code.
    EXPECT_EQ(file.Tell(), 2);
    EXPECT_EQ(Text(v), "");

    clsFile none;
    // Reading without an open file answers 0, while writing without one answers the byte count.
    EXPECT_EQ(v.ReadFromFile(none, buffer), 0);
}

TEST(Clsvariant, WriteToFileAnswersZeroWhenTheFileRefusesTheBytes) {
    TempDir dir;
    const std::string path = dir.File("readonly.bin");
    // Opening with "rb" needs a file that exists, so an empty one is made first.
    WriteWholeFile(path, "");
    clsFile file(clsString(path), "rb");
    ASSERT_TRUE(file.IsOk());
    clsString buffer;
    clsVariantInt v;
    // The new value would take 3 bytes, "C\t0", but the file is open only for reading. A failed
    // write answers 0, so the byte count in the test without a file does not come from ignoring
    // errors in general.
    EXPECT_EQ(v.WriteToFile(file, buffer), 0);
}
