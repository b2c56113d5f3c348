/*
 * Checks a date picker by comparing three views of one value: the stored date, the control's own
 * text and the text of the Qt field beneath it. Most tests build a picker with no parent, set a
 * date or a text and read the result back. The expected texts rest on the global FormatSettings,
 * so the test that changes those settings has to put them back for the others. Keys and wheel
 * turns go in through the vcltest helpers, and the wheel test also needs a shown form, because
 * focus decides its result.
 */
#include "platform/vcl/Comctrls.h"

#include "platform/vcl/Sysutils.h"
#include "tests/vcl/Input.h"
#include "tests/vcl/Printers.h"

#include <QApplication>
#include <QDateEdit>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The cast is not checked at run time, so it holds only while the picker's widget really is a
// QDateEdit.
QDateEdit* FieldOf(TDateTimePicker& picker) {
    return static_cast<QDateEdit*>(picker.Widget());
}

} // namespace

TEST(Comctrls, DatePickerShowsAndReadsDayMonthYear) {
    const TDateTime eve = EncodeDate(2024, 12, 31);
    struct Case {
        const char* what;
        TDateTime date;   // set first
        const char* text; // then set, when not null
        TDateTime value;
        const char* shown;
    } cases[] = {
        {"a date", eve, nullptr, eve, "31/12/2024"},
        {"a date with its time", eve + 0.75, nullptr, eve + 0.75, "31/12/2024"},
        {"text", 0, "31/12/2024", eve, "31/12/2024"},
        {"text of one-digit fields", 0, "5/3/2024", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"text with a time", 0, "31/12/2024 18:00", eve + 0.75, "31/12/2024"},
        {"text that is no date", eve, "12/31/2024", eve, "31/12/2024"},
        {"empty text", eve, "", eve, "31/12/2024"},
        {"the first day", 0, nullptr, 0, "30/12/1899"},
    };
    for (const Case& c : cases) {
        TDateTimePicker picker(nullptr);
        picker.SetDate(c.date);
        // The empty string is not null, so that row does call SetText and expects the date set
        // before to stay.
        if (c.text) picker.SetText(c.text);
        // The fraction 0.75 is 18:00. Date() has to keep it although neither text shows a time.
        EXPECT_NEAR(picker.Date(), c.value, 1e-9) << c.what;
        EXPECT_EQ(picker.Text(), c.shown) << c.what;
        EXPECT_EQ(FieldOf(picker)->text(), c.shown) << c.what;
    }
}

TEST(Comctrls, DatePickerStartsAtTheCurrentDateAndTime) {
    TDateTime before = Now();
    TDateTimePicker picker(nullptr);
    TDateTime after = Now();
    // The picker is built between two readings of the clock, so its starting value must lie
    // between them.
    EXPECT_GE(picker.Date(), before);
    EXPECT_LE(picker.Date(), after);
}

TEST(Comctrls, DatePickerFollowsTheFormatSettings) {
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "mm/dd/yyyy";
    FormatSettings.DateSeparator = '-';
    {
        TDateTimePicker picker(nullptr);
        picker.SetText("12-31-2024");
        EXPECT_DOUBLE_EQ(picker.Date(), EncodeDate(2024, 12, 31));
        EXPECT_EQ(picker.Text(), "12-31-2024");
        EXPECT_EQ(FieldOf(picker)->text(), "12-31-2024");
    }
    FormatSettings = saved;
}

TEST(Comctrls, ADayPickedKeepsTheTimeOfDay) {
    struct Case {
        TDateTime start;
        TDateTime picked;
    } cases[] = {
        {EncodeDate(2024, 12, 30) + 0.5, EncodeDate(2024, 12, 31) + 0.5},
        {-3.25, -2.25}, // 27/12/1899 06:00 to the day after
    };
    // Whole part and fraction count separately below zero: -3.25 is day -3 and 0.25 of a day, not
    // day -4 and 0.75, so the next day at 06:00 is -2.25.
    for (const Case& c : cases) {
        TDateTimePicker picker(nullptr);
        picker.SetDate(c.start);
        std::vector<WORD> down;
        picker.OnKeyDown = [&](TObject*, WORD& key, TShiftState) { down.push_back(key); };
        // The day is the field's first part: Up steps it.
        vcltest::SendKey(&picker, Qt::Key_Up, "");
        EXPECT_NEAR(picker.Date(), c.picked, 1e-9) << c.start;
        EXPECT_EQ(down, std::vector<WORD>{VK_UP});
    }
}

TEST(Comctrls, DatePickerTurnsWithTheWheelOnlyWithTheFocus) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    TDateTimePicker picker(nullptr);
    picker.SetParent(&form);
    picker.SetBounds(10, 10, 120, 24);
    picker.SetDate(EncodeDate(2024, 12, 30));
    TWinControl other(nullptr);
    other.SetParent(&form);
    other.SetTabStop(true);
    form.Widget()->show();
    // Qt gives keyboard focus only inside the active window, so the SetFocus calls below depend on
    // this.
    QApplication::setActiveWindow(form.Widget());
    other.SetFocus();
    vcltest::SendWheel(&picker, 120);
    EXPECT_DOUBLE_EQ(picker.Date(), EncodeDate(2024, 12, 30));
    picker.SetFocus();
    vcltest::SendWheel(&picker, 120);
    EXPECT_NE(picker.Date(), EncodeDate(2024, 12, 30));
    picker.SetParent(nullptr);
    other.SetParent(nullptr);
}
