#include "platform/vcl/gui/Buttons.h"

#include "platform/vcl/gui/Forms.h"

namespace {

struct KindLook {
    const char* caption;
    TModalResult result;
};

// Indexed by TBitBtnKind (bkCustom's entry is never used). Help and Close
// close nothing; All answers 8, the VCL's mrAll, which has no constant here.
constexpr KindLook kKinds[] = {
    {"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", 8},
};

} // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

TBitBtn::~TBitBtn() {
    Destroying();
}

void TBitBtn::SetKind(TBitBtnKind value) {
    kind_ = value;
    if (value == bkCustom) return;
    SetDefault(value == bkOK || value == bkYes);
    SetCancel(value == bkCancel || value == bkNo);
    SetCaption(kKinds[value].caption);
    SetModalResult(kKinds[value].result);
}
