/*
 * Adds a second layer of text over what the base label paints, so the picture, the shadow copies
 * and the caption stack in that order. The setters only store a value and invalidate; Paint later
 * reads all the fields together. Notification clears the picture pointer when that control goes,
 * which is why a null test is enough in Paint.
 */
#include "dockit/Quillabel.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Canvas.h"
#include "utilities/gui/Utilitiesgrafiche.h"

TQuilLabel::TQuilLabel(TComponent* owner) : TLabel(owner) {}

TQuilLabel::~TQuilLabel() {
    Destroying();
}

void TQuilLabel::SetShadowColor(TColor value) {
    shadowColor_ = value;
    Invalidate();
}

void TQuilLabel::SetShadowWidth(int value) {
    shadowWidth_ = value;
    Invalidate();
}

void TQuilLabel::SetAlignment(TAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    Invalidate();
}

void TQuilLabel::Notification(TComponent* component, TOperation operation) {
    TLabel::Notification(component, operation);
    if (operation == opRemove && component == image_) image_ = nullptr;
}

void TQuilLabel::Paint() {
    quilbase::Quietly([&] {
        TLabel::Paint();
        if (ComponentState().Contains(csDestroying)) return;
        TCanvas* canvas = Canvas();
        if (image_) PaintPicture(image_->Picture(), canvas, true);
        const AnsiString caption = Caption();
        int x = 0;
        // In a label 100 wide, a caption 31 wide starts at 69 when right-aligned and at 34 when
        // centred.
        if (alignment_ == taRightJustify)
            x = Width() - canvas->TextWidth(caption);
        else if (alignment_ == taCenter)
            x = (Width() - canvas->TextWidth(caption)) / 2;
        const int y = 0;
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(shadowColor_);
        for (int i = 1; i <= shadowWidth_; ++i)
            canvas->TextOut(x + i, y + i, caption);
        canvas->Font()->SetColor(Font()->Color());
        canvas->TextOut(x, y, caption);
    });
}
