// The list box beside the radio group: both show an integer field as the
// index of an item, but only the list box looks at the data set's end.
#include "components/controls/Zorvanlistbox.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvanradiogroup.h"
#include "tests/support/Boundforms.h"

#include <gtest/gtest.h>

namespace {

// Both controls take the same items and the same field from one source, so where they differ in a
// test, the difference comes from the controls and not from the data.
class ListAndRadio : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        const char* items = "zero\r\nuno\r\ndue\r\ntre";
        list.SetName("Lista");
        Place(&list, 10, 10, 120, 80);
        list.Items()->SetText(items);
        list.SetFieldName("Ordine");
        list.SetZorvanDataSource(source.get());
        radio.SetName("Scelta");
        Place(&radio, 140, 10, 120, 120);
        radio.Items()->SetText(items);
        radio.SetFieldName("Ordine");
        radio.SetZorvanDataSource(source.get());
    }
    void TearDown() override {
        // The controls are members and outlive this method, so they leave their parent before the
        // base class tears down its part.
        list.SetParent(nullptr);
        radio.SetParent(nullptr);
        BoundFormTest::TearDown();
    }
    TZorvanListBox list{nullptr};
    TZorvanRadioGroup radio{nullptr};
};

} // namespace

TEST_F(ListAndRadio, NoCurrentRowShowsTheFirstItemInTheGroupAndNothingInTheList) {
    // The field holds 2 in row 1, counted from 0: "due" in both controls.
    ConnectAt(1);
    ASSERT_EQ(list.ItemIndex(), 2);
    ASSERT_EQ(radio.ItemIndex(), 2);
    dataSet->SetCurrentRow(kNoRow);
    EXPECT_EQ(radio.ItemIndex(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(ListAndRadio, NoChoiceIsWrittenAsMinusOne) {
    ConnectAt(1);
    list.SetItemIndex(-1);
    Leave(&list);
    EXPECT_EQ(FieldText("Ordine", 1), "-1");
    // Going to row 0 and back makes the radio group read the stored -1 again.
    dataSet->SetCurrentRow(0);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(radio.ItemIndex(), -1);
}
