#include "components/Zorvanedit.h"

#include "components/Zorvandataset.h"
#include "tests/support/Boundforms.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class BoundEdit : public testsupport::BoundFormTest {
protected:
    void SetUp() override {
        BoundFormTest::SetUp();
        edit.SetName("Campo");
        Place(&edit, 10, 10, 200, 24);
        edit.SetFieldName("Nome");
        edit.SetZorvanDataSource(source.get());
    }
    void TearDown() override {
        edit.SetParent(nullptr);
        BoundFormTest::TearDown();
    }

    bool ShownRight() {
        return (edit.ExStyle() & WS_EX_RIGHT) != 0 &&
               (static_cast<QLineEdit*>(edit.Widget())->alignment() & Qt::AlignRight) != 0;
    }

    TZorvanEdit edit{nullptr};
};

} // namespace

TEST_F(BoundEdit, MaxLengthCutsWhatItShowsAndWrites) {
    dataSet->SetConnected(true);
    dataSet->SetTextFieldByName("Nome", "Bianchissimi", 1, -1);
    edit.SetMaxLength(5);
    dataSet->SetCurrentRow(1);
    EXPECT_EQ(edit.Text(), "Bianc");
    // Exit writes what is shown.
    Leave(&edit);
    EXPECT_EQ(FieldText("Nome", 1), "Bianc");
}

TEST_F(BoundEdit, AlignmentTakesEffectAtTheNextShowData) {
    edit.SetAlignment(taRightJustify);
    EXPECT_EQ(edit.GetAlignment(), taRightJustify);
    EXPECT_FALSE(ShownRight()) << "the setter shows nothing";
    ConnectAt(1);
    EXPECT_TRUE(ShownRight()) << "from the first ShowData";
    EXPECT_EQ(edit.Text(), "Bianchi");

    edit.SetAlignment(taCenter);
    dataSet->SetCurrentRow(2);
    EXPECT_FALSE(ShownRight()) << "taCenter shows left";
    EXPECT_EQ(static_cast<QLineEdit*>(edit.Widget())->alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);
}

TEST_F(BoundEdit, ReadOnlyStopsTypingButNotTheWriteBack) {
    ConnectAt(1);
    edit.SetReadOnly(true);
    edit.SetText("Rosa");
    Leave(&edit);
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    // A read-only data set refuses it, and the text stays on screen.
    dataSet->SetReadOnly(true);
    edit.SetText("Viola");
    Leave(&edit);
    EXPECT_EQ(FieldText("Nome", 1), "Rosa");
    EXPECT_EQ(edit.Text(), "Viola");
}

TEST_F(BoundEdit, AFieldNameChangeShowsAtTheNextNotification) {
    ConnectAt(1);
    edit.SetFieldName("Ordine");
    EXPECT_EQ(edit.GetFieldName(), "Ordine");
    EXPECT_EQ(edit.Text(), "Bianchi");
    dataSet->SetCurrentRow(2);
    EXPECT_EQ(edit.Text(), "1");
}

TEST_F(BoundEdit, ExitRunsTheOrdinaryHandlingBoundOrNot) {
    int exits = 0;
    edit.OnExit = [&](TObject*) { ++exits; };
    Leave(&edit);
    edit.SetZorvanDataSource(nullptr);
    Leave(&edit);
    EXPECT_EQ(exits, 2);
}
