#include "platform/vcl/Buttons.h"

#include "platform/vcl/Forms.h"

namespace {

struct KindLook {
    const char* caption;
    TModalResult result;
};

// Indexed by TBitBtnKind (bkCustom's entry is never used). mrAll and the
// close kind have no modal result of their own here: 8 is the VCL's mrAll.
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
    SetCaption(kKinds[value].caption);
    SetModalResult(kKinds[value].result);
}
