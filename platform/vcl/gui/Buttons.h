// Buttons: TBitBtn, the push button of the bitmap-button kind. It is a
// TButton (caption, OnClick, ModalResult) with a Kind and a Spacing; no
// glyph is drawn, so a button of any kind shows its caption alone.
//
// Invariants:
//   1. A new button is of kind bkCustom with spacing 4, as in the VCL.
//   2. Choosing a kind other than bkCustom gives the button that kind's
//      caption and modal result, and makes OK and Yes the Default button and
//      Cancel and No the Cancel one, as in the VCL; bkCustom changes none of
//      them (what was set by hand stays).
//   3. Spacing (the pixels between glyph and caption, -1 centred) is only
//      kept: without a glyph there is nothing to space.
#pragma once

#include "platform/vcl/gui/Stdctrls.h"

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value) { spacing_ = value; }

private:
    TBitBtnKind kind_ = bkCustom;
    int spacing_ = 4;
};
