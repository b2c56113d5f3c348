/*
 * Places a panel's windowed children in rows and columns whenever the panel is resized. The
 * setters only record a value and ask for a repaint, so a new setting reaches the children at the
 * next resize. Layout first picks and sorts the children, then fills the width and height lists
 * from them or from a model container, fits the stretching column to the panel and finally moves
 * the children. Those lists outlive the pass because a follower reads them, so a model has to be
 * laid out before its followers.
 */
#include "print/Quilgridcontainer.h"

#include "platform/vcl/gui/Canvas.h"
#include "platform/vcl/gui/Stdctrls.h"

#include <algorithm>
#include <vector>

namespace {

// What the designer shows a working container in.
constexpr TColor kDesignColour = 0x8000;
// A group box's frame starts below its top: it is measured and placed this
// much higher.
constexpr int kGroupBoxLift = 4;
// Pixels kept for the stretching column when the others already fill the panel, so its children
// never get a zero or negative width.
constexpr int kNarrowestStretch = 10;

// Answers 0 for other controls, so callers subtract it unconditionally; a group box 50 high counts
// as 46 in its row.
int Lift(const TControl* control) {
    return dynamic_cast<const TCustomGroupBox*>(control) ? kGroupBoxLift : 0;
}

} // namespace

TQuilGridContainer::TQuilGridContainer(TComponent* owner) : TCustomPanel(owner) {
    SetDoubleBuffered(true);
}

TQuilGridContainer::~TQuilGridContainer() {
    Destroying();
}

// An unchanged value returns early and costs no repaint.
template <class T> void TQuilGridContainer::Store(T& field, T value) {
    if (field == value) return;
    field = value;
    Invalidate();
}

// Layout divides by this count, hence the refusal of values below 1. The initial 0 means not set
// up yet, and Resize then skips the layout.
void TQuilGridContainer::SetColumnCount(int value) {
    if (value >= 1) Store(columnCount_, value);
}
void TQuilGridContainer::SetRowCount(int value) {
    Store(rowCount_, value);
}
void TQuilGridContainer::SetMarginTop(int value) {
    Store(marginTop_, value);
}
void TQuilGridContainer::SetMarginLeft(int value) {
    Store(marginLeft_, value);
}
void TQuilGridContainer::SetMarginRight(int value) {
    Store(marginRight_, value);
}
void TQuilGridContainer::SetMarginBottom(int value) {
    Store(marginBottom_, value);
}
void TQuilGridContainer::SetMarginColumns(int value) {
    Store(marginColumns_, value);
}
void TQuilGridContainer::SetMarginRows(int value) {
    Store(marginRows_, value);
}
void TQuilGridContainer::SetLastColumnMargin(int value) {
    Store(lastColumnMargin_, value);
}
void TQuilGridContainer::SetAutoSizeColumn(int value) {
    Store(autoSizeColumn_, value);
}
void TQuilGridContainer::SetResizeAtRuntime(bool value) {
    Store(resizeAtRuntime_, value);
}
void TQuilGridContainer::SetIgnoreLastControlsCount(int value) {
    Store(ignoreLastControlsCount_, value);
}
void TQuilGridContainer::SetAutoScrollWidth(int value) {
    Store(autoScrollWidth_, value);
}
void TQuilGridContainer::SetVerticalAlign(TVerticalAlign value) {
    Store(verticalAlign_, value);
}
void TQuilGridContainer::SetHorizontalAlign(THorizontalAlign value) {
    Store(horizontalAlign_, value);
}

// Store is not enough here: the free notification has to move from the old model to the new one,
// or Notification would not hear of the new model's end and the pointer would dangle.
void TQuilGridContainer::SetAlignToContainer(TQuilGridContainer* value) {
    if (value == alignToContainer_) return;
    if (alignToContainer_) alignToContainer_->RemoveFreeNotification(this);
    alignToContainer_ = value;
    if (value) value->FreeNotification(this);
    Invalidate();
}

void TQuilGridContainer::Notification(TComponent* component, TOperation operation) {
    TCustomPanel::Notification(component, operation);
    if (operation == opRemove && component == alignToContainer_) alignToContainer_ = nullptr;
}

