/*
 * Checks a TScrollBar through its own setters and through the QScrollBar behind it: defaults,
 * orientation, range and change reports. Watched logs the position at each OnChange, so a test
 * compares how often the event fired as well as the values.
 */
#include "platform/vcl/gui/Scrollbar.h"

#include <QScrollBar>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A bar that records the position at each OnChange.
struct Watched {
    TScrollBar bar{nullptr};
    std::vector<int> changes;
    Watched() {
        // The handler captures this, so a Watched must not be copied or moved.
        bar.OnChange = [this](TObject*) { changes.push_back(bar.Position()); };
    }
};

} // namespace

TEST(Scrollbar, StartsHorizontalAtZeroOfZeroToHundred) {
    TScrollBar bar(nullptr);
    EXPECT_EQ(bar.Kind(), sbHorizontal);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_GT(bar.Width(), bar.Height());
    EXPECT_EQ(bar.Widget()->focusPolicy(), Qt::NoFocus);
}

TEST(Scrollbar, TurningItSwapsWidthAndHeight) {
    TScrollBar bar(nullptr);
    bar.SetBounds(0, 0, 121, 17);
    bar.SetKind(sbVertical);
    EXPECT_EQ(bar.Width(), 17);
    EXPECT_EQ(bar.Height(), 121);
    EXPECT_EQ(static_cast<QScrollBar*>(bar.Widget())->orientation(), Qt::Vertical);
    bar.SetKind(sbVertical);
    EXPECT_EQ(bar.Width(), 17);
}

TEST(Scrollbar, ChangesFromCodeReportOnlyRealMoves) {
    Watched w;
    w.bar.SetPosition(40);
    w.bar.SetPosition(40);
    w.bar.SetParams(40, 0, 50); // the position stays: no change
    w.bar.SetParams(5, 10, 50); // below the minimum: brought to it
    w.bar.SetMax(8);            // a maximum below the minimum becomes the minimum
    // The repeated 40 is logged once, and 5 is raised to the minimum 10. SetMax(8) ends as 10,
    // where the position already is, so nothing more is logged.
    EXPECT_EQ(w.changes, (std::vector<int>{40, 10}));
    EXPECT_EQ(w.bar.Min(), 10);
    EXPECT_EQ(w.bar.Max(), 10);
    w.bar.SetParams(0, 0, 100);
    EXPECT_EQ(w.changes.back(), 0);
}

TEST(Scrollbar, TheUsersMoveReportsToo) {
    Watched w;
    static_cast<QScrollBar*>(w.bar.Widget())->triggerAction(QAbstractSlider::SliderPageStepAdd);
    w.bar.SetLargeChange(7);
    static_cast<QScrollBar*>(w.bar.Widget())->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The page step is 1 until SetLargeChange: 0 + 1 = 1, then 1 + 7 = 8.
    EXPECT_EQ(w.changes, (std::vector<int>{1, 8}));
    EXPECT_EQ(w.bar.LargeChange(), 7);
}
