// Dialogs: the standard dialog components, each a kind of the modal hook
// (Modal.h), so that tests answer them as they answer message boxes.
//
// Invariants:
//   1. TFontDialog's Font is its own copy: Execute offers it to the hook and
//      takes back name, size, style and colour only when the user confirms;
//      a cancelled dialog leaves it as it was.
//   2. With no hook installed Execute answers false (the dialog counts as
//      cancelled) and writes its caption to standard error.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <memory>

class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* font) { font_->Assign(font); }
    // True when the user chose a font (Font holds it).
    bool Execute();

private:
    std::unique_ptr<TFont> font_;
};
