/*
 * Binds a check box to the number field "Ordine" and checks both directions. Moving the data set's
 * current row sets the state shown, and leaving the box writes the field. The fixture attaches the
 * box to the form and source that its base class supplies, and each test connects before it looks
 * at the state.
 */
#include "components/controls/Zorvancheckbox.h"

#include "components/controls/Zorvandataset.h"
#include "tests/support/Boundforms.h"

#include <gtest/gtest.h>

namespace {

class BoundCheckBox : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        box.SetName("Campo");
        Place(&box, 10, 10, 200, 24);
        box.SetFieldName("Ordine");
        box.SetZorvanDataSource(source.get());
    }
    void TearDown() override {
        // The box is a member and outlives this call, so it is taken off its parent before the
        // base tears down.
        box.SetParent(nullptr);
        BoundFormTest::TearDown();
    }
    TZorvanCheckBox box{nullptr};
};

} // namespace

TEST_F(BoundCheckBox, TheFieldIsTheStateNumber) {
    struct Case {
        int field;
        TCheckBoxState shown;
        const char* written;
    };
    // Values outside 0..2 show checked; passing through leaves them as they
    // are, a click then writes the box's state.
    const Case cases[] = {{0, cbUnchecked, "0"},
                          {1, cbChecked, "1"},
                          {2, cbGrayed, "2"},
                          {7, cbChecked, "7"},
                          {-1, cbChecked, "-1"}};
    ConnectAt(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(dataSet->SetIntFieldByName("Ordine", c.field, 1, kPlainField));
        dataSet->SetCurrentRow(1);
        EXPECT_EQ(box.State(), c.shown);
        // Leaving an untouched box must not turn a 7 into the 1 its checked state stands for.
        Leave(&box);
        EXPECT_EQ(FieldText("Ordine", 1), c.written);
        box.SetState(c.shown == cbUnchecked ? cbChecked : cbUnchecked);
        Leave(&box);
        EXPECT_EQ(FieldText("Ordine", 1), c.shown == cbUnchecked ? "1" : "0");
        // Going back to row 0 makes the next case's move to row 1 a real change of row.
        dataSet->SetCurrentRow(0);
    }
}

TEST_F(BoundCheckBox, NoCurrentRowShowsUnchecked) {
    ConnectAt(1);
    ASSERT_EQ(box.State(), cbGrayed);
    dataSet->SetCurrentRow(kNoRow);
    EXPECT_EQ(box.State(), cbUnchecked);
}
