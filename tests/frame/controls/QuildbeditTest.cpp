#include "frame/controls/Quildbedit.h"

#include "tests/frame/controls/Tables.h"
#include "tests/support/Input.h"

#include <charconv>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

// One record of each kind of field, with "." thousands, "," decimals and
// "/" dates.
struct Formatted : ::testing::Test {
    TFormatSettings saved = FormatSettings;
    std::unique_ptr<TClientDataSet> data =
        MakeTable({{"ID", ftAutoInc},
                   {"INT", ftInteger},
                   {"FLT", ftFloat},
                   {"DT", ftDate},
                   {"TXT", ftString, 40}},
                  {{Null, Null, Null, Null, Null}, {Null, I(9876543), Null, Null, Null}});
    TDataSource source{nullptr};
    QuilDbEdit edit{nullptr};

    void SetUp() override {
        FormatSettings.ThousandSeparator = '.';
        FormatSettings.DecimalSeparator = ',';
        FormatSettings.DateSeparator = '/';
        FormatSettings.TimeSeparator = ':';
        source.SetDataSet(data.get());
        edit.SetFormatted(true);
    }
    void TearDown() override { FormatSettings = saved; }

    void Bind(const char* field) {
        edit.SetDataSource(&source);
        edit.SetDataField(field);
    }
    // Types text one key at a time; answers the text and caret after each.
    std::vector<std::string> Type(const char* text) {
        std::vector<std::string> seen;
        for (const char* p = text; *p; ++p) {
            const char one[2] = {*p, 0};
            vcltest::TypeText(&edit, one);
            seen.push_back(std::string(edit.Text().c_str()) + "|" +
                           std::to_string(edit.SelStart()));
        }
        return seen;
    }
    TField* Field(const char* name) { return data->FieldByName(name); }
    void Leave() {
        vcltest::SendFocus(&edit, true, Qt::TabFocusReason);
        vcltest::SendFocus(&edit, false, Qt::TabFocusReason);
    }
};

