// Quilstyleeditor: TQuilStyleEditor, a small control that shows a sample
// text in a print style and lets the user pick the style's font.
//
// Invariants:
//   1. The style is never owned; the page engine that holds the style
//      detaches it (null) when the engine goes.
//   2. Painting fills the client area cream and, with a style, draws the
//      text through the text engine with the style's brush, font, pen and
//      frame flags; an exception while painting ends the paint and nothing
//      else.
//   3. A click with a style opens the font dialog; a confirmed font becomes
//      the style's font. Then the ordinary click handling runs. An exception
//      raised on the way ends the click and nothing else.
#pragma once

#include "platform/vcl/gui/Controls.h"

class TQuilStyle;

class TQuilStyleEditor : public TGraphicControl {
public:
    explicit TQuilStyleEditor(TComponent* owner);
    ~TQuilStyleEditor() override;

    // Stores without repainting.
    void SetQuilStyle(TQuilStyle* style);
    TQuilStyle* GetQuilStyle() const { return style_; }
    // Stores and repaints when different.
    void SetText(const AnsiString& text);
    AnsiString GetText() const { return text_; }

protected:
    void Paint() override;
    void Click() override;

private:
    TQuilStyle* style_ = nullptr;
    AnsiString text_;
};

namespace Quilstyleeditor {
// The unit's palette registration: there is no palette here.
void Register();
} // namespace Quilstyleeditor
