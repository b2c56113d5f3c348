/*
 * Checks a control of three buttons that picks which element of an array column a data set shows.
 * A test connects the data set on a row, gives the control a column and presses buttons; the
 * control hands the element number to the data set, and the field read back from that row shows
 * the effect. The number is held by the data set, so the tests compare it with the control's own
 * answer. Presses take effect only with a bound source, a connected data set and a column.
 */
#include "components/controls/Zorvarrayindex.h"

#include "tests/support/Letture.h"
#include "tests/support/Recorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using testsupport::kValori;

namespace {

// An index control owned by a form component, bound to "Fonte".
class ZorvArrayIndex : public testsupport::LettureTest {
protected:
    void SetUp() override {
        LettureTest::SetUp();
        index = new TZorvArrayIndex(&owner);
        index->SetName("Indice");
        index->SetZorvanDataSource(source.get());
        index->SetBounds(0, 0, 120, 24);
    }

    void TearDown() override {
        // The buttons belong to the owner: they go with it, not with index.
        owner.DestroyComponents();
    }

    // A failed ASSERT_NE leaves only Press; the test that called it goes on with its next line.
    void Press(int tag) {
        TBitBtn* button = index->Button(tag);
        ASSERT_NE(button, nullptr);
        button->Click();
    }

    TComponent owner{nullptr};
    TZorvArrayIndex* index = nullptr;
};

} // namespace

TEST_F(ZorvArrayIndex, ThreeButtonsShareTheWidthOnePixelDownAndTwoShorter) {
    EXPECT_EQ(index->GetColumn(), -1);
    EXPECT_FALSE(index->Visible());
    ASSERT_EQ(index->ButtonCount(), 3);
    const char* captions[] = {"0", "<", ">"};
    for (int i = 0; i < 3; ++i) {
        TBitBtn* button = index->Button(i);
        EXPECT_EQ(button->Caption(), captions[i]);
        EXPECT_EQ(button->Tag(), i);
        EXPECT_EQ(button->Kind(), bkCustom);
        EXPECT_EQ(button->Spacing(), -1);
        EXPECT_EQ(button->Owner(), &owner);
        EXPECT_EQ(button->Parent(), index);
        EXPECT_EQ(button->BoundsRect(), TRect(40 * i, 1, 40 * i + 40, 23)) << i;
    }
    // Integer division: the remainder stays at the right.
    index->SetBounds(5, 6, 100, 30);
    // 100 / 3 = 33, so button 2 runs from 66 to 99 and one pixel stays uncovered. The control's
    // own position, 5 and 6, does not enter: button bounds are relative to index.
    EXPECT_EQ(index->Button(2)->BoundsRect(), TRect(66, 1, 99, 29));
}

TEST_F(ZorvArrayIndex, UnusableItReadsZeroWritesNothingAndHides) {
    struct Case {
        const char* what;
        int column;
        bool bound;
        bool connected;
    } cases[] = {{"no column", -1, true, true},
                 {"no source", kValori, false, true},
                 {"disconnected data set", kValori, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectAt(0);
        index->SetZorvanDataSource(source.get());
        index->SetColumn(kValori);
        // Must follow SetColumn, which puts the element back to 0. The 1 differs from the 0 the
        // control answers and from the 2 tried below, so a stray write of either would show.
        dataSet->SetFieldArrayIndex(kValori, 1);
        index->SetZorvanDataSource(c.bound ? source.get() : nullptr);
        index->SetColumn(c.column);
        dataSet->SetConnected(c.connected);
        testsupport::Recorder watcher("Osservatore");
        // Linked only after the preparation, so whatever it records comes from the calls below.
        watcher.LinkTo(dataSet.get(), dataSet->GetNotify());
        EXPECT_EQ(index->GetIndex(), 0);
        index->SetIndex(2);
        EXPECT_EQ(index->SetFieldArrayIndex(2), 0);
        Press(2);
        EXPECT_TRUE(watcher.seen.empty());
        if (c.connected) {
            EXPECT_EQ(dataSet->GetFieldArrayIndex(kValori), 1);
        }
        // Made visible first, so that the check sees Reload hide it. Reload still answers true.
        index->SetVisible(true);
        EXPECT_TRUE(index->Reload(true));
        EXPECT_FALSE(index->Visible());
        EXPECT_FALSE(index->GetConnected());
        // Unlinked before watcher goes out of scope, since the data set lives on into the next
        // case.
        watcher.LinkTo(nullptr, nullptr);
    }
}

TEST_F(ZorvArrayIndex, TheButtonsStepThroughTheElementsNeverBelowTheFirst) {
    ConnectAt(3);
    index->SetColumn(kValori);
    EXPECT_TRUE(index->Visible());
    EXPECT_TRUE(index->GetConnected());
    Press(1); // "<" at 0
    EXPECT_EQ(index->GetIndex(), 0);
    Press(2);
    Press(2);
    EXPECT_EQ(index->GetIndex(), 2);
    EXPECT_EQ(Field(kValori, 3), "v 3.2");
    Press(1);
    EXPECT_EQ(index->GetIndex(), 1);
    index->SetIndex(3);
    Press(0); // "0" from 3
    EXPECT_EQ(index->GetIndex(), 0);
    EXPECT_EQ(Field(kValori, 3), "v 3.0");
    // A sender that is no button, or a tag of no button, does nothing.
    index->SetIndex(2);
    index->ButtonClick(index);
    TBitBtn stray(nullptr);
    stray.SetTag(7);
    index->ButtonClick(&stray);
    EXPECT_EQ(index->GetIndex(), 2);
}

TEST_F(ZorvArrayIndex, ANewColumnStartsAtItsFirstElementAndShowsOnlyWhenArray) {
    ConnectAt(0);
    index->SetColumn(kValori);
    index->SetIndex(2);
    index->SetColumn(1); // Nome: no array
    EXPECT_FALSE(index->Visible());
    EXPECT_EQ(index->GetColumn(), 1);
    // Set on the data set directly, so the 0 found below must come from SetColumn.
    dataSet->SetFieldArrayIndex(kValori, 2);
    index->SetColumn(kValori);
    EXPECT_TRUE(index->Visible());
    EXPECT_EQ(index->GetIndex(), 0);
    EXPECT_EQ(dataSet->GetFieldArrayIndex(kValori), 0);
}

TEST_F(ZorvArrayIndex, BindsByNameAndForgetsASourceThatGoes) {
    EXPECT_TRUE(HasClient(source->GetNotify(), "Indice"));
    auto other = std::make_unique<TZorvanDataSource>(nullptr);
    other->SetName("Altra");
    index->SetZorvanDataSource(other.get());
    EXPECT_FALSE(HasClient(source->GetNotify(), "Indice"));
    EXPECT_TRUE(HasClient(other->GetNotify(), "Indice"));
    // The source dies while index is still bound to it. Unless index drops its pointer, the calls
    // below would reach a destroyed object.
    other.reset();
    EXPECT_EQ(index->GetZorvanDataSource(), nullptr);
    index->SetColumn(kValori);
    EXPECT_EQ(index->GetIndex(), 0);
}

TEST_F(ZorvArrayIndex, AButtonTheOwnerFreesFirstLeavesTheList) {
    delete index->Button(2);
    ASSERT_EQ(index->ButtonCount(), 2);
    index->SetBounds(0, 0, 120, 24);
    // Two buttons are left, so each gets 120 / 2 = 60: the layout divides by the length of the
    // list, not by three.
    EXPECT_EQ(index->Button(1)->BoundsRect(), TRect(60, 1, 120, 23));
}