TEST_F(Formatted, IntegersGroupAsTheyAreTyped) {
    Bind("INT");
    EXPECT_EQ(Type("1234567"), (std::vector<std::string>{"1|1", "12|2", "123|3", "1.234|5",
                                                         "12.345|6", "123.456|7", "1.234.567|9"}));
    EXPECT_EQ(Field("INT")->AsInteger(), 1234567);
    EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(Formatted, NegativeNumbersAndALoneMinus) {
    Bind("INT");
    EXPECT_EQ(Type("-"), (std::vector<std::string>{"-|1"}));
    EXPECT_FALSE(Field("INT")->IsNull());
    EXPECT_EQ(Field("INT")->AsInteger(), 0); // a lone "-" writes 0
    EXPECT_EQ(Type("1234").back(), "-1.234|6");
    EXPECT_EQ(Field("INT")->AsInteger(), -1234);
}

TEST_F(Formatted, DecimalsGroupTheWholePartOnly) {
    Bind("FLT");
    EXPECT_EQ(Type("1234,56").back(), "1.234,56|8");
    EXPECT_DOUBLE_EQ(Field("FLT")->AsFloat(), 1234.56);
    edit.SetText("");
    // A decimal separator first: the grouping counts from the end.
    EXPECT_EQ(Type(",1234").back(), ",1.234|6");
}

TEST_F(Formatted, ADigitTypedInsideKeepsTheCaretAfterIt) {
    Bind("INT");
    Type("1234");
    edit.SetSelStart(3); // after "1.2"
    EXPECT_EQ(Type("5"), (std::vector<std::string>{"12.534|4"}));
    EXPECT_EQ(Field("INT")->AsInteger(), 12534);
}

TEST_F(Formatted, AFormulaStaysAsTypedAndIsWrittenOnLeaving) {
    Bind("FLT");
    EXPECT_EQ(Type("=2*3").back(), "=2*3|4");
    EXPECT_TRUE(Field("FLT")->IsNull()); // not written while typing
    Leave();
    EXPECT_DOUBLE_EQ(Field("FLT")->AsFloat(), 6);
    EXPECT_EQ(edit.Text(), "6");
    // Decimal separators and ";" are the user's in the formula.
    edit.SetText("");
    Type("=max(1,5;2)");
    Leave();
    EXPECT_DOUBLE_EQ(Field("FLT")->AsFloat(), 2);
}

TEST_F(Formatted, DatesGetTheirSeparatorsAndAFourDigitYear) {
    Bind("DT");
    EXPECT_EQ(Type("120320245"), (std::vector<std::string>{"1|1", "12|2", "12/0|4", "12/03|5",
                                                           "12/03/2|7", "12/03/20|8", "12/03/202|9",
                                                           "12/03/2024|10", "12/03/2024|10"}));
    EXPECT_EQ(Field("DT")->AsDateTime(), EncodeDate(2024, 3, 12));
    edit.SetText("");
    EXPECT_EQ(Type("12a"), (std::vector<std::string>{"1|1", "12|2", "12|2"}));
}

TEST_F(Formatted, FormatDateDropsAThirdSeparatorAfterMeasuringTheYear) {
    struct Case {
        const char* text;
        int caret;
        const char* display;
        int after;
    } cases[] = {
        {"12/03/2024/7", 12, "12/03/20247", 11},
        {"1203", 4, "12/03", 5},
        {"120320", 6, "12/03/20", 8},
        {"12/03/202456", 12, "12/03/2024", 10},
        {"1x2", 3, "12", 2},
        {"12", 2, "12", 2},
        {"12/", 2, "12/", 3}, // the caret steps past a separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AnsiString display, plain = "untouched";
        int caret = c.caret;
        edit.FormatDate(c.text, display, plain, caret);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(caret, c.after);
        EXPECT_EQ(plain, "untouched");
    }
}

TEST_F(Formatted, TextFieldsAreWrittenAsTyped) {
    Bind("TXT");
    EXPECT_EQ(Type("a 1.2").back(), "a 1.2|5");
    EXPECT_EQ(Field("TXT")->AsString(), "a 1.2");
}

TEST_F(Formatted, TheFieldsValueIsLoadedFormattedAndNotWrittenBack) {
    Bind("INT");
    data->Next();
    EXPECT_EQ(edit.Text(), "9.876.543");
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(edit.SelLength(), 9); // selected whole after a load
}

TEST_F(Formatted, EnteringSelectsTheWholeTextWhenAsked) {
    Bind("TXT");
    Type("abc");
    vcltest::SendFocus(&edit, true, Qt::TabFocusReason);
    EXPECT_EQ(edit.SelLength(), 3);
    vcltest::SendFocus(&edit, false, Qt::TabFocusReason);
    edit.SetSelectAllOnEnter(false);
    edit.SetSelStart(1);
    vcltest::SendFocus(&edit, true, Qt::TabFocusReason);
    EXPECT_EQ(edit.SelLength(), 0);
}

TEST_F(Formatted, NothingIsWrittenBeforeLinking) {
    Type("1234");
    EXPECT_EQ(edit.Text(), "1234"); // not formatted either
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_TRUE(Field("INT")->IsNull());
    EXPECT_EQ(edit.DataEdit(), nullptr);
}

TEST_F(Formatted, EnterIsSwallowedUnlessMultiLine) {
    Bind("TXT");
    EXPECT_FALSE(edit.WantReturns());
    EXPECT_FALSE(edit.WantTabs());
    Type("ab");
    vcltest::SendKey(&edit, Qt::Key_Return, "\r");
    EXPECT_EQ(edit.Text(), "ab");
    edit.SetMultiLine(true);
    edit.SetWantReturns(true);
    vcltest::SendKey(&edit, Qt::Key_Return, "\r");
    EXPECT_EQ(edit.Text(), "ab\r\n");
}

TEST_F(Formatted, AutoIncrementFieldsFormatButAreNotWritten) {
    Bind("ID");
    data->Next();
    EXPECT_EQ(edit.Text(), "2");
    edit.SetText("");
    Type("1234");
    EXPECT_EQ(edit.Text(), "1.234");
    EXPECT_EQ(Field("ID")->AsInteger(), 2);
    Leave(); // not on leaving either: the stored key comes back
    EXPECT_EQ(Field("ID")->AsInteger(), 2);
    EXPECT_EQ(edit.Text(), "2");
}

TEST_F(Formatted, AFreedDataSourceIsForgotten) {
    auto gone = std::make_unique<TDataSource>(nullptr);
    gone->SetDataSet(data.get());
    edit.SetDataSource(gone.get());
    edit.SetDataField("INT");
    gone.reset();
    EXPECT_EQ(edit.GetDataSource(), nullptr);
    Type("12");
    Leave();
    EXPECT_TRUE(Field("INT")->IsNull());
}

// One record with a field of each type a person types into, and the
// warnings the edit shows.
struct Typed : ::testing::Test {
    TFormatSettings saved = FormatSettings;
    std::unique_ptr<TClientDataSet> data =
        MakeTable({{"ID", ftAutoInc},
                   {"SMALL", ftSmallint},
                   {"INT", ftInteger},
                   {"WORD", ftWord},
                   {"BIG", ftLargeint},
                   {"FLT", ftFloat},
                   {"MONEY", ftCurrency},
                   {"DT", ftDate},
                   {"DTM", ftDateTime},
                   {"TXT", ftString, 40},
                   {"FLAG", ftBoolean},
                   {"ORA", ftTime}},
                  {{Null, I(5), I(5), I(5), I(5), 2.5, 10.5, EncodeDate(2024, 1, 15),
                    EncodeDate(2024, 3, 12) + EncodeTime(10, 30, 0, 0), S("old"), I(0),
                    EncodeTime(8, 0, 0, 0)}});
    TDataSource source{nullptr};
    QuilDbEdit edit{nullptr};
    std::vector<std::string> warned;
    TModalHookScope scope{[this](TModalRequest& r) {
        warned.push_back(r.Text.Str());
        return IDOK;
    }};

    void SetUp() override {
        FormatSettings.ThousandSeparator = '.';
        FormatSettings.DecimalSeparator = ',';
        FormatSettings.DateSeparator = '/';
        FormatSettings.TimeSeparator = ':';
        source.SetDataSet(data.get());
        edit.SetDataSource(&source);
    }
    void TearDown() override { FormatSettings = saved; }

    TField* Field(const char* name) { return data->FieldByName(name); }
    // Types text (UTF-8) over the whole loaded text; an empty text empties it.
    void TypeOver(const char* text) {
        edit.SelectAll();
        if (*text)
            vcltest::TypeText(&edit, text);
        else
            vcltest::SendKey(&edit, Qt::Key_Backspace, "\b");
    }
    void Leave() {
        vcltest::SendFocus(&edit, true, Qt::TabFocusReason);
        vcltest::SendFocus(&edit, false, Qt::TabFocusReason);
    }
};

// A value as one text, its kind named, so that a failure shows both sides.
std::string Shown(const TFieldValue& value) {
    if (auto* i = std::get_if<std::int64_t>(&value)) return "int " + std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) {
        char buffer[64];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, *d).ptr;
        return "number " + std::string(buffer, end);
    }
    if (auto* s = std::get_if<AnsiString>(&value))
        return "text \"" + std::string(s->c_str()) + "\"";
    return "null";
}

