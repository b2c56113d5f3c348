// Zorvscrolling: TZorvScrolling, a custom-drawn edit with two scroll bars
// along its right and bottom edges, and the free area: the part of the
// client area the bars leave for drawing. The grid draws into the free area
// and scrolls through the two bars.
//
// Invariants:
//   1. The bars' OnChange reach the virtual HorizontalScrollBarChanged and
//      VerticalScrollBarChanged, so a descendant's overrides get the events,
//      also for positions set in code.
//   2. With ShowScrollBars the free area ends one pixel before each bar and
//      follows the bars as the control is resized; without it the bars sit
//      outside the client area and the free area is the whole client area.
//   3. A new control has both bars shown at position 0 of 0..100 and its
//      editor hidden.
// Left out: the palette registration of a form designer.
#pragma once

#include "components/controls/Zorvedit.h"

class TScrollBar;

class TZorvScrolling : public TZorvEdit {
public:
    explicit TZorvScrolling(TComponent* owner);
    ~TZorvScrolling() override;

    // --- Virtual operations, in slot order ----------------------------------
    virtual void HorizontalScrollBarChanged(TObject* Sender);
    virtual void VerticalScrollBarChanged(TObject* Sender);

    TScrollBar* GetHorizontalScrollBar() const { return FHorizontalScrollBar; }
    TScrollBar* GetVerticalScrollBar() const { return FVerticalScrollBar; }
    // Both bars at position 0 of 0..100.
    void ResetScrollBars();
    bool GetShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool value);
    int FreeWidth() const;
    int FreeHeight() const;
    TRect FreeRect() const;

private:
    TScrollBar* FHorizontalScrollBar = nullptr;
    TScrollBar* FVerticalScrollBar = nullptr;
    bool FShowScrollBars = true;
};
