// Dbctrls: controls bound to one field of a data set: TFieldDataLink, the
// link they share, TDBEdit and TDBLookupComboBox.
//
// Invariants:
//   1. A field data link names its field by FieldName and finds it again
//      whenever the data set opens or its layout changes; Field() is null
//      while the data set is closed or has no such field.
//   2. OnDataChange runs when the link's field (or the whole record) changed
//      and when the cursor moved: the control then shows the field afresh.
//   3. TDBEdit shows the field's Text; what the user types is written to the
//      field (the data set put into editing first). A text shown equal to
//      the one already there is no change (so no OnChange).
//   4. TDBLookupComboBox lists ListField of the ListSource's records and
//      shows the item whose KeyField equals the data field's key; a pick
//      writes that key into the key field behind the data field (the field
//      itself, or the KeyFields of a lookup field). CloseUp(false) closes the
//      list without a pick.
//   5. When a data source goes, the links forget it (no pointer is kept).
#pragma once

#include "platform/vcl/core/Db.h"
#include "platform/vcl/gui/Stdctrls.h"

class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;
    ~TFieldDataLink() override;

    const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& value);
    TField* Field() const { return field_; }

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnActiveChange;

protected:
    void ActiveChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;

private:
    void UpdateField();
    AnsiString fieldName_;
    TField* field_ = nullptr;
};

class TDBEdit : public TCustomEdit {
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* value) { link_->SetDataSource(value); }
    const AnsiString& DataField() const { return link_->FieldName(); }
    void SetDataField(const AnsiString& value) { link_->SetFieldName(value); }
    TField* Field() const { return link_->Field(); }
    TFieldDataLink* DataLink() const { return link_.get(); }

protected:
    void Change() override;

private:
    void DataChange();
    std::unique_ptr<TFieldDataLink> link_;
    bool loading_ = false;
};

class TDBLookupComboBox : public TCustomComboBox {
public:
    explicit TDBLookupComboBox(TComponent* owner);
    ~TDBLookupComboBox() override;

    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* value) { link_->SetDataSource(value); }
    const AnsiString& DataField() const { return link_->FieldName(); }
    void SetDataField(const AnsiString& value) { link_->SetFieldName(value); }
    TField* Field() const { return link_->Field(); }
    // The field that holds the looked-up key (invariant 4), or null.
    TField* MasterField() const;
    TDataSource* ListSource() const { return listLink_->DataSource(); }
    void SetListSource(TDataSource* value) { listLink_->SetDataSource(value); }
    const AnsiString& ListField() const { return listField_; }
    void SetListField(const AnsiString& value);
    const AnsiString& KeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& value);
    // The key shown (null when none).
    TFieldValue KeyValue() const;

    bool ListVisible() const { return listVisible_; }
    void DropDown() override;
    void CloseUp(bool accept);

protected:
    void Select() override;

private:
    void FillList();
    void DataChange();
    std::unique_ptr<TFieldDataLink> link_;
    std::unique_ptr<TFieldDataLink> listLink_;
    AnsiString listField_;
    AnsiString keyField_;
    std::vector<TFieldValue> keys_;
    bool listVisible_ = false;
};
