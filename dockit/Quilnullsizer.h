// Quilnullsizer: TQuilNullSizer, an empty windowed placeholder that takes a
// place among windowed children (a grid container's cell) and shows a frame
// only while its form is designed.
//
// Invariants:
//   1. Style is stored for the code that arranges controls; the control
//      itself does not read it.
#pragma once

#include "platform/vcl/gui/Controls.h"

enum tagLNS { lnsEmpty, lnsSpan };

class TQuilNullSizer : public TCustomControl {
public:
    explicit TQuilNullSizer(TComponent* owner);
    ~TQuilNullSizer() override;

    tagLNS Style() const { return style_; }
    void SetStyle(tagLNS value) {
        if (value != style_) style_ = value;
    }

protected:
    void Paint() override;

private:
    tagLNS style_ = lnsEmpty;
};
