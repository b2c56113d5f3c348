// Db: the VCL's data set family: TDataSet with its fields (TField) and field
// definitions, TDataSource, and TDataLink through which controls follow a
// data set. The storage is a subclass's (Dbclient keeps it in memory).
//
// Invariants:
//   1. A data set is dsInactive while closed; open it is dsBrowse, dsEdit
//      after Edit and dsInsert after Append or Insert, until Post or Cancel.
//      Moving the cursor posts a pending edit first.
//   2. Bof is true after Open and First and after Prior on the first record;
//      Eof after Last, after Next on the last record, and on an empty set.
//   3. A field is written only in dsEdit or dsInsert; else EDatabaseError.
//      FieldByName raises EDatabaseError for a name that names no field
//      (FindField answers null).
//   4. Every change reaches the links of every data source over the data set
//      as a data event, unless control updates are disabled: then nothing is
//      sent, and the last EnableControls sends one data-set change.
//   5. A lookup field reads, for the record's KeyFields value, the
//      LookupResultField of the LookupDataSet record whose LookupKeyFields
//      equals it, without moving that data set's cursor.
//   6. Each link keeps its own window of BufferCount records that holds the
//      current one; a move that shifts the window tells the link by how many
//      records it moved (DataSetScrolled). SetActiveRecord makes the fields
//      read another record of the window until it is set back.
//   7. A data source or data set that goes clears every pointer to it: data
//      sources forget their data set, links their data source, fields their
//      lookup data set.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Dates.h"
#include "platform/vcl/core/Sysutils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TDataLink;
class TDataSet;
class TDataSource;

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};

// What a field of a type holds: the one answer the data set stores a value
// by and the controls take and show it by (an edit's input rule, a grid's
// alignment), so that they cannot disagree.
//
//   kind     types                                       stored as
//   Whole    ftSmallint ftInteger ftWord ftLargeint      integer
//   Decimal  ftFloat ftCurrency ftBCD ftFMTBcd           double
//   Counter  ftAutoInc: numbered by the data set         integer
//   Boolean  ftBoolean                                   integer 0 or 1
//   Date     ftDate ftDateTime ftTimeStamp               double (days)
//   Time     ftTime                                      double (days)
//   Text     every other type                            text
enum class TFieldTypeKind { Whole, Decimal, Counter, Boolean, Date, Time, Text };
TFieldTypeKind FieldTypeKind(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode
};
enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

// A field's value: null, an integer, a number (dates included) or a text.
using TFieldValue = std::variant<std::monostate, std::int64_t, double, AnsiString>;

class TFieldDef {
public:
    AnsiString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
};

class TFieldDefs : public TObject {
public:
    int Count() const { return static_cast<int>(defs_.size()); }
    // EListError outside 0 .. Count() - 1.
    TFieldDef* Items(int index) const;
    TFieldDef* Add(const AnsiString& name, TFieldType type, int size = 0, bool required = false);
    // Index of the definition of that name (ASCII case ignored), or -1.
    int IndexOf(const AnsiString& name) const;
    void Clear() { defs_.clear(); }

private:
    std::vector<std::unique_ptr<TFieldDef>> defs_;
};

class TField : public TObject {
public:
    TField(TDataSet* dataSet, const AnsiString& name, TFieldType type, TFieldKind kind);

    TDataSet* DataSet() const { return dataSet_; }
    const AnsiString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return kind_; }
    // Position among the data set's fields.
    int Index() const { return index_; }
    AnsiString DisplayLabel() const { return displayLabel_.IsEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const AnsiString& value) { displayLabel_ = value; }
    // Characters the grid gives the column (the size of a text field, else 10).
    int DisplayWidth() const;
    bool IsNumeric() const;

    // Lookup fields (invariant 5): the data set's own key field, and where
    // the looked-up value comes from.
    const AnsiString& KeyFields() const { return keyFields_; }
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    const AnsiString& LookupKeyFields() const { return lookupKeyFields_; }
    const AnsiString& LookupResultField() const { return lookupResultField_; }

    TFieldValue Value() const;
    void SetValue(const TFieldValue& value);
    bool IsNull() const;
    void Clear() { SetValue(TFieldValue()); }
    // Text of the value: numbers with the decimal separator, dates as
    // DateToStr (date and time as DateTimeToStr); empty for null.
    AnsiString AsString() const;
    // An empty text sets null; a text the type cannot take raises
    // EConvertError.
    void SetAsString(const AnsiString& value);
    // 0 for null; EConvertError for a text that is no integer.
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    TDateTime AsDateTime() const { return AsFloat(); }
    void SetAsDateTime(TDateTime value) { SetAsFloat(value); }
    // The text an editor shows and takes.
    AnsiString Text() const { return AsString(); }
    void SetText(const AnsiString& value) { SetAsString(value); }
    // The text a grid shows.
    AnsiString DisplayText() const { return AsString(); }

