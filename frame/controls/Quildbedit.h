// Quildbedit: QuilDbEdit, a memo bound to one field of a data set that
// writes its text into the field as the user types and, when Formatted,
// formats numbers (thousand separators) and dates (date separators) while the
// user types, the caret kept where the user is typing. A numeric field also
// takes a formula after "=", worked out when the control is left.
//
// The binding goes through a hidden TDBEdit the control makes on the first
// link and owns: it carries the data source and field name, and its change
// notification (DataChange) tells the control that the field's value changed.
//
// What the user types reaches the field only when the field holds it as
// typed (the table engine's check, through the letter of the field's kind;
// a time, for which the engine has no letter, as the data set reads it):
// while typing, a text the field cannot hold is not written and the field
// keeps the value it was loaded with; on leaving, such a text is refused
// with one warning (components/Zorvaninput). Escape loads the field's value
// again.
//
// Invariants:
//   1. Until DataSource or DataField is first set both guards are up:
//      typing changes the text only, nothing is formatted or written.
//   2. The change guard keeps a change made while handling a change from
//      being handled again; the loading guard keeps a value being loaded
//      from the field from being written back.
//   3. Separators are FormatSettings' (decimal, thousand, date, time), read
//      at each use.
//   4. Positions (caret, decimal position) are 0-based indexes of Text; the
//      caret is the index before which the next typed character goes.
//   5. The field holds either the value of the text on screen, when the
//      field holds that text as typed, or the value it was last loaded with;
//      it is written only when its value changes. A formula is not a value
//      until it is worked out on leaving, and then its result is checked.
//   6. Only a text the user changed is written: showing a value and leaving
//      writes nothing. An auto-increment field is never written.
//   7. Exactly one warning per refusal, given on leaving, never while
//      typing; the refused text stays on screen for correction.
//   8. A text that the field refuses is told (invariant 7), not raised;
//      what else fails while typing, on leaving or on Escape (the data set's
//      own errors) goes on to the layer, which shows it. OnChange is never raised. A
//      data source that goes is forgotten.
#pragma once

#include "platform/vcl/gui/Dbctrls.h"
#include "platform/vcl/gui/Stdctrls.h"

class QuilDbEdit : public TCustomMemo {
public:
    explicit QuilDbEdit(TComponent* owner);
    ~QuilDbEdit() override;

    bool GetFormatted() const { return formatted_; }
    // Turned on, the control wants neither Enter nor Tab and does not wrap.
    void SetFormatted(bool value);
    TDataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetDataField() const { return dataField_; }
    void SetDataField(const AnsiString& value);
    bool GetMultiLine() const { return multiLine_; }
    void SetMultiLine(bool value) { multiLine_ = value; }
    bool GetSelectAllOnEnter() const { return selectAllOnEnter_; }
    void SetSelectAllOnEnter(bool value) { selectAllOnEnter_ = value; }
    bool GetAcceptTime() const { return acceptTime_; }
    void SetAcceptTime(bool value) { acceptTime_ = value; }

    // Makes the data edit when there is none, binds it, clears both guards.
    void LinkDataSource();
    void DataChange(TObject* sender);
    void FormatNumeric(AnsiString text, AnsiString& display, AnsiString& plain, int& caret);
    AnsiString DeleteFormat(AnsiString text, int& decimalPosition, int& caret);
    void FormatDate(AnsiString text, AnsiString& display, AnsiString& plain, int& caret);
    // Writes text into the bound field when the field holds it as typed;
    // otherwise the field gets back the value it was loaded with and, with
    // warn, the user is told why. Answers whether the text was taken.
    bool SaveField(AnsiString text, bool warn = false);
    // The hidden data edit (null before the first link).
    TDBEdit* DataEdit() const { return dataEdit_; }

protected:
    void Change() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    enum class TKind { Numeric, AutoInc, Date, Other };
    TKind Kind() const;
    TField* BoundField() const;
    // The text of a number as the door reads it (see the .cpp).
    AnsiString NumberText(const AnsiString& plain) const;
    // The field's value becomes value, unless it holds it already.
    void Store(TField* field, const TFieldValue& value);

    bool formatted_ = false;
    TDataSource* dataSource_ = nullptr;
    AnsiString dataField_;
    TDBEdit* dataEdit_ = nullptr;
    bool multiLine_ = false;
    bool selectAllOnEnter_ = true;
    bool acceptTime_ = false;
    bool changeGuard_ = true;
    bool loadingGuard_ = true;
    // The field's value when the text was last loaded.
    TFieldValue loaded_;
    // The user changed the text since it was last loaded.
    bool edited_ = false;
};
