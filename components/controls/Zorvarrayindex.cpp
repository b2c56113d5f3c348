/*
 * Steps the array element that a data set shows for one column, through three buttons that go to
 * element 0, back one and forward one. A click runs through ButtonClick and ChangeIndex to
 * SetFieldArrayIndex, which hands the new index to the data set. The index is kept there, not
 * here, so each read asks the data set again. Reload decides whether the control shows at all.
 */
#include "components/controls/Zorvarrayindex.h"

#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "platform/vcl/gui/Buttons.h"

TZorvArrayIndex::TZorvArrayIndex(TComponent* owner) : TZorvanControl(owner) {
    SetVisible(false);
    SetAlign(alNone);
    CreateButtons();
}

TZorvArrayIndex::~TZorvArrayIndex() {
    BeginDestruction();
    FButtons.Clear({});
}

void TZorvArrayIndex::CreateButtons() {
    static const char* const kCaptions[] = {"0", "<", ">"};
    for (int i = 0; i < 3; ++i) {
        // The owner component owns the button while this control is only its parent, so either may
        // go first.
        auto* button = new TBitBtn(Owner());
        button->SetParent(this);
        button->SetCaption(kCaptions[i]);
        button->SetKind(bkCustom);
        button->SetSpacing(-1);
        // ButtonClick picks its action by this tag, so the order of kCaptions and its cases must
        // agree.
        button->SetTag(i);
        button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
        // Invariant 4: told when the owner frees a button first.
        button->FreeNotification(this);
        FButtons.Add(button);
    }
}

void TZorvArrayIndex::ChangeIndex(int Delta) {
    // A Delta of 0 means back to element 0, not "stay". At index 0 a Delta of -1 gives -1, which
    // SetFieldArrayIndex refuses, so the index stays.
    SetFieldArrayIndex(Delta == 0 ? 0 : GetIndex() + Delta);
}

void TZorvArrayIndex::SetBounds(int left, int top, int width, int height) {
    TZorvanControl::SetBounds(left, top, width, height);
    const int n = FButtons.Count();
    if (n == 0) return;
    // Whole-pixel division: a Width of 100 gives three buttons of 33 at 0, 33 and 66, and the last
    // pixel stays bare.
    const int w = Width() / n;
    for (int i = 0; i < n; ++i)
        if (TBitBtn* button = FButtons.Get(i)) button->SetBounds(i * w, 1, w, Height() - 2);
}

bool TZorvArrayIndex::Reload(const bool connect) {
    // Must come before IsArray, which answers false while the control is not connected.
    SetConnected(connect);
    SetVisible(connect && IsArray());
    // A column that is no array leaves the control disconnected even after Reload(true).
    SetConnected(Visible());
    return true;
}

void TZorvArrayIndex::ButtonClick(TObject* Sender) {
    const auto* button = dynamic_cast<TBitBtn*>(Sender);
    if (!button) return;
    switch (button->Tag()) {
    case 0:
        ChangeIndex(0);
        break;
    case 1:
        ChangeIndex(-1);
        break;
    case 2:
        ChangeIndex(1);
        break;
    default:
        break;
    }
}

TZorvanDataSet* TZorvArrayIndex::UsableDataSet() const {
    if (!ZorvanDataSource || Column < 0) return nullptr;
    TZorvanDataSet* dataSet = ZorvanDataSource->GetZorvanDataSet();
    return dataSet && dataSet->GetConnected() ? dataSet : nullptr;
}

int TZorvArrayIndex::GetIndex() {
    TZorvanDataSet* dataSet = UsableDataSet();
    return dataSet ? dataSet->GetFieldArrayIndex(Column) : 0;
}

int TZorvArrayIndex::SetFieldArrayIndex(int index) {
    TZorvanDataSet* dataSet = UsableDataSet();
    // The 0 returned for a refusal looks the same as index 0.
    return dataSet && index >= 0 ? dataSet->SetFieldArrayIndex(Column, index) : 0;
}

void TZorvArrayIndex::SetIndex(int value) {
    if (value != GetIndex()) SetFieldArrayIndex(value);
}

bool TZorvArrayIndex::IsArray() {
    // A disconnected data set still holds its last definition: it counts
    // as none, so the control hides.
    TZorvanDataSet* dataSet = GetConnected() ? UsableDataSet() : nullptr;
    return dataSet && dataSet->IsArray(Column);
}

void TZorvArrayIndex::SetColumn(int value) {
    if (value == Column) return;
    Column = value;
    // Runs after Column is set, so the new column is the one put back to element 0.
    SetIndex(0);
    Reload(true);
}

void TZorvArrayIndex::SetZorvanDataSource(TZorvanDataSource* value) {
    if (value == ZorvanDataSource) return;
    TZorvanDataSource* old = ZorvanDataSource;
    ZorvanDataSource = value;
    LinkSource(this, GetNotify(), "FZorvanDataSource", old ? old->GetNotify() : nullptr, value,
               value ? value->GetNotify() : nullptr);
}

void TZorvArrayIndex::Notification(TComponent* component, TOperation operation) {
    TZorvanControl::Notification(component, operation);
    if (operation != opRemove || !component) return;
    // UsableDataSet tests this pointer, so clearing it makes later clicks do nothing.
    if (component == ZorvanDataSource) ZorvanDataSource = nullptr;
    for (int i = 0; i < FButtons.Count(); ++i)
        if (FButtons.Get(i) == component) FButtons.Delete(i, true);
}
