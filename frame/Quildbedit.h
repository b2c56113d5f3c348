// Quildbedit: QuilDbEdit, a memo bound to one field of a data set that
// writes every change of its text into the field and, when Formatted, formats
// numbers (thousand separators) and dates (date separators) while the user
// types, the caret kept where the user is typing. A numeric field also takes
// a formula after "=", worked out when the control is left.
//
// The binding goes through a hidden TDBEdit the control makes on the first
// link and owns: it carries the data source and field name, and its change
// notification (DataChange) tells the control that the field's value changed.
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
//   5. A value the field cannot take, or a formula that cannot be worked
//      out, never raises out of the control: the typed text stays, the
//      field keeps what the failed write left (an empty text for a formula).
//   6. OnChange is never raised. A data source that goes is forgotten.
#pragma once

#include "platform/vcl/Dbctrls.h"
#include "platform/vcl/Stdctrls.h"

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
    void SaveField(AnsiString text);
    // The hidden data edit (null before the first link).
    TDBEdit* DataEdit() const { return dataEdit_; }

protected:
    void Change() override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    enum class TKind { Numeric, AutoInc, Date, Other };
    TKind Kind() const;
    TField* BoundField() const;

    bool formatted_ = false;
    TDataSource* dataSource_ = nullptr;
    AnsiString dataField_;
    TDBEdit* dataEdit_ = nullptr;
    bool multiLine_ = false;
    bool selectAllOnEnter_ = true;
    bool acceptTime_ = false;
    bool changeGuard_ = true;
    bool loadingGuard_ = true;
};
