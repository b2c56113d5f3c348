/*
 * Collects points into series and turns them into pixels only when painting. AddSerie makes the
 * new series the selected one and AddValue appends to the selection, so a series has to exist
 * before its points. Paint walks the series, and PaintSerie first stores each one's extremes and
 * pixel spans, because Scale reads those spans, then draws axes, value scale and points through
 * Scale. The chart's own limits set the scaling; the extremes found in the points only decide
 * where the axes end.
 */
#include "dockit/Quilgraphic.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Canvas.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

using quilbase::clsString;

namespace {

// Shared by every chart (invariant 3).
bool painting = false;

// The value scale's text: right-aligned in a framed box, grey, no background.
constexpr int kScaleStyle = 0x1154;
constexpr TColor kScaleShadow = 0x808080;
constexpr TColor kNoBackground = 0x1FFFFFFF;

void CheckAxis(int axis, const char* array) {
    if (axis < 0 || axis > 2)
        throw EQuilGraphic(AnsiString("TQuilGraphic: invalid index for ") + array + " array");
}

} // namespace

TQuilGraphicSerie::TQuilGraphicSerie(TQuilGraphic* chart, const clsString& name)
    : chart_(chart), name_(name) {}

// With limits 0 and 100 and a span of 190 pixels, the value 50 gives p = 95. Equal limits, as in a
// new chart where both are 0, would divide by zero, so each value then lands on pixel 0.
int TQuilGraphicSerie::Scale(int axis, double value) const {
    const double low = chart_->GetMinValue(axis);
    const double range = chart_->GetMaxValue(axis) - low;
    if (range == 0) return 0;
    double p = (value - low) * (end[axis] - start[axis]) / range;
    // Pixel rows count downwards, so p is turned round within the span: a larger value gets a
    // smaller row and appears higher.
    if (reverse[axis]) p = end[axis] - (p - start[axis]);
    return static_cast<int>(p);
}

TQuilGraphic::TQuilGraphic(TComponent* owner) : TGraphicControl(owner) {
    for (auto& list : labels_)
        list = std::make_unique<TStringList>();
}

TQuilGraphic::~TQuilGraphic() {
    Destroying();
}

int TQuilGraphic::AddSerie(const clsString& name) {
    series_.push_back(std::make_unique<TQuilGraphicSerie>(this, name));
    selected_ = NumSeries() - 1;
    return selected_;
}

int TQuilGraphic::AddValue(double x, double y, double z, const AnsiString& label) {
    auto point = std::make_unique<TQuilGraphicPoint>();
    point->x = x;
    point->y = y;
    point->z = z;
    point->label = label;
    return AddValue(point.release());
}

int TQuilGraphic::AddValue(TQuilGraphicPoint* point) {
    // Takes ownership before the checks, so the early return frees a point that finds no selected
    // series.
    std::unique_ptr<TQuilGraphicPoint> owned(point);
    if (!owned || selected_ < 0 || selected_ >= NumSeries()) return 0;
    TQuilGraphicSerie& serie = *series_[selected_];
    serie.Add(std::move(owned));
    return serie.Count();
}

void TQuilGraphic::SetSelectedSerie(int index) {
    // An index out of range leaves the old selection standing, without an error.
    if (index != selected_ && index >= 0 && index < NumSeries()) selected_ = index;
}

void TQuilGraphic::SetLabels(int axis, TStringList* labels) {
    CheckAxis(axis, "Labels");
    labels_[axis]->Assign(labels);
}

TStringList* TQuilGraphic::GetLabels(int axis) const {
    return axis < 0 || axis > 2 ? nullptr : labels_[axis].get();
}

double TQuilGraphic::GetMinValue(int axis) const {
    CheckAxis(axis, "MinValue");
    return minValue_[axis];
}

void TQuilGraphic::SetMinValue(int axis, double value) {
    CheckAxis(axis, "MinValue");
    if (minValue_[axis] != value) minValue_[axis] = value;
}

double TQuilGraphic::GetMaxValue(int axis) const {
    CheckAxis(axis, "MaxValue");
    return maxValue_[axis];
}

void TQuilGraphic::SetMaxValue(int axis, double value) {
    CheckAxis(axis, "MaxValue");
    if (maxValue_[axis] != value) maxValue_[axis] = value;
}

