/*
 * Drives a data-bound edit through real key and focus events and checks three things together: the
 * text shown, the caret, and what reaches the field of an in-memory table. Bind links the edit to
 * one column, Type feeds it keys, and Leave takes the focus through it, which is when a formula is
 * worked out. Numbers and dates are formatted at every key, so the expected values depend on the
 * separators set in SetUp. These live in a global that TearDown must put back for the tests that
 * follow.
 */
#include "frame/Quildbedit.h"

#include "tests/frame_controls/Tables.h"
#include "tests/vcl/Input.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;

// One record of each kind of field, with "." thousands, "," decimals and
// "/" dates.
struct Formatted : ::testing::Test {
    // Copied while the fixture is built, before SetUp changes the separators.
    TFormatSettings saved = FormatSettings;
    // Declared before the source and the edit, so it is destroyed after them and they never
    // outlive the table they point to. The first record is all null; the second holds 9876543 in
    // INT.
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
        // Each entry is text, a bar, then the caret: "1.234|5" is a caret after the fifth
        // character.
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
        // The edit must gain the focus first, or losing it would not count as leaving.
        vcltest::SendFocus(&edit, true, Qt::TabFocusReason);
        vcltest::SendFocus(&edit, false, Qt::TabFocusReason);
    }
};

TEST_F(Formatted, IntegersGroupAsTheyAreTyped) {
    Bind("INT");
    // The fourth digit brings in a dot, so the caret goes from 3 to 5 in one key.
    EXPECT_EQ(Type("1234567"), (std::vector<std::string>{"1|1", "12|2", "123|3", "1.234|5",
                                                         "12.345|6", "123.456|7", "1.234.567|9"}));
    EXPECT_EQ(Field("INT")->AsInteger(), 1234567);
    // Typing alone puts the record in edit state; nothing has posted it yet.
    EXPECT_EQ(data->State(), dsEdit);
}

TEST_F(Formatted, NegativeNumbersAndALoneMinus) {
    Bind("INT");
    EXPECT_EQ(Type("-"), (std::vector<std::string>{"-|1"}));
    EXPECT_FALSE(Field("INT")->IsNull());
    EXPECT_EQ(Field("INT")->AsInteger(), 0); // a lone "-" writes 0
    // The digits follow the "-" still in the edit from the step above.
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
    // The 5 lands between 2 and 3, giving the digits 12534. Regrouped as "12.534", the dot has
    // moved but the caret still stands just after the 5, now at 4.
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
    // Here the comma is a decimal and the semicolon parts the arguments: the larger of 1.5 and 2
    // is 2.
    Type("=max(1,5;2)");
    Leave();
    EXPECT_DOUBLE_EQ(Field("FLT")->AsFloat(), 2);
}

TEST_F(Formatted, AFormulaThatFailsWritesAnEmptyText) {
    Bind("FLT");
    Type("12");
    // A value is stored first, so the null at the end cannot be just the field's starting state.
    EXPECT_DOUBLE_EQ(Field("FLT")->AsFloat(), 12);
    edit.SetText("");
    Type("=2*(");
    Leave();
    EXPECT_TRUE(Field("FLT")->IsNull());
}

TEST_F(Formatted, DatesGetTheirSeparatorsAndAFourDigitYear) {
    Bind("DT");
    // A separator arrives with the digit after it, not before: "12" stays bare and the 0 makes it
    // "12/0". The ninth digit finds the year full and is dropped.
    EXPECT_EQ(Type("120320245"), (std::vector<std::string>{"1|1", "12|2", "12/0|4", "12/03|5",
                                                           "12/03/2|7", "12/03/20|8", "12/03/202|9",
                                                           "12/03/2024|10", "12/03/2024|10"}));
    EXPECT_EQ(Field("DT")->AsDateTime(), EncodeDate(2024, 3, 12));
    edit.SetText("");
    EXPECT_EQ(Type("12a"), (std::vector<std::string>{"1|1", "12|2", "12|2"}));
}

// The year is cut to four digits before the extra separator goes, so "2024/7" ends as "20247",
// five digits long, and the caret drops from 12 to 11. Without that separator, "202456" is cut to
// "2024" and the caret falls back to 10.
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
        // The marker text shows that FormatDate leaves its third argument alone; the caret goes in
        // and comes back through the fourth.
        AnsiString display, plain = "untouched";
        int caret = c.caret;
        edit.FormatDate(c.text, display, plain, caret);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(caret, c.after);
        EXPECT_EQ(plain, "untouched");
    }
}

TEST_F(Formatted, ShortOrUnreadableDatesSetTheFieldNull) {
    Bind("DT");
    // A good date comes first, so the nulls after it are the work of "1/2", too short, and of 31
    // February, which does not exist. The last date shows that the field recovers.
    for (const char* text : {"12/03/2024", "1/2", "31/02/2024", "12/03/2025"}) {
        SCOPED_TRACE(text);
        edit.SetText(text);
        if (std::string(text) == "12/03/2025")
            EXPECT_EQ(Field("DT")->AsDateTime(), EncodeDate(2025, 3, 12));
        else if (std::string(text) == "12/03/2024")
            EXPECT_EQ(Field("DT")->AsDateTime(), EncodeDate(2024, 3, 12));
        else
            EXPECT_TRUE(Field("DT")->IsNull());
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
    // Showing the value with its dots changes the edit's text, but must not count as the user's
    // change and open the record for editing.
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
    // The caret is placed by hand so that no earlier selection is left to be counted after the
    // focus comes in.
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
    // With both settings on, one Return adds two characters, CR and LF.
    EXPECT_EQ(edit.Text(), "ab\r\n");
}

TEST_F(Formatted, AutoIncrementFieldsFormatButAreNotWritten) {
    Bind("ID");
    data->Next();
    EXPECT_EQ(edit.Text(), "2");
    edit.SetText("");
    Type("1234");
    EXPECT_EQ(edit.Text(), "1.234");
    // The edit shows the new number, yet the record keeps its own key of 2.
    EXPECT_EQ(Field("ID")->AsInteger(), 2);
}

TEST_F(Formatted, AFreedDataSourceIsForgotten) {
    // A source of its own, on the heap, can be freed while the edit is still alive, unlike the
    // fixture's.
    auto gone = std::make_unique<TDataSource>(nullptr);
    gone->SetDataSet(data.get());
    edit.SetDataSource(gone.get());
    edit.SetDataField("INT");
    gone.reset();
    EXPECT_EQ(edit.GetDataSource(), nullptr);
    // The field name is still set but the source is gone: typing and leaving must neither reach
    // the freed object nor write to the table.
    Type("12");
    Leave();
    EXPECT_TRUE(Field("INT")->IsNull());
}

} // namespace
