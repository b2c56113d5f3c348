// Quilgridcontainer: TQuilGridContainer, a panel that lays its windowed
// children out in a grid of ColumnCount columns, in tab order: each column
// as wide as its widest child, each row as high as its highest, with
// margins and gaps, one column that may stretch to the panel's width, and
// each child aligned inside its cell. A container may copy the column widths
// and row heights of another (AlignToContainer) so that two strips line up.
//
// Invariants:
//   1. The layout runs on resize only: while designed, with ResizeAtRuntime,
//      or when a stretching column other than the last is set. With a
//      stretching column but no moving, the widths are still computed, for
//      the followers; no child moves.
//   2. Only windowed children take part; the last IgnoreLastControlsCount
//      of them in tab order, and with RowCount 0 an incomplete last row,
//      are left where they are.
//   3. The widths and heights of the last layout stay until the next one;
//      a follower copies them only when its model has both.
//   4. AlignToContainer is forgotten when that container goes.
//   5. A layout that raises stops quietly, the children placed so far stay.
//   6. Setters store a changed value and repaint; ColumnCount ignores values
//      below 1.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "platform/vcl/gui/Extctrls.h"

enum TVerticalAlign { alVTop, alVCenter, alVBottom };
enum THorizontalAlign { alHLeft, alHCenter, alHRight };

class TQuilGridContainer : public TCustomPanel {
public:
    explicit TQuilGridContainer(TComponent* owner);
    ~TQuilGridContainer() override;

    int ColumnCount() const { return columnCount_; }
    void SetColumnCount(int value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    int MarginTop() const { return marginTop_; }
    void SetMarginTop(int value);
    int MarginLeft() const { return marginLeft_; }
    void SetMarginLeft(int value);
    int MarginRight() const { return marginRight_; }
    void SetMarginRight(int value);
    int MarginBottom() const { return marginBottom_; }
    void SetMarginBottom(int value);
    int MarginColumns() const { return marginColumns_; }
    void SetMarginColumns(int value);
    int MarginRows() const { return marginRows_; }
    void SetMarginRows(int value);
    int LastColumnMargin() const { return lastColumnMargin_; }
    void SetLastColumnMargin(int value);
    int AutoSizeColumn() const { return autoSizeColumn_; }
    void SetAutoSizeColumn(int value);
    bool ResizeAtRuntime() const { return resizeAtRuntime_; }
    void SetResizeAtRuntime(bool value);
    int IgnoreLastControlsCount() const { return ignoreLastControlsCount_; }
    void SetIgnoreLastControlsCount(int value);
    int AutoScrollWidth() const { return autoScrollWidth_; }
    void SetAutoScrollWidth(int value);
    TVerticalAlign VerticalAlign() const { return verticalAlign_; }
    void SetVerticalAlign(TVerticalAlign value);
    THorizontalAlign HorizontalAlign() const { return horizontalAlign_; }
    void SetHorizontalAlign(THorizontalAlign value);
    TQuilGridContainer* AlignToContainer() const { return alignToContainer_; }
    void SetAlignToContainer(TQuilGridContainer* value);

    // What the last layout measured.
    const quilbase::clsCInts& ColumnWidths() const { return widths_; }
    const quilbase::clsCInts& RowHeights() const { return heights_; }

protected:
    void Paint() override;
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Layout();
    template <class T> void Store(T& field, T value);

    int columnCount_ = 0;
    int rowCount_ = 0;
    int marginTop_ = 0;
    int marginLeft_ = 0;
    int marginRight_ = 0;
    int marginBottom_ = 0;
    int marginColumns_ = 0;
    int marginRows_ = 0;
    int lastColumnMargin_ = 0;
    int autoSizeColumn_ = -1;
    bool resizeAtRuntime_ = false;
    int ignoreLastControlsCount_ = 0;
    int autoScrollWidth_ = 0;
    TVerticalAlign verticalAlign_ = alVTop;
    THorizontalAlign horizontalAlign_ = alHLeft;
    TQuilGridContainer* alignToContainer_ = nullptr;
    quilbase::clsCInts widths_;
    quilbase::clsCInts heights_;
};

namespace Quilgridcontainer {
// The unit's palette registration: there is no palette here.
void Register();
} // namespace Quilgridcontainer