TEST_F(Typed, ATextIsStoredAsTypedOrRefusedOnceWithTheFieldKept) {
    struct Case {
        const char* field;
        bool formatted;
        const char* typed;
        std::optional<TFieldValue> stored; // nothing: refused, the field kept
    } cases[] = {
        {"INT", true, "1234567", I(1234567)},
        {"INT", true, "-2147483648", I(-2147483648LL)},
        {"INT", true, "abc", std::nullopt},
        {"INT", true, "3,7", std::nullopt},
        {"INT", true, "99999999999", std::nullopt},
        {"INT", true, "", Null},
        {"INT", true, "-", I(0)}, // as while typing
        {"INT", true, "=2*3", I(6)},
        // The formula's result is checked, not the formula.
        {"INT", true, "=7/2", std::nullopt},
        // A formula that cannot be worked out is refused, not emptied.
        {"INT", true, "=2*(", std::nullopt},
        {"SMALL", true, "-32768", I(-32768)},
        {"SMALL", true, "40000", std::nullopt},
        {"WORD", true, "65535", I(65535)},
        {"WORD", true, "-1", std::nullopt},
        {"WORD", true, "65536", std::nullopt},
        // No type letter holds a signed 64-bit number: the 32-bit range.
        {"BIG", true, "-2147483648", I(-2147483648LL)},
        {"BIG", true, "3000000000", std::nullopt},
        {"FLT", true, "1234,5", 1234.5},
        // The thousands are the edit's: a comma before three digits is decimal.
        {"FLT", true, "1,234", 1.234},
        {"FLT", true, "1e3", std::nullopt},
        {"MONEY", true, "1234567,89", 1234567.89},
        {"MONEY", true, "9999999999999,99", 9999999999999.99},
        {"MONEY", true, "1e3", std::nullopt},
        {"MONEY", true, "0,005", std::nullopt},
        // Beyond 15 digits the field's double cannot hold the cents.
        {"MONEY", true, "10000000000000,01", std::nullopt},
        {"DT", true, "12032024", EncodeDate(2024, 3, 12)},
        {"DT", true, "1/2", EncodeDate(2000, 2, 1)}, // no year: 2000
        {"DT", true, "31022024", std::nullopt},
        // Letters alone are not formatted away: they stay to be refused.
        {"DT", true, "oggi", std::nullopt},
        {"DT", true, "", Null},
        {"TXT", true, "citt\xC3\xA0", S("citt\xE0")},
        // Cyrillic: characters Windows-1252 cannot hold.
        {"TXT", true, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", std::nullopt},
        {"FLAG", true, "vero", I(1)},
        {"FLAG", true, "forse", std::nullopt},
        // No type letter holds a time: the data set's own reading decides,
        // and what it cannot read is refused instead of raised at each key.
        {"ORA", true, "10:30", EncodeTime(10, 30, 0, 0)},
        {"ORA", true, "25:00", std::nullopt},
        {"ORA", true, "dopo", std::nullopt},
        {"ORA", true, "", Null},
        // Unformatted, the text goes as the base library reads numbers.
        {"INT", false, "3.7", std::nullopt},
        {"FLT", false, "1.234,5", 1234.5},
        {"FLT", false, "1,234", 1.234}, // a lone comma is decimal, formatted or not
        {"MONEY", false, "1e3", std::nullopt},
        {"DT", false, "31/02/2024", std::nullopt},
        {"DT", false, "oggi", std::nullopt},
        {"DTM", false, "12/03/2024 11:45", EncodeDate(2024, 3, 12) + EncodeTime(11, 45, 0, 0)},
        {"TXT", false, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.formatted ? " formatted " : " plain ") + c.typed);
        data->Cancel();
        warned.clear();
        edit.SetFormatted(c.formatted);
        edit.SetDataField(c.field);
        const TFieldValue before = Field(c.field)->Value();
        TypeOver(c.typed);
        const AnsiString typed = edit.Text();
        Leave();
        if (c.stored) {
            EXPECT_EQ(Shown(Field(c.field)->Value()), Shown(*c.stored));
            EXPECT_EQ(warned.size(), 0u);
        } else {
            EXPECT_EQ(Shown(Field(c.field)->Value()), Shown(before));
            EXPECT_EQ(warned.size(), 1u);
            for (const std::string& warning : warned)
                EXPECT_NE(warning.find(std::string("\"") + c.field + "\""), std::string::npos)
                    << warning;
            EXPECT_EQ(edit.Text(), typed); // kept for correction
        }
    }
}

