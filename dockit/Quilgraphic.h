// Quilgraphic: TQuilGraphic, a line chart of named series of (x, y, z) points.
// Each paint scales every series into the control with a 2.5 % margin on each
// side, draws the two arrowed axes and a value scale on the vertical axis, and
// joins the points with lines or hands each point to OnDrawPoint.
//
// Invariants:
//   1. Series keep their insertion order; points are appended to the selected
//      series. Adding to a chart without series adds nothing and answers 0.
//   2. A value v scales on axis a as (v - MinValue[a]) * (end - start) /
//      (MaxValue[a] - MinValue[a]), truncated toward zero; 0 when the range
//      is 0. The y axis is reversed (it grows upwards).
//   3. One flag shared by every chart keeps paints from nesting: a paint that
//      starts while another runs draws nothing. The flag is cleared at the
//      end of a paint, also when it raised; an exception ends a paint quietly.
//   4. Painting selects each series in turn, so the last one stays selected.
//   5. Axis indexes outside 0..2 raise EQuilGraphic with a message naming the
//      array (GetLabels answers null instead).
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Lists.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Controls.h"

#include <array>
#include <memory>
#include <vector>

class TQuilGraphic;

struct TQuilGraphicPoint {
    double x = 0, y = 0, z = 0;
    AnsiString label; // kept, not drawn
};

class TQuilGraphicSerie {
public:
    TQuilGraphicSerie(TQuilGraphic* chart, const quilbase::clsString& name);
    TQuilGraphic* Chart() const { return chart_; }
    const quilbase::clsString& Name() const { return name_; }
    int Count() const { return static_cast<int>(points_.size()); }
    const TQuilGraphicPoint* Point(int index) const { return points_.at(index).get(); }
    void Add(std::unique_ptr<TQuilGraphicPoint> point) { points_.push_back(std::move(point)); }
    // Invariant 2, with this series' pixel span of the axis.
    int Scale(int axis, double value) const;

    // Per axis (0 x, 1 y, 2 z): the extremes of the points, the pixels where
    // the axis starts and ends, and whether it runs backwards. Set by Paint.
    std::array<double, 3> largest{}, smallest{}, start{}, end{};
    std::array<bool, 3> reverse{};

private:
    TQuilGraphic* chart_;
    quilbase::clsString name_;
    std::vector<std::unique_ptr<TQuilGraphicPoint>> points_;
};

using TDrawPointEvent = std::function<void(
    TObject* sender, const TQuilGraphicSerie* serie, const TQuilGraphicPoint* point, int pointIndex,
    TCanvas* canvas, int x, int y, int z, int oldx, int oldy, int oldz, int xo, int yo, int zo,
    int xe, int ye, int ze)>;

class TQuilGraphic : public TGraphicControl {
public:
    explicit TQuilGraphic(TComponent* owner);
    ~TQuilGraphic() override;

    // Appends a series and selects it; its index.
    virtual int AddSerie(const quilbase::clsString& name);
    // A point added through the virtual AddValue with a point.
    virtual int AddValue(double x, double y, double z, const AnsiString& label);
    // Takes the point; the selected series' number of points, 0 without one
    // (the point is then freed).
    virtual int AddValue(TQuilGraphicPoint* point);

    int NumSeries() const { return static_cast<int>(series_.size()); }
    const TQuilGraphicSerie* Serie(int index) const { return series_.at(index).get(); }
    int SelectedSerie() const { return selected_; }
    // Takes an index that differs and lies in 0 .. NumSeries() - 1.
    void SetSelectedSerie(int index);

    void SetLabels(int axis, TStringList* labels);
    TStringList* GetLabels(int axis) const;
    double GetMinValue(int axis) const;
    void SetMinValue(int axis, double value);
    double GetMaxValue(int axis) const;
    void SetMaxValue(int axis, double value);

    // Stored for the form file; the painting does not use them.
    double Zoom() const { return zoom_; }
    void SetZoom(double value) { zoom_ = value; }
    bool AutoZoom() const { return autoZoom_; }
    void SetAutoZoom(bool value) { autoZoom_ = value; }

    TDrawPointEvent OnDrawPoint;

protected:
    void Paint() override;

private:
    void PaintSerie(TQuilGraphicSerie& serie, int& oldx, int& oldy, int& oldz);

    std::vector<std::unique_ptr<TQuilGraphicSerie>> series_;
    int selected_ = -1;
    std::array<double, 3> minValue_{}, maxValue_{};
    std::array<std::unique_ptr<TStringList>, 3> labels_;
    double zoom_ = 1.0;
    bool autoZoom_ = true;
};

class EQuilGraphic : public Exception {
public:
    using Exception::Exception;
};
