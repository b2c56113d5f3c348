/*
 * Checks a date picker bound to a text field of a data set, in both directions. Moving the cursor
 * makes the picker read the field, and leaving the picker writes the day back as text, but only if
 * it was changed. Tests therefore write the field while the cursor is on another row, move onto
 * the row, and clear the modified flag before leaving, so that a flag set afterwards can only come
 * from the picker.
 */
#include "components/controls/Zorvandatetimepicker.h"

#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Boundforms.h"
#include "utilities/core/Utilitiescomuni.h"

#include <gtest/gtest.h>

namespace {

class BoundDatePicker : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        picker.SetName("Campo");
        Place(&picker, 10, 10, 120, 24);
        picker.SetFieldName("Data");
        picker.SetZorvanDataSource(source.get());
    }
    // The picker is a member held by value, so it is taken off its parent before the base fixture
    // takes down its own parts.
    void TearDown() override {
        picker.SetParent(nullptr);
        BoundFormTest::TearDown();
    }
    TZorvanDateTimePicker picker{nullptr};
};

} // namespace

TEST_F(BoundDatePicker, TheLastDayOf2024ShowsAndAChangedDayIsWrittenBack) {
    ConnectAt(0);
    EXPECT_TRUE(dataSet->SetTextFieldByName("Data", "31/12/2024", 1, kPlainField));
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(picker.Date(), EncodeDate(2024, 12, 31));
    EXPECT_EQ(picker.Text(), "31/12/2024");

    // Unchanged: nothing is written, the data set stays unmodified.
    dataSet->SetModified(false);
    Leave(&picker);
    EXPECT_FALSE(dataSet->GetModified());

    // The added 0.5 is noon, as a TDateTime counts days and keeps the time in the fraction. The
    // field gets the day alone, 31/01/2025.
    picker.SetDate(EncodeDate(2025, 1, 31) + 0.5);
    Leave(&picker);
    EXPECT_EQ(FieldText("Data", 1), "31/01/2025");
    // Written once: the next exit has nothing new.
    dataSet->SetModified(false);
    Leave(&picker);
    EXPECT_FALSE(dataSet->GetModified());
}

TEST_F(BoundDatePicker, NothingToShowShowsAnEmptyPickerAndTabbingThroughStoresNothing) {
    // Not connected, an empty field, a text that is no date, no row at all.
    EXPECT_TRUE(picker.Empty());
    ConnectAt(0);
    // Row 0 holds a date, so the empty picker on row 1 below shows that the earlier date was
    // cleared, not that none was ever shown.
    EXPECT_FALSE(picker.Empty());
    EXPECT_TRUE(dataSet->SetTextFieldByName("Data", "", 1, kPlainField));
    dataSet->SetCurrentRow(1);
    EXPECT_TRUE(picker.Empty());
    EXPECT_EQ(picker.Text(), "");
    EXPECT_EQ(picker.Date(), 0);
    dataSet->SetModified(false);
    Leave(&picker);
    EXPECT_EQ(FieldText("Data", 1), "");
    EXPECT_FALSE(dataSet->GetModified());

    EXPECT_GE(archive.AddField("Interni", "Nota", 'T', ""), 0);
    ConnectAt(0);
    picker.SetFieldName("Nota");
    EXPECT_TRUE(dataSet->SetTextFieldByName("Nota", "domani", 1, kPlainField));
    dataSet->SetCurrentRow(1);
    EXPECT_TRUE(picker.Empty()) << "not the date of the row before";
    dataSet->SetModified(false);
    Leave(&picker);
    // An empty picker must not write its emptiness back: the text it could not read as a date
    // stays in the field.
    EXPECT_EQ(FieldText("Nota", 1), "domani");
    EXPECT_FALSE(dataSet->GetModified());

    auto none = MakeDataSet("Vuoto", testsupport::kNoInterni);
    auto onNone = MakeSource("FonteVuota", none.get());
    picker.SetFieldName("Data");
    picker.SetZorvanDataSource(onNone.get());
    none->SetConnected(true);
    EXPECT_TRUE(picker.Empty());
    Leave(&picker);
    EXPECT_EQ(none->GetRowCount(), 0) << "no row is made for a date nobody picked";

    // A picked day is written, making the row.
    picker.SetDate(EncodeDate(2025, 6, 1));
    Leave(&picker);
    EXPECT_EQ(none->GetRowCount(), 1);
    EXPECT_EQ(none->GetTextFieldByName("Data", kCurrentRow, kPlainField).ToStd(), "01/06/2025");
    // Unlinks the picker, which belongs to the fixture, before the local source and data set are
    // destroyed at the end of the test.
    picker.SetZorvanDataSource(nullptr);
}

TEST_F(BoundDatePicker, DatesFollowTheLayersFormatSettingsNotTheLocale) {
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "mm/dd/yyyy";
    ConnectAt(0);
    EXPECT_TRUE(dataSet->SetTextFieldByName("Data", "31/12/2024", 1, kPlainField));
    dataSet->SetCurrentRow(1);
    // Month 31 is no date under month/day/year: nothing to show.
    EXPECT_TRUE(picker.Empty());
    // FormatSettings is global, so it is put back for the tests that follow. The checks above are
    // EXPECTs, which let the test go on to this line even when they fail.
    FormatSettings = saved;
    // Restoring the format does not refresh the picker. Leaving row 1 and coming back makes it
    // read the same text again, now with day 31 and month 12.
    dataSet->SetCurrentRow(0);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(picker.Date(), EncodeDate(2024, 12, 31));
}
