// Quilmemo: TQuilMemo, the memo control the data-aware memo derives from.
//
// It is a TCustomMemo whose look and behaviour properties (Align, Alignment,
// Ctl3D, the bevels, Brush, Font, WantReturns, WantTabs, WordWrap, ScrollBars,
// Color, ReadOnly, Visible) are all public, plus one way to take new bounds
// without moving or repainting the window, for an in-place editor that places
// its memo itself.
#pragma once

#include "platform/vcl/gui/Stdctrls.h"

class TQuilMemo : public TCustomMemo {
public:
    explicit TQuilMemo(TComponent* owner);

    // Left, top, width and height become r's; no Resize, no realignment.
    void SetBoundsRectNoRefresh(const TRect& r) { UpdateBoundsRect(r); }
};
