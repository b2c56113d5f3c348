// Quillabel: TQuilLabel, a label that writes its caption again over an
// optional tiled picture, with a diagonal shadow of ShadowWidth copies.
//
// Invariants:
//   1. Paint runs the label's own painting first, then tiles Image's picture
//      over the clip rectangle, then writes ShadowWidth copies of the caption
//      in ShadowColor at (x + i, i), i = 1 .. ShadowWidth, and the caption in
//      the font's colour at (x, 0), all without a background. x follows
//      Alignment (centred: half the free width, truncated).
//   2. Setting ShadowColor or ShadowWidth repaints, even with the same value.
//   3. Image is forgotten when that control goes.
//   4. Painting never raises.
#pragma once

#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Stdctrls.h"

class TQuilLabel : public TLabel {
public:
    explicit TQuilLabel(TComponent* owner);
    ~TQuilLabel() override;

    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor value);
    int ShadowWidth() const { return shadowWidth_; }
    void SetShadowWidth(int value);
    TImage* Image() const { return image_; }
    void SetImage(TImage* value) { WatchComponent(image_, value); }
    // Where the copies of the caption start: left, right or centred.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TColor shadowColor_ = 0;
    int shadowWidth_ = 0;
    TImage* image_ = nullptr;
    TAlignment alignment_ = taLeftJustify;
};
