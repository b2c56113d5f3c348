// Scrollbox: TScrollBox, a box whose children scroll into sight when they
// reach past it (the VCL's box with AutoScroll on), over a Qt scroll area.
//
// Invariants:
//   1. The box's children sit on one content widget inside the scroll
//      area's viewport, the box's own Widget; their Left and Top are in the
//      content's coordinates and stay as they are when it scrolls. Left,
//      Top, Width and Height of the box are the scroll area's.
//   2. The scroll range reaches the right and the bottom edge of the
//      farthest visible child without an alignment. A bar shows exactly
//      while the range passes the viewport on its side (the room one bar
//      takes can bring the other); the client area is the viewport, the box
//      less its frame and the bars shown. The range follows the box's size,
//      and the children as they join, leave, move, resize, show and hide; a
//      hidden box hears of its children's moves when it shows, as Qt tells
//      them, and measures them then.
//   3. Aligned children share the client area, as in any windowed control.
//   4. A child that takes the focus, however it gets it (Tab, a click,
//      SetFocus), is scrolled into view with a few pixels round it;
//      ScrollInView does the same from code. A child larger than the view
//      shows from its top left.
//   5. The mouse wheel over the box, or over a child that leaves the wheel,
//      scrolls it up and down.
//   6. BorderStyle bsSingle (the default) draws a sunken frame; bsNone none.
//   7. The box takes no focus of its own: a click on its empty part leaves
//      the focus where it was.
#pragma once

#include "platform/vcl/gui/Controls.h"

class QScrollArea;

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    void SetParent(TWinControl* parent) override;
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    // The viewport (invariant 2).
    int ClientWidth() const override { return clientWidth_; }
    int ClientHeight() const override { return clientHeight_; }
    // Scrolls the least that shows all of control, one of the box's
    // children or theirs (invariant 4); any other control is ignored.
    void ScrollInView(TControl* control);

    // Layer use: the scroll area on the screen, and the range measured
    // again (invariant 2) when a child changed.
    QScrollArea* Area() const { return area_; }
    void UpdateRange();

protected:
    void WidgetPlaced() override;
    void UpdateVisibility() override;

private:
    // Puts the scroll area at the box's bounds and the content at the
    // scroll position.
    void Place();
    // Scrolls the least that shows all of widget, one under the content.
    void InView(QWidget* widget);
    QScrollArea* area_ = nullptr;
    TBorderStyle borderStyle_ = bsSingle;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool updating_ = false;
};