private:
    friend class TDataSet;
    TDataSet* dataSet_;
    AnsiString name_;
    TFieldType type_;
    TFieldKind kind_;
    int index_ = 0;
    int store_ = -1; // place of a data field's value in a record
    int size_ = 0;
    AnsiString displayLabel_;
    AnsiString keyFields_;
    TDataSet* lookupDataSet_ = nullptr;
    AnsiString lookupKeyFields_;
    AnsiString lookupResultField_;
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    void First();
    void Last();
    void Next();
    void Prior();
    // Moves up to distance records; answers how many it moved.
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty();
    int RecordCount();
    // 1-based place of the current record, 0 when there is none.
    int RecNo();

    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert.
    void CheckBrowseMode();
    // Moves to the first record whose field (one name) equals value; false
    // and no move when there is none.
    bool Locate(const AnsiString& keyFields, const TFieldValue& value, TLocateOptions options);
    // The resultField of the first record whose keyField equals value, the
    // cursor unmoved; null when none.
    TFieldValue Lookup(const AnsiString& keyField, const TFieldValue& value,
                       const AnsiString& resultField);

    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Null outside 0 .. FieldCount() - 1.
    TField* Fields(int index) const;
    TField* FindField(const AnsiString& name) const;
    TField* FieldByName(const AnsiString& name) const;
    // Adds a lookup field (kept across Close and Open).
    TField* AddLookupField(const AnsiString& name, TFieldType type, const AnsiString& keyFields,
                           TDataSet* lookupDataSet, const AnsiString& lookupKeyFields,
                           const AnsiString& lookupResultField);

    TNotifyEvent AfterOpen;
    TNotifyEvent AfterPost;
    TNotifyEvent AfterScroll;

    // Layer use: data sources join and leave; a link shows another record
    // of its window (-1: the current one again).
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);
    void SetDisplayRow(int row) { displayRow_ = row; }
    int CurrentRow() const { return cur_; }
    // Sends event to every link (invariant 4).
    void DataEvent(TDataEvent event, std::intptr_t info = 0);

protected:
    // Storage of the subclass. Rows are the records in view, in order.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    virtual int RowCount() = 0;
    virtual std::int64_t RowId(int row) = 0;
    virtual const std::vector<TFieldValue>& RowValues(int row) = 0;
    // Stores values as the record id (0: a new one); answers its id.
    virtual std::int64_t StoreRow(std::int64_t id, std::vector<TFieldValue>& values) = 0;
    virtual void DeleteRow(std::int64_t id) = 0;
    // A new record's first values.
    virtual void InitRecord(std::vector<TFieldValue>& values);
    // The rows in view may have changed: the cursor finds its record again.
    void Resync();
    // The view changed under the cursor: back to the first record.
    void ViewChanged();
    // Makes the data fields from FieldDefs (lookup fields stay).
    void CreateFields();

    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TField;
    TFieldValue ReadValue(const TField* field);
    void WriteValue(TField* field, const TFieldValue& value);
    void SetState(TDataSetState state);
    void Scrolled();
    int IndexOfRow(std::int64_t id);

    std::unique_ptr<TFieldDefs> fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TDataSource*> sources_;
    TDataSetState state_ = dsInactive;
    int cur_ = -1;                    // row of the current record, -1 when none
    std::int64_t curId_ = 0;          // its id, so it is found again after changes
    int displayRow_ = -1;             // row the fields read instead (invariant 6)
    std::vector<TFieldValue> buffer_; // the record being edited or inserted
    bool bof_ = true;
    bool eof_ = true;
    int disableCount_ = 0;
};

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* value);
    TDataSetState State() const { return dataSet_ ? dataSet_->State() : dsInactive; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool value) { autoEdit_ = value; }
    // Puts a browsing data set into editing.
    void Edit();

    std::function<void(TObject* sender, TField* field)> OnDataChange;
    TNotifyEvent OnStateChange;

    // Layer use.
    void AddLink(TDataLink* link);
    void RemoveLink(TDataLink* link);
    void DataEvent(TDataEvent event, std::intptr_t info);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

class TDataLink : public TPersistent {
public:
    TDataLink() = default;
    ~TDataLink() override;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
    bool Active() const;
    bool Editing() const;
    // Puts the data set into editing when the source allows it; answers
    // Editing().
    bool Edit();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

    // The window (invariant 6).
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int value);
    // Records in the window.
    int RecordCount() const;
    // Place of the current record in the window (0 when none).
    int ActiveRecord() const;
    void SetActiveRecord(int value);
    // Row of the data set shown first.
    int FirstRecord() const { return first_; }

    // Layer use: a data event for this link.
    void DataEvent(TDataEvent event, std::intptr_t info);

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) {
        (void)distance;
        DataSetChanged();
    }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }

private:
    friend class TDataSource;
    // Moves the window to hold the current record; answers the shift.
    int Follow();
    TDataSource* source_ = nullptr;
    int bufferCount_ = 1;
    int first_ = 0;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
};
