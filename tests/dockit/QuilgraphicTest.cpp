/*
 * Checks how a chart control stores points in series, guards its axis indexes and paints. A paint
 * is forced by grabbing the control's widget into an image, and its outcome is read from the
 * pixels or from an OnDrawPoint handler that records what it receives. The tests share one chart
 * geometry, axis 0 across and axis 1 up, so expected pixels can be worked out by hand. The last
 * two cover the painting flag, which must be cleared however a paint ends.
 */
#include "dockit/Quilgraphic.h"

#include "platform/vcl/gui/Graphics.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Grabbing renders the widget before it returns, so an OnDrawPoint handler has run by the time the
// caller looks at its results.
QImage Shown(TControl* control) {
    return control->Widget()->grab().toImage();
}

bool Inked(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y)) != QColor(Qt::white);
}

bool AnyInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Inked(image, x, y)) return true;
    return false;
}

// A 200 x 100 chart over x -100 .. 10 and y 0 .. 9: the margins leave
// x 5 .. 195 and y 2.5 .. 97.5.
struct Chart : TQuilGraphic {
    Chart() : TQuilGraphic(nullptr) {
        SetBounds(0, 0, 200, 100);
        SetColor(clWhite);
        SetMinValue(0, -100);
        SetMaxValue(0, 10);
        SetMinValue(1, 0);
        SetMaxValue(1, 9);
    }
};

struct Drawn {
    int x, y, oldx, oldy, index;
};

} // namespace

TEST(Quilgraphic, SeriesTakeThePointsOfTheSelectedOne) {
    Chart chart;
    // Without a series the point is dropped and the result is 0; otherwise the result is the
    // number of points the selected series then holds.
    EXPECT_EQ(chart.AddValue(1, 2, 3, "a"), 0) << "no series yet";
    EXPECT_EQ(chart.AddSerie("uno"), 0);
    EXPECT_EQ(chart.AddSerie("due"), 1);
    // Adding a series also selects it, so a and b go into series 1, as the label check at the end
    // confirms.
    EXPECT_EQ(chart.AddValue(1, 2, 3, "a"), 1);
    EXPECT_EQ(chart.AddValue(4, 5, 6, "b"), 2);
    chart.SetSelectedSerie(0);
    EXPECT_EQ(chart.SelectedSerie(), 0);
    chart.SetSelectedSerie(2);
    chart.SetSelectedSerie(-1);
    EXPECT_EQ(chart.SelectedSerie(), 0) << "out of range is ignored";
    EXPECT_EQ(chart.AddValue(7, 8, 9, "c"), 1);
    EXPECT_EQ(chart.NumSeries(), 2);
    EXPECT_EQ(chart.Serie(1)->Point(1)->label, "b");
}