TEST_F(Typed, WhileTypingTheFieldFollowsTheTextOnlyWhenItHoldsIt) {
    edit.SetFormatted(true);
    edit.SetDataField("INT");
    TypeOver("a"); // refused at the first key: nothing written at all
    EXPECT_EQ(data->State(), dsBrowse);
    TypeOver("1");
    std::vector<std::string> held{Shown(Field("INT")->Value())};
    for (const char* key : {"2", ",", "7"}) {
        vcltest::TypeText(&edit, key);
        held.push_back(Shown(Field("INT")->Value()));
    }
    // "12,7" cannot be held: the field has its loaded value back.
    EXPECT_EQ(held, (std::vector<std::string>{"int 1", "int 12", "int 12", "int 5"}));
    vcltest::SendKey(&edit, Qt::Key_Backspace, "\b");
    EXPECT_EQ(Shown(Field("INT")->Value()), "int 12");
    Leave();
    EXPECT_TRUE(warned.empty()); // no warning per key, none for a held text
    EXPECT_EQ(edit.Text(), "12");
}

TEST_F(Typed, ShowingAndLeavingWritesNothing) {
    edit.SetFormatted(true);
    for (const char* name : {"DTM", "FLT", "MONEY", "TXT"}) {
        SCOPED_TRACE(name);
        edit.SetDataField(name);
        const TFieldValue before = Field(name)->Value();
        Leave();
        // The formatted date has no time on screen, and would lose it.
        EXPECT_EQ(Shown(Field(name)->Value()), Shown(before));
        EXPECT_EQ(data->State(), dsBrowse);
    }
}

TEST_F(Typed, EscapeBringsBackTheStoredValue) {
    edit.SetFormatted(true);
    edit.SetDataField("INT");
    TypeOver("3,7");
    Leave();
    EXPECT_EQ(warned.size(), 1u);
    vcltest::SendKey(&edit, Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(edit.Text(), "5");
    EXPECT_EQ(Shown(Field("INT")->Value()), "int 5");
    // A held text already written goes back too.
    TypeOver("12");
    EXPECT_EQ(Shown(Field("INT")->Value()), "int 12");
    vcltest::SendKey(&edit, Qt::Key_Escape, QString(QChar(27)));
    EXPECT_EQ(edit.Text(), "5");
    EXPECT_EQ(Shown(Field("INT")->Value()), "int 5");
    Leave();
    EXPECT_EQ(warned.size(), 1u);
}

TEST_F(Typed, MoneyIsShownExactlyAsStored) {
    edit.SetFormatted(true);
    edit.SetDataField("MONEY");
    for (auto [amount, shown] :
         {std::pair{1234567.89, "1.234.567,89"},
          std::pair{9999999999999.99, "9.999.999.999.999,99"}, std::pair{-0.01, "-0,01"}}) {
        SCOPED_TRACE(shown);
        data->Edit();
        Field("MONEY")->SetAsFloat(amount);
        data->Post();
        EXPECT_EQ(edit.Text(), shown);
    }
}

} // namespace