void TQuilGraphic::Paint() {
    if (painting) return;
    painting = true;
    // Quietly stops what a draw handler raises, so the line that clears the flag is still reached;
    // left set, it would keep every chart from painting.
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        canvas->FillRect(TRect(0, 0, Width(), Height()));
        TGraphicControl::Paint();
        // Shared by all series through references: the first point of a later series still gets
        // the last point of the one before as its old position.
        int oldx = 0, oldy = 0, oldz = 0;
        for (int i = 0; i < NumSeries(); ++i) {
            // This moves the selection AddValue uses, so a caller that adds points after a paint
            // must select its series again.
            SetSelectedSerie(i);
            PaintSerie(*series_[i], oldx, oldy, oldz);
        }
    });
    painting = false;
}

void TQuilGraphic::PaintSerie(TQuilGraphicSerie& serie, int& oldx, int& oldy, int& oldz) {
    TCanvas* canvas = Canvas();
    // A control 400 pixels wide gives w = 380, so the span below runs from 10 to 390.
    const double w = (1 - 1.0 / 20) * Width();
    const double h = (1 - 1.0 / 20) * Height();
    const int labelWidth = canvas->TextWidth("999999999999");

    for (int p = 0; p < serie.Count(); ++p) {
        const TQuilGraphicPoint* point = serie.Point(p);
        const double v[3] = {point->x, point->y, point->z};
        for (int a = 0; a < 3; ++a) {
            // The first point seeds both extremes. Without that, a series holding only -5 would
            // keep a largest value of 0, and results of an earlier paint would linger.
            if (p == 0 || v[a] > serie.largest[a]) serie.largest[a] = v[a];
            if (p == 0 || v[a] < serie.smallest[a]) serie.smallest[a] = v[a];
        }
    }
    serie.reverse = {false, true, false};
    serie.start[0] = serie.start[2] = (Width() - w) / 2;
    serie.end[0] = serie.end[2] = serie.start[0] + w;
    serie.start[1] = (Height() - h) / 2;
    serie.end[1] = serie.start[1] + h;

    // The axes cross where the value 0 falls, not at the lower limit. An empty series has extremes
    // of 0, so its axes shrink to that crossing.
    const int xo = serie.Scale(0, 0), yo = serie.Scale(1, 0), zo = serie.Scale(2, 0);
    const int xe = serie.Scale(0, serie.largest[0]), ye = serie.Scale(1, serie.largest[1]),
              ze = serie.Scale(2, serie.largest[2]);

    DrawLine(canvas, xo, yo, xo, ye);
    DrawLine(canvas, xe, yo, xe - 10, yo - 5);
    DrawLine(canvas, xe, yo, xe - 10, yo + 5);
    DrawLine(canvas, xo, yo, xe, yo);
    DrawLine(canvas, xo, ye, xo - 5, ye + 10);
    DrawLine(canvas, xo, ye, xo + 5, ye + 10);

    const int n = labels_[1]->Count();
    // The labels only supply the number of steps; the texts drawn are values. Four labels with
    // limits 0 and 100 give five marks, at 0, 25, 50, 75 and 100.
    if (n > 0) {
        for (int k = 0; k <= n; ++k) {
            const double value = minValue_[1] + (maxValue_[1] - minValue_[1]) / n * k;
            const int py = serie.Scale(1, value);
            clsString text;
            text.SetDouble(value);
            TextDraw({.canvas = canvas,
                      .text = text,
                      .rect = TRect(0, py, labelWidth, 1),
                      .style = kScaleStyle,
                      .shadowColour = kScaleShadow,
                      .background = kNoBackground});
            DrawLine(canvas, xo - 3, py, xo + 3, py);
        }
    }

    canvas->MoveTo(xo, yo);
    for (int p = 0; p < serie.Count(); ++p) {
        const TQuilGraphicPoint* point = serie.Point(p);
        const int x = serie.Scale(0, point->x), y = serie.Scale(1, point->y),
                  z = serie.Scale(2, point->z);
        // A handler replaces the joining line altogether. Without one, the first point draws
        // nothing, since the old position belongs to another series or is still 0, 0.
        if (OnDrawPoint)
            OnDrawPoint(this, &serie, point, p, canvas, x, y, z, oldx, oldy, oldz, xo, yo, zo, xe,
                        ye, ze);
        else if (p > 0)
            DrawLine(canvas, oldx, oldy, x, y);
        oldx = x;
        oldy = y;
        oldz = z;
    }
}