TEST(Quilgraphic, AxisIndexesOutsideTheRangeRaiseNamingTheArray) {
    Chart chart;
    TStringList labels;
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // Valid indexes are 0 to 2, so -1 and 3 probe both sides of the range.
    const std::vector<Case> cases = {
        {[&] { chart.SetLabels(3, &labels); }, "TQuilGraphic: invalid index for Labels array"},
        {[&] { chart.GetMinValue(-1); }, "TQuilGraphic: invalid index for MinValue array"},
        {[&] { chart.SetMinValue(3, 1); }, "TQuilGraphic: invalid index for MinValue array"},
        {[&] { chart.GetMaxValue(3); }, "TQuilGraphic: invalid index for MaxValue array"},
        {[&] { chart.SetMaxValue(-1, 1); }, "TQuilGraphic: invalid index for MaxValue array"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(chart.GetLabels(3), nullptr) << "reading answers null";
    EXPECT_NE(chart.GetLabels(2), nullptr);
}

// Each point reaches OnDrawPoint scaled: x from the axis minimum, y reversed.
TEST(Quilgraphic, PointsAreScaledIntoTheControl) {
    Chart chart;
    // Moves the x range to 0 .. 10, which makes one unit 19 pixels wide.
    chart.SetMinValue(0, 0);
    std::vector<Drawn> drawn;
    chart.OnDrawPoint = [&](TObject*, const TQuilGraphicSerie*, const TQuilGraphicPoint*, int i,
                            TCanvas*, int x, int y, int, int ox, int oy, int, int, int, int, int,
                            int, int) {
        drawn.push_back({x, y, ox, oy, i});
    };
    chart.AddSerie("s");
    chart.AddValue(0, 0, 0, "");
    chart.AddValue(5, 4.5, 0, "");
    chart.AddValue(10, 9, 0, "");
    Shown(&chart);
    ASSERT_EQ(drawn.size(), 3u);
    // x: v * 190 / 10; y: 97.5 - (v * 95 / 9 - 2.5), truncated.
    EXPECT_EQ(drawn[0].x, 0);
    // For 0, 4.5 and 9 the formula gives 100, 52.5 and 5, and 52.5 is cut to 52.
    EXPECT_EQ(drawn[0].y, 100);
    EXPECT_EQ(drawn[1].x, 95);
    EXPECT_EQ(drawn[1].y, 52);
    EXPECT_EQ(drawn[2].x, 190);
    EXPECT_EQ(drawn[2].y, 5);
    EXPECT_EQ(drawn[2].oldx, 95) << "the previous point";
    EXPECT_EQ(drawn[0].oldx, 0) << "starts at 0 for each paint";
    EXPECT_EQ(chart.Serie(0)->largest[1], 9);

    // A range of 0 scales everything to 0.
    drawn.clear();
    // Minimum and maximum are now both 0, so even the point at 10 must land on 0 instead of being
    // divided by the range.
    chart.SetMaxValue(0, 0);
    chart.Invalidate();
    Shown(&chart);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[2].x, 0);
}

// Three labels give marks at 0, 3, 6 and 9; the one at the minimum lies on
// the bottom edge (97.5 + 2.5), so the three above it are probed, beside the
// vertical axis at x 172.
TEST(Quilgraphic, YLabelsGiveOneMarkMoreThanTheirCount) {
    Chart chart;
    chart.AddSerie("s");
    chart.AddValue(0, 9, 0, "");
    TStringList labels;
    labels.Add("a");
    labels.Add("b");
    labels.Add("c");
    chart.SetLabels(1, &labels);
    const QImage image = Shown(&chart);
    for (double v : {3.0, 6.0, 9.0}) {
        // 3, 6 and 9 give rows 68, 36 and 5; the probes at 52 and 22 below lie in the gaps between
        // them.
        const int py = static_cast<int>(97.5 - (v * 95 / 9 - 2.5));
        EXPECT_TRUE(Inked(image, 170, py)) << v;
    }
    EXPECT_FALSE(Inked(image, 170, 52)) << "between two marks";
    EXPECT_FALSE(Inked(image, 170, 22));

    TStringList none;
    chart.SetLabels(1, &none);
    chart.Invalidate();
    EXPECT_FALSE(Inked(Shown(&chart), 170, 68)) << "no labels, no marks";
}

// A chart painting while another paints draws nothing: the flag is shared.
TEST(Quilgraphic, ANestedPaintDrawsNothing) {
    Chart outer, inner;
    inner.AddSerie("s");
    inner.AddValue(10, 9, 0, "");
    outer.AddSerie("s");
    outer.AddValue(0, 0, 0, "");
    QImage during;
    // The inner chart is grabbed from inside the outer one's paint, so its own paint starts while
    // the shared flag is set.
    outer.OnDrawPoint = [&](TObject*, const TQuilGraphicSerie*, const TQuilGraphicPoint*, int,
                            TCanvas*, int, int, int, int, int, int, int, int, int, int, int,
                            int) { during = Shown(&inner); };
    Shown(&outer);
    // Proves that the handler ran; a null image would pass the ink check below without testing
    // anything.
    ASSERT_FALSE(during.isNull());
    EXPECT_FALSE(AnyInk(during));
    inner.Invalidate();
    EXPECT_TRUE(AnyInk(Shown(&inner))) << "the flag was cleared";
}

// A raising handler ends the paint quietly and clears the flag.
TEST(Quilgraphic, AnExceptionEndsThePaintQuietly) {
    Chart chart;
    chart.AddSerie("s");
    chart.AddValue(0, 0, 0, "");
    // The second point shows that the exception abandons the rest of the paint: with two points
    // the handler is still called once.
    chart.AddValue(1, 1, 0, "");
    int calls = 0;
    chart.OnDrawPoint = [&](TObject*, const TQuilGraphicSerie*, const TQuilGraphicPoint*, int,
                            TCanvas*, int, int, int, int, int, int, int, int, int, int, int, int) {
        ++calls;
        throw Exception("boom");
    };
    EXPECT_NO_THROW(Shown(&chart));
    EXPECT_EQ(calls, 1);
    chart.Invalidate();
    Shown(&chart);
    EXPECT_EQ(calls, 2) << "the next paint runs";
}
