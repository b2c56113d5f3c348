/*
 * Runs the font dialog by copying the font into a TModalFont, passing it to FontQuery and copying
 * the answer back if it was confirmed.
 */
#include "platform/vcl/Dialogs.h"

#include "platform/vcl/Modal.h"

namespace {

// The position is the bit number in TModalFont's Style: bold 1, italic 2, underline 4, strikeout
// 8. ShowFontDialog relies on the same order.
constexpr TFontStyle kStyleBits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

} // namespace

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() {
    Destroying();
}

bool TFontDialog::Execute() {
    TModalFont offered;
    offered.Name = font_->Name();
    offered.Size = font_->Size();
    offered.Color = font_->Color();
    for (int i = 0; i < 4; ++i)
        if (font_->Style().Contains(kStyleBits[i])) offered.Style |= 1 << i;
    if (!FontQuery("Carattere", offered)) return false;
    font_->SetName(offered.Name);
    if (offered.Size > 0) font_->SetSize(offered.Size);
    font_->SetColor(offered.Color);
    TFontStyles styles;
    for (int i = 0; i < 4; ++i)
        if (offered.Style & (1 << i)) styles.Include(kStyleBits[i]);
    font_->SetStyle(styles);
    return true;
}
