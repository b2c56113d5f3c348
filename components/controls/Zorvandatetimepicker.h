// Zorvandatetimepicker: TZorvanDateTimePicker, the date picker bound to one
// text field of a data set's current row that holds a date as "dd/mm/yyyy".
//
// The field's text is read with the layer's format settings (never a
// locale); an empty field, a text that is no date, no current row and a
// disconnected data set all show the empty picker (no day), never today.
//
// Invariants:
//   1. An exit writes only a Date the user picked that differs from the one
//      the last ShowData left; tabbing through an empty picker stores
//      nothing. Only such a write makes a row when none is
//      current, and the chosen date is set again on the new row.
//   2. What is written is the day alone, "dd/mm/yyyy" (empty for a zero
//      date); once written it is the shown date of invariant 1.
//   3. The binding rules of Zorvanbinding.h hold.
//   4. A typed text that is no date is refused as every bound field refuses
//      a value: one warning naming the field and the text (Zorvaninput);
//      nothing is written and the picker keeps the date it showed.
//   5. A picker the person emptied over a date writes the empty text on
//      exit, as a changed date is written; when its data set requires the
//      field (TZorvanDataSet::SetFieldRequired), it is refused instead with
//      one warning naming the field, and the picker shows the date again.
//      Never the old date back without a word.
#pragma once

#include "components/controls/Zorvanbinding.h"
#include "platform/vcl/gui/Comctrls.h"

class TZorvanDateTimePicker : public TZorvanBound<TDateTimePicker, TZorvanDateTimePicker> {
public:
    // Empty until a row shows.
    explicit TZorvanDateTimePicker(TComponent* owner) : TZorvanBound(owner) { SetEmpty(); }

    void ShowData();
    // The empty state.
    void Clear();
    // Writes the shown value back, then the ordinary exit handling.
    void DoExit() override;
    // A date typed and not read or refused, or one the field does not hold.
    bool HoldsUnwrittenEntry() const override;

protected:
    void TypedDateRefused(const AnsiString& typed) override;

private:
    // The words the messages name the field with: its data set's label.
    AnsiString FieldLabel() const;
    // What the data set says of the field left empty; empty when it may be.
    AnsiString EmptyRefusal() const;
    // Writes text into the field of the current row; true when taken.
    bool Write(const AnsiString& text, const std::function<void()>& putBack);

    // The Date the last ShowData or write left (invariant 1), and whether
    // the picker was empty then.
    TDateTime FShownDate = 0;
    bool FShownEmpty = true;
};
