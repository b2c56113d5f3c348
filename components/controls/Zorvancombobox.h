// Zorvancombobox: TZorvanComboBox, the lookup combo: it edits a key field of
// the bound data set by a pick among the rows of a second data set, the
// view. The view gives each row's key (ViewKeyFieldName) and the text shown
// for it (ViewFieldName).
//
// It shows the text of the view row whose key equals the bound field's,
// fills its list from the view when it drops down (as many rows showing as
// the screen holds), and writes the picked row's key into the bound field
// at once; Backspace writes an empty key; Escape takes a typed name back.
// A typed name is taken when the combo is left: a text that is exactly the
// text of one of the view's rows (letter case and blanks at the ends aside)
// writes that row's key, as its pick would; an emptied text writes the empty
// key; any other text is refused with one warning naming the field by its
// label and the entries it could be, and stays, selected and with the
// focus, for correction (HoldsUnwrittenEntry). A pick with no current row
// makes the row first, as the bound edits do on exit, so a choice made on
// an empty page is kept; a pick the data set does not take is told as
// theirs are (Zorvanbinding invariant 3) and the combo shows the key the
// field still holds.
//
// Invariants:
//   1. Keys compare without regard to letter case (ASCII), whole texts:
//      two empty keys are equal.
//   2. The view source hears only kind 2 from its hub (mask 2); its kind 8
//      and free notification still make the combo forget it.
//   3. ShowData does not re-enter itself (the view may be the bound data
//      set, and moving it notifies); it leaves the view's cursor on the
//      matching row, or at its end, and never touches Items.
//   4. Item i of the list stands for row i of the view as the last drop-down
//      read it; the key list holds their keys in the same order.
//   5. The binding rules of Zorvanbinding.h hold for both sources.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Stdctrls.h"

#include <optional>

class TZorvanComboBox : public TCustomComboBox {
public:
    explicit TZorvanComboBox(TComponent* owner);
    ~TZorvanComboBox() override;

    void SetZorvanDataSource(TZorvanDataSource* value);
    TZorvanDataSource* GetZorvanDataSource() const { return FBinding.Source.Get(); }
    void SetViewDataSource(TZorvanDataSource* value);
    TZorvanDataSource* GetViewDataSource() const { return FView.Get(); }
    // The bound field's text; empty without a connected bound data set.
    AnsiString GetCurrentKey();
    // Writes the key while the bound data set is connected; makes no row
    // and tells nothing: true when the data set took it.
    bool SetCurrentKey(const AnsiString& key);
    // The keys of the listed rows (invariant 4).
    const quilbase::clsCStrings& GetKeys() const { return FKeys; }
    // The control's hub; null while it is destroyed.
    clsComponentNotify* GetNotify() const { return FBinding.Hub(); }

    void Dispatch(void* message) override;
    bool NotifyMe(const clsNotifyMessage* message);
    void ShowData();
    // A typed name not taken yet, or refused.
    bool HoldsUnwrittenEntry() const override { return FTyped && FBinding.DataSet(); }

    // The key field of the bound data set.
    AnsiString FieldName;
    AnsiString ViewFieldName;
    AnsiString ViewKeyFieldName;

protected:
    // OnEnter, then the list is filled again from the reloaded view.
    void DropDown() override;
    // Writes the picked row's key.
    void Select() override;
    // A person typed into the edit part.
    void Change() override;
    // Takes a typed name (see the header).
    void DoExit() override;
    // Backspace empties the choice and the key, and is swallowed.
    void KeyPress(char& key) override;
    // Escape over a typed name takes it back: the entry the field holds shows.
    void KeyDown(WORD& key, TShiftState shift) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Clear();
    // A person's choice: written (a row made first when makeRow allows and
    // none is current), a refusal told, then the field's key shown.
    void WriteKey(const AnsiString& key, bool makeRow);

    clsBinding FBinding{this};
    clsBoundLink FView{"FViewDataSource", nmConnected};
    // The typed name's key among the view's rows, as the field's one
    // judgement (JudgeFieldText) reads it; the refusal's warning when it
    // names none.
    std::optional<AnsiString> TypedKey(const AnsiString& typed);
    quilbase::clsCStrings FKeys;
    bool FRefreshing = false;
    // The edit part holds what a person typed since the field was shown.
    bool FTyped = false;
};
