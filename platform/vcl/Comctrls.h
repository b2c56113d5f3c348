// Comctrls: TDateTimePicker, the date field with a drop-down calendar, over a
// QDateEdit.
//
// Invariants:
//   1. Date is the whole TDateTime the picker holds (the current date and
//      time when it is made); the field shows and edits its day, and a day
//      the user picks keeps the time of day Date had.
//   2. The field shows the day as ShortDateFormat and DateSeparator write
//      it, and Text is that text (FormatDateTime); setting Text reads it with
//      TryStrToDateTime, and a text that is no date leaves Date as it was.
//      No locale is read; the calendar's names are Italian.
//   3. The field reaches from 01/01/0100 to 31/12/9999; it shows a Date
//      outside at the nearer end, and Date keeps the value given.
#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dates.h"

class QDateEdit;

class TDateTimePicker : public TWinControl {
public:
    explicit TDateTimePicker(TComponent* owner);
    ~TDateTimePicker() override;

    TDateTime Date() const { return value_; }
    void SetDate(TDateTime value);
    AnsiString Text() const;
    void SetText(const AnsiString& text);

protected:
    void WndProc(TMessage& message) override;
    QDateEdit* Field() const;

private:
    // The user picked another day in the field.
    void DayPicked();
    TDateTime value_ = 0;
};
