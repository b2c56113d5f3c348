/*
 * Shows a sample text in a print style and lets a click change the style's font. The style is a
 * borrowed pointer that may be null, and both painting and clicking test it first. A font
 * confirmed in the dialog is written straight into that style, so whoever else uses the style sees
 * the change.
 */
#include "print/Quilstyleeditor.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Dialogs.h"
#include "print/Quilstyle.h"
#include "utilities/core/Utilitiescomuni.h"
#include "utilities/gui/Utilitiesgrafiche.h"

namespace {

constexpr TColor kCream = 0xF0FBFF;

} // namespace

namespace Quilstyleeditor {
void Register() {}
} // namespace Quilstyleeditor

TQuilStyleEditor::TQuilStyleEditor(TComponent* owner) : TGraphicControl(owner) {}

TQuilStyleEditor::~TQuilStyleEditor() {
    Destroying();
}

void TQuilStyleEditor::SetQuilStyle(TQuilStyle* style) {
    if (style != style_) style_ = style;
}

void TQuilStyleEditor::SetText(const AnsiString& text) {
    if (text == text_) return;
    text_ = text;
    Repaint();
}

void TQuilStyleEditor::Paint() {
    quilbase::Quietly([&] {
        TCanvas* canvas = Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(kCream);
        // The ground is filled before the style's brush goes on the canvas; afterwards the fill
        // would take the colour of that brush.
        canvas->FillRect(ClientRect());
        if (!style_) return;
        if (style_->Brush()) canvas->SetBrush(style_->Brush());
        if (style_->Font()) canvas->SetFont(style_->Font());
        if (style_->Pen()) canvas->SetPen(style_->Pen());
        TextDraw({.canvas = canvas,
                  .text = ToCls(text_),
                  .rect = ClientRect(),
                  .style = style_->Frame,
                  .indent = 0,
                  .topOffset = 0,
                  .marginX = 2,
                  .marginY = 2,
                  .background = clNone});
    });
}

// The font chosen goes on the style; what the dialog or a click handler
// raises goes on to the event loop, which shows it.
void TQuilStyleEditor::Click() {
    if (style_) {
        TFontDialog dialog(nullptr);
        if (style_->Font()) dialog.SetFont(style_->Font());
        if (dialog.Execute()) {
            // SetFont copies the font, so nothing refers to the dialog's own one when the dialog
            // goes out of scope.
            style_->SetFont(dialog.Font());
            Invalidate();
        }
    }
    // Runs last, so an OnClick handler already finds the new font on the style.
    TGraphicControl::Click();
}
