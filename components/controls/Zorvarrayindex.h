// Zorvarrayindex: TZorvArrayIndex, three buttons that choose the element an
// array column of a data set shows: "0" the first, "<" one back, ">" one
// forward. The bound grid and the bound edit place one at the right end of
// their editor; a form may also hold one by itself.
//
// The control reaches the data set through its source (ZorvanDataSource).
// It is usable while it has a source with a connected data set and a Column
// of 0 or more; unusable, the index reads 0 and writing it does nothing.
//
// Invariants:
//   1. After Reload(true) the control is visible and connected exactly when
//      Column is an array column of the data set; Reload(false) hides and
//      disconnects it.
//   2. The index is never set below 0; past the last element the data set
//      decides.
//   3. A new Column starts at its first element.
//   4. The buttons belong to the control's owner (the owner frees them) and
//      sit on the control; the list only borrows them, and forgets one that
//      goes before the control.
//   5. ZorvanDataSource never names a destroyed source: its free
//      notification clears the link (its kind 8 only disconnects).
// Left out: the palette registration of a form designer.
#pragma once

#include "QuilBase/Clspcollection.h"
#include "components/controls/Zorvancontrol.h"
#include "platform/vcl/gui/Buttons.h"

class TZorvanDataSet;
class TZorvanDataSource;

class TZorvArrayIndex : public TZorvanControl {
public:
    explicit TZorvArrayIndex(TComponent* owner);
    ~TZorvArrayIndex() override;

    // --- Virtual operations, in slot order ----------------------------------
    // The buttons "0", "<", ">" with tags 0, 1, 2.
    virtual void CreateButtons();
    // Delta 0 goes to the first element, else the index moves by Delta.
    virtual void ChangeIndex(int Delta);

    void SetBounds(int left, int top, int width, int height) override;
    bool Reload(const bool connect) override;

    // Tag 0 to "0", 1 to "<", 2 to ">"; other senders do nothing.
    void ButtonClick(TObject* Sender);
    // The data set's answer, 0 when unusable or below 0 (invariant 2).
    int SetFieldArrayIndex(int index);
    bool IsArray();

    int GetColumn() const { return Column; }
    void SetColumn(int value);
    int GetIndex();
    void SetIndex(int value);
    // Linking only: nothing connects or shows.
    void SetZorvanDataSource(TZorvanDataSource* value);
    TZorvanDataSource* GetZorvanDataSource() const { return ZorvanDataSource; }

    int ButtonCount() const { return FButtons.Count(); }
    // Null outside 0 .. ButtonCount() - 1.
    TBitBtn* Button(int index) const { return FButtons.Get(index); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The data set while the control is usable, else null.
    TZorvanDataSet* UsableDataSet() const;

    int Column = -1;
    TZorvanDataSource* ZorvanDataSource = nullptr;
    quilbase::clsPCollection<TBitBtn> FButtons{0};
};
