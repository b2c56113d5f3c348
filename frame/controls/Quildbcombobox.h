// Quildbcombobox: TQuilDbComboBox, a combo box whose list is filled from the
// records of a data set (one item per record, its text the ListField, its
// object the integer KeyField), and the two field readers the frame's
// data-aware controls share.
//
// Invariants:
//   1. The list changes only through RefreshList (the owner calls it) and
//      the user's choices; setting a property moves and refills nothing.
//   2. Each item's object is its record's key as an integer (0 for a null
//      key); the key is the only link between an item and its record.
//   3. A choice (Click) moves the data set to the chosen key's record (to
//      its end and ItemIndex -1 when no record has it) and then refills the
//      linked combo box, so a chain A -> B -> C refills to its end. Click
//      never raises OnClick.
//   4. A LinkedTo that would close a chain (lead back to this combo box) is
//      refused, the old link kept: a chain is never a cycle.
//   5. Control updates of the data set are enabled again after every walk,
//      also when the data set raised; RefreshList and Click then let the
//      error go on to their caller. A reload that fails leaves the list as
//      it was and raises EDatabaseError saying why.
//   6. Typed text that is exactly an item's text selects that item, the
//      caret kept; one flag for the whole process stops re-entrant matching;
//      what fails there goes on to the layer.
//   7. A data source or linked combo box that goes is forgotten.
#pragma once

#include "platform/vcl/core/Db.h"
#include "platform/vcl/gui/Stdctrls.h"

class TQuilDbComboBox : public TComboBox {
public:
    explicit TQuilDbComboBox(TComponent* owner);
    ~TQuilDbComboBox() override;

    TDataSource* GetDataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* value);
    const AnsiString& GetListField() const { return listField_; }
    void SetListField(const AnsiString& value);
    const AnsiString& GetKeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& value);
    TQuilDbComboBox* GetLinkedTo() const { return linkedTo_; }
    // Refused silently when value's chain leads back here (invariant 4).
    void SetLinkedTo(TQuilDbComboBox* value);

    void RefreshList();
    // The key of the item at index (0 outside the list).
    int KeyOf(int index) const;

protected:
    void Click() override;
    void Change() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* DataSet() const;
    TDataSource* dataSource_ = nullptr;
    AnsiString listField_;
    AnsiString keyField_;
    TQuilDbComboBox* linkedTo_ = nullptr;
    bool busy_ = false;
    static bool matching_;
};
