/*
 * Builds the borderless start window and paints its picture in code, with no image file to load.
 * The constructor sizes the bitmap inside Image1, hands its canvas to DrawPicture, then
 * invalidates the control so that the finished drawing shows. The global frmSplash is cleared by
 * the destructor but not set here.
 */
#include "app/Splash.h"

#include "platform/vcl/gui/Extctrls.h"
#include "utilities/core/Utilitiescomuni.h"

TfrmSplash* frmSplash = nullptr;

namespace {

// A sky over water: the name, what the program does and its version.
void DrawPicture(TCanvas* c) {
    for (int y = 0; y < 300; ++y) {
        // From top to bottom blue falls from 240 (y = 0) to 141 (y = 299) while green rises from
        // 60 to 134.
        int shade = 200 - y / 3;
        c->Brush()->SetColor(RGB(20, 60 + y / 4, shade + 40 > 255 ? 255 : shade + 40));
        c->FillRect(TRect(0, y, 600, y + 1));
    }
    c->Brush()->SetColor(RGB(255, 255, 255));
    c->Pen()->SetColor(RGB(255, 255, 255));
    for (int i = 0; i < 3; ++i)
        c->Ellipse(470 + i * 30, 60 + i * 40, 490 + i * 30, 88 + i * 40);
    // With a clear brush the text keeps the gradient behind it instead of a filled box.
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName("Verdana");
    c->Font()->SetColor(RGB(255, 255, 255));
    c->Font()->SetSize(40);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->TextOut(40, 70, "Nimbra");
    c->Font()->SetSize(14);
    c->Font()->SetStyle(TFontStyles{});
    c->TextOut(44, 150, "Riparto della bolletta dell'acqua");
    c->Font()->SetSize(10);
    c->TextOut(44, 250, "Versione " + ProgramVersion(true));
}

} // namespace

TfrmSplash::TfrmSplash(TComponent* owner) : TForm(owner) {
    SetName("frmSplash");
    SetBorderStyle(bsNone);
    SetCaption("Nimbra");
    SetClientWidth(602);
    SetClientHeight(302);
    SetColor(clBlue);
    SetPosition(poScreenCenter);
    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(1, 1, 600, 300);
    TBitmap* picture = Image1->Picture()->Bitmap();
    picture->SetSize(600, 300);
    DrawPicture(picture->Canvas());
    Image1->Invalidate();
}

TfrmSplash::~TfrmSplash() {
    DoDestroy();
    if (frmSplash == this) frmSplash = nullptr;
}
