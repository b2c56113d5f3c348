/*
 * Checks a date picker bound to a data set field in both directions: moving to a row shows the
 * field's date, and leaving the picker writes back only a date that was changed. The tests write a
 * text into row 1 and only then move there from row 0, so the picker meets the new text on
 * arrival.
 */
#include "components/Zorvandatetimepicker.h"

#include "components/Zorvandataset.h"
#include "platform/vcl/Sysutils.h"
#include "tests/support/Boundforms.h"
#include "utilities/Utilitiescomuni.h"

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
    // The picker is a member of this class, so it leaves its parent before the base fixture takes
    // its own objects down.
    void TearDown() override {
        picker.SetParent(nullptr);
        BoundFormTest::TearDown();
    }
    TZorvanDateTimePicker picker{nullptr};
};

} // namespace

TEST_F(BoundDatePicker, TheLastDayOf2024ShowsAndAChangedDayIsWrittenBack) {
    ConnectAt(0);
    dataSet->SetTextFieldByName("Data", "31/12/2024", 1, -1);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(picker.Date(), EncodeDate(2024, 12, 31));
    EXPECT_EQ(picker.Text(), "31/12/2024");

    // Unchanged: nothing is written, the data set stays unmodified.
    dataSet->SetModified(false);
    Leave(&picker);
    EXPECT_FALSE(dataSet->GetModified());

    // A TDateTime counts days, so 0.5 adds noon; the time does not reach the field's text.
    picker.SetDate(EncodeDate(2025, 1, 31) + 0.5);
    Leave(&picker);
    EXPECT_EQ(FieldText("Data", 1), "31/01/2025");
    // Written once: the next exit has nothing new.
    dataSet->SetModified(false);
    Leave(&picker);
    EXPECT_FALSE(dataSet->GetModified());
}

TEST_F(BoundDatePicker, AnEmptyFieldShowsNowAndTabbingThroughStoresNothing) {
    ConnectAt(0);
    dataSet->SetTextFieldByName("Data", "", 1, -1);
    dataSet->SetCurrentRow(1);
    const TDateTime now = Now();
    // The tolerance is one hour, as the picker took its time slightly earlier than this test.
    EXPECT_NEAR(picker.Date(), now, 1.0 / 24);
    // Cleared after the test's own write, so only a write made on leaving could set it again.
    dataSet->SetModified(false);
    Leave(&picker);
    EXPECT_EQ(FieldText("Data", 1), "");
    EXPECT_FALSE(dataSet->GetModified());
}

TEST_F(BoundDatePicker, ATextThatIsNoDateLeavesTheShownDate) {
    ConnectAt(0);
    ASSERT_EQ(picker.Text(), "01/01/2024");
    archive.AddField("Interni", "Nota", 'T', "");
    ConnectAt(0);
    picker.SetFieldName("Nota");
    dataSet->SetTextFieldByName("Nota", "domani", 1, -1);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(picker.Text(), "01/01/2024");
    dataSet->SetModified(false);
    Leave(&picker);
    // Leaving must not replace the unreadable text with the date still shown.
    EXPECT_EQ(FieldText("Nota", 1), "domani");
}

TEST_F(BoundDatePicker, DatesFollowTheLayersFormatSettingsNotTheLocale) {
    // The settings are global to the program, so they are put back before the test ends.
    const TFormatSettings saved = FormatSettings;
    FormatSettings.ShortDateFormat = "mm/dd/yyyy";
    ConnectAt(0);
    dataSet->SetTextFieldByName("Data", "31/12/2024", 1, -1);
    dataSet->SetCurrentRow(1);
    // Month 31 is no date under month/day/year: the shown date stays.
    EXPECT_NE(picker.Date(), EncodeDate(2024, 12, 31));
    FormatSettings = saved;
    // Going away and back makes the picker read the same stored text again, now as day/month/year.
    dataSet->SetCurrentRow(0);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(picker.Date(), EncodeDate(2024, 12, 31));
}