// The fill comes before the inherited painting, which would otherwise be covered by it.
void TQuilGridContainer::Paint() {
    if (columnCount_ > 0 && ComponentState().Contains(csDesigning)) {
        Canvas()->Brush()->SetColor(kDesignColour);
        Canvas()->FillRect(ClientRect());
    }
    TCustomPanel::Paint();
}

void TQuilGridContainer::Resize() {
    TCustomPanel::Resize();
    // Keeps a zero column count away from Layout's divisions, and leaves the children alone during
    // destruction.
    if (columnCount_ < 1 || ComponentState().Contains(csDestroying)) return;
    Layout();
}

void TQuilGridContainer::Layout() {
    const bool move = resizeAtRuntime_ || ComponentState().Contains(csDesigning) ||
                      (autoSizeColumn_ >= 0 && autoSizeColumn_ != columnCount_ - 1);
    if (!move && autoSizeColumn_ == -1) return;

    std::vector<TWinControl*> children;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(Controls(i))) children.push_back(child);
    // Stable, so children with equal tab orders keep their order in Controls.
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    const int n = static_cast<int>(children.size()) - ignoreLastControlsCount_;
    if (n <= 0) return;
    // With no row count set, 7 children in 3 columns give 2 rows and the seventh stays out; 2
    // children still give one row.
    const int rows = rowCount_ >= 1 ? rowCount_ : std::max(n / columnCount_, 1);
    // The product is taken in 64 bits so that a huge row count cannot overflow it.
    const int taking = static_cast<int>(std::min<long long>(n, 1LL * rows * columnCount_));

    widths_.Clear({.deleteItems = true});
    heights_.Clear({.deleteItems = true});
    const TQuilGridContainer* model = alignToContainer_;
    if (model && model != this && model->widths_.Count() > 0 && model->heights_.Count() > 0) {
        widths_ = model->widths_;
        heights_ = model->heights_;
    } else {
        for (int k = 0; k < taking; ++k) {
            const TWinControl* child = children[k];
            const int c = k % columnCount_;
            const int r = k / columnCount_;
            widths_.SetValue(c, std::max(widths_.ValueAt(c), child->Width()), 0);
            heights_.SetValue(r, std::max(heights_.ValueAt(r), child->Height() - Lift(child)), 0);
        }
    }

    // A panel 300 wide with side margins of 10 and other columns of 100 and 60 leaves 120 to
    // stretch.
    int available = Width() - marginLeft_ - marginRight_;
    for (int i = 0; i < widths_.Count(); ++i)
        if (i != autoSizeColumn_) available -= widths_.ValueAt(i);
    available = std::max(available, kNarrowestStretch);
    // The bound matters when too few children reach the stretching column: it then has no measured
    // width to replace.
    if (autoSizeColumn_ >= 0 && autoSizeColumn_ < widths_.Count())
        widths_.SetValue(autoSizeColumn_, available, 0);
    if (!move) return;

    int y = marginTop_;
    int k = 0;
    for (int r = 0; r < rows && k < taking; ++r) {
        int x = marginLeft_;
        for (int c = 0; c < columnCount_ && k < taking; ++c) {
            TWinControl* child = children[k++];
            const int w = c == autoSizeColumn_ ? available : child->Width();
            const int h = child->Height();
            const int cw = widths_.ValueAt(c);
            const int rh = heights_.ValueAt(r);
            int left = x;
            if (horizontalAlign_ == alHCenter) left += (cw - w) / 2;
            if (horizontalAlign_ == alHRight) left += cw - w;
            int top = y - Lift(child);
            if (verticalAlign_ == alVCenter) top += (rh - h) / 2;
            if (verticalAlign_ == alVBottom) top += rh - h;
            child->SetBounds(left, top, w, h);
            // LastColumnMargin is stored one above the gap it gives, so 0 can mean unset: 1 puts
            // the last two columns edge to edge, 11 leaves 10 pixels.
            const bool beforeLast = lastColumnMargin_ > 0 && c == columnCount_ - 2;
            x += cw + (beforeLast ? lastColumnMargin_ - 1 : marginColumns_);
        }
        y += heights_.ValueAt(r) + marginRows_;
    }
}

namespace Quilgridcontainer {
void Register() {}
} // namespace Quilgridcontainer
