// Dbclient: TClientDataSet, the data set that keeps its records in memory.
//
// Invariants:
//   1. CreateDataSet makes an empty table from FieldDefs and opens it; a data
//      set with no table raises EDatabaseError when opened.
//   2. CloneCursor makes this data set a second cursor over the source's
//      table: records posted or deleted through one are seen by the others
//      (each keeps its own cursor, master link and order).
//   3. An ftAutoInc field left null gets the table's next number when the
//      record is posted (1, 2, ... never reused).
//   4. With MasterSource and MasterFields the data set shows only the records
//      whose detail fields (IndexFieldNames, else the same names) equal the
//      master's current record; a change of that key puts the cursor back on
//      the first record. A new record takes the master's values.
//   5. With IndexFieldNames the records are in order of those fields (";"
//      between names), records that compare equal in the order they came.
#pragma once

#include "platform/vcl/core/Db.h"

#include <memory>

class TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(TComponent* owner);
    ~TClientDataSet() override;

    void CreateDataSet();
    void CloneCursor(TClientDataSet* source, bool reset = false, bool keepSettings = false);
    // Deletes every record of the table.
    void EmptyDataSet();

    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* value);
    const AnsiString& MasterFields() const { return masterFields_; }
    void SetMasterFields(const AnsiString& value);
    const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const AnsiString& value);

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int RowCount() override;
    std::int64_t RowId(int row) override;
    const std::vector<TFieldValue>& RowValues(int row) override;
    std::int64_t StoreRow(std::int64_t id, std::vector<TFieldValue>& values) override;
    void DeleteRow(std::int64_t id) override;
    void InitRecord(std::vector<TFieldValue>& values) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    struct TTable;
    struct TRow;
    class TMasterLink;
    // Rebuilds the rows in view when the table or the master key changed.
    void EnsureView();
    // The master's key values, or none when the data set is not linked.
    bool MasterKey(std::vector<TFieldValue>& key) const;
    void MasterChanged();
    std::vector<AnsiString> DetailFieldNames() const;

    std::shared_ptr<TTable> table_;
    std::unique_ptr<TMasterLink> masterLink_;
    TDataSource* masterSource_ = nullptr;
    AnsiString masterFields_;
    AnsiString indexFieldNames_;
    std::vector<TRow*> view_;
    std::uint64_t viewVersion_ = 0;
    std::vector<TFieldValue> viewKey_;
    bool viewValid_ = false;
    bool rebuilding_ = false;
};
