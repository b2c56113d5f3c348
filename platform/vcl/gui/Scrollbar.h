// Scrollbar: TScrollBar, the stand-alone scroll bar control over a QScrollBar.
//
// Invariants:
//   1. Min <= Position <= Max at all times: a value set outside the range is
//      brought into it, and a maximum below the minimum becomes the minimum.
//   2. OnChange runs after every change of Position, whether the user moved
//      the bar or code set it (SetPosition, SetParams, SetMin, SetMax), and
//      only when Position really changed.
//   3. Changing Kind swaps Width and Height, so a bar made horizontal and
//      turned vertical keeps its thickness.
//   4. The bar never takes the keyboard focus: clicking it leaves the focus
//      where it was (an in-place editor beside it stays open).
#pragma once

#include "platform/vcl/gui/Controls.h"

class QScrollBar;

enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* owner);
    ~TScrollBar() override;

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind value);
    int Position() const;
    void SetPosition(int value) { SetParams(value, Min(), Max()); }
    int Min() const;
    void SetMin(int value) { SetParams(Position(), value, Max()); }
    int Max() const;
    void SetMax(int value) { SetParams(Position(), Min(), value); }
    // Position, minimum and maximum in one step (invariants 1, 2).
    void SetParams(int position, int min, int max);
    // The step of a click beside the thumb, and of an arrow click.
    int LargeChange() const;
    void SetLargeChange(int value);
    int SmallChange() const;
    void SetSmallChange(int value);

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    QScrollBar* Bar() const;
    TScrollBarKind kind_ = sbHorizontal;
    int reported_ = 0; // the position OnChange last told of
};
