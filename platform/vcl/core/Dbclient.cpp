/*
 * Keeps a data set's records in memory, in a table that several data sets can share through
 * CloneCursor. Each data set reads the table through its own view, a list of row pointers filtered
 * by the master's key and sorted by the index fields. The row calls go through EnsureView first,
 * which rebuilds the view when the table's version, the master key or the valid flag says it is
 * stale. Storing, deleting or emptying raises the version, so every sharer notices the change at
 * its next row access.
 */
#include "platform/vcl/core/Dbclient.h"

#include "QuilBase/Scopes.h"

#include <algorithm>

struct TClientDataSet::TRow {
    std::int64_t id = 0;
    std::vector<TFieldValue> values;
};

struct TClientDataSet::TTable {
    std::vector<TFieldDef> defs;
    // Rows are held by pointer so that the addresses kept in the views survive growth of this
    // vector.
    std::vector<std::unique_ptr<TRow>> rows;
    // Starts at 1 because StoreRow takes id 0 to mean a new record.
    std::int64_t nextId = 1;
    std::int64_t nextAutoInc = 1;
    std::uint64_t version = 1;

    int IndexOf(const AnsiString& name) const {
        for (int i = 0; i < static_cast<int>(defs.size()); ++i)
            if (defs[i].Name.UpperCase() == name.UpperCase()) return i;
        return -1;
    }
};

// Every event leads to MasterChanged, which decides by the key values whether the detail records
// are affected.
class TClientDataSet::TMasterLink : public TDataLink {
public:
    explicit TMasterLink(TClientDataSet* owner) : owner_(owner) {}

protected:
    void ActiveChanged() override { owner_->MasterChanged(); }
    void DataSetChanged() override { owner_->MasterChanged(); }
    void DataSetScrolled(int) override { owner_->MasterChanged(); }
    void RecordChanged(TField*) override { owner_->MasterChanged(); }

private:
    TClientDataSet* owner_;
};

namespace {

// Blank parts are dropped and the rest trimmed: "A; ;B" gives A and B, and an empty text gives no
// names.
std::vector<AnsiString> SplitNames(const AnsiString& names) {
    std::vector<AnsiString> out;
    AnsiString part;
    for (int i = 1; i <= names.Length(); ++i) {
        if (names[i] == ';') {
            if (!part.Trim().IsEmpty()) out.push_back(part.Trim());
            part = AnsiString();
        } else {
            part += names[i];
        }
    }
    if (!part.Trim().IsEmpty()) out.push_back(part.Trim());
    return out;
}

bool IsNull(const TFieldValue& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Null first, then numbers by value, then texts.
int Compare(const TFieldValue& a, const TFieldValue& b) {
    // With only a null the result is 0 - 1 = -1, so a sorts first; two nulls compare equal.
    if (IsNull(a) || IsNull(b)) return IsNull(b) - IsNull(a);
    auto number = [](const TFieldValue& v, double& out) {
        if (auto* i = std::get_if<std::int64_t>(&v)) return out = static_cast<double>(*i), true;
        if (auto* d = std::get_if<double>(&v)) return out = *d, true;
        return false;
    };
    // Integers and doubles meet as doubles, so an integer 2 equals 2.0; a number sorts before a
    // text.
    double x = 0, y = 0;
    bool nx = number(a, x), ny = number(b, y);
    if (nx && ny) return x < y ? -1 : x > y ? 1 : 0;
    if (nx != ny) return nx ? -1 : 1;
    const AnsiString& s = std::get<AnsiString>(a);
    const AnsiString& t = std::get<AnsiString>(b);
    return s < t ? -1 : t < s ? 1 : 0;
}

} // namespace

TClientDataSet::TClientDataSet(TComponent* owner)
    : TDataSet(owner), masterLink_(std::make_unique<TMasterLink>(this)) {}

TClientDataSet::~TClientDataSet() {
    Destroying();
    // The link holds a bare pointer to this object, so it goes while the object's members still
    // exist.
    masterLink_.reset();
}

void TClientDataSet::CreateDataSet() {
    Close();
    auto table = std::make_shared<TTable>();
    for (int i = 0; i < FieldDefs()->Count(); ++i)
        table->defs.push_back(*FieldDefs()->Items(i));
    // A fresh table replaces the pointer only, so data sets cloned from the former table keep its
    // records.
    table_ = std::move(table);
    viewValid_ = false;
    Open();
}

void TClientDataSet::CloneCursor(TClientDataSet* source, bool reset, bool keepSettings) {
    (void)reset;
    (void)keepSettings;
    if (!source || !source->table_) throw EDatabaseError("Missing data provider or data packet");
    Close();
    // The definitions are copied from the shared table because a value's place in a row is the
    // position of its definition there.
    FieldDefs()->Clear();
    for (const TFieldDef& def : source->table_->defs)
        FieldDefs()->Add(def.Name, def.DataType, def.Size, def.Required);
    table_ = source->table_;
    viewValid_ = false;
    Open();
}

void TClientDataSet::EmptyDataSet() {
    CheckBrowseMode();
    table_->rows.clear();
    // Views still point at the destroyed rows; the new version makes them rebuild before the next
    // read. The id and auto-increment counters run on.
    ++table_->version;
    ViewChanged();
}

void TClientDataSet::SetMasterSource(TDataSource* value) {
    if (value == masterSource_) return;
    WatchComponent(masterSource_, value);
    masterLink_->SetDataSource(value);
    MasterChanged();
}

void TClientDataSet::SetMasterFields(const AnsiString& value) {
    if (value == masterFields_) return;
    masterFields_ = value;
    MasterChanged();
}

void TClientDataSet::SetIndexFieldNames(const AnsiString& value) {
    if (value == indexFieldNames_) return;
    indexFieldNames_ = value;
    // EnsureView does not compare index names, so a new order has to invalidate the view here.
    viewValid_ = false;
    ViewChanged();
}

void TClientDataSet::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    if (operation == opRemove && component == masterSource_) {
        masterSource_ = nullptr;
        // Without a master source MasterKey answers false, so the next rebuild shows the whole
        // table.
        viewValid_ = false;
    }
}

void TClientDataSet::InternalOpen() {
    if (!table_) throw EDatabaseError("Missing data provider or data packet");
    CreateFields();
    viewValid_ = false;
}

void TClientDataSet::InternalClose() {
    // Only the view goes; the table stays, so the records are there again on reopening.
    view_.clear();
    viewValid_ = false;
}

// Detail names pair with master names by position. With master fields "Id" and index fields
// "OrderId;Line", Id is matched to OrderId and Line only sorts.
std::vector<AnsiString> TClientDataSet::DetailFieldNames() const {
    std::vector<AnsiString> detail = SplitNames(indexFieldNames_);
    if (detail.empty()) detail = SplitNames(masterFields_);
    return detail;
}

// False means no link and therefore no filter. True with null values, as when the master is
// closed, means a link that matches no record.
bool TClientDataSet::MasterKey(std::vector<TFieldValue>& key) const {
    key.clear();
    std::vector<AnsiString> names = SplitNames(masterFields_);
    if (!masterSource_ || names.empty()) return false;
    TDataSet* master = masterSource_->DataSet();
    for (const AnsiString& name : names) {
        TField* field = master && master->Active() ? master->FindField(name) : nullptr;
        key.push_back(field ? field->Value() : TFieldValue());
    }
    return true;
}

void TClientDataSet::EnsureView() {
    if (!table_ || rebuilding_) return;
    std::vector<TFieldValue> key;
    bool linked = MasterKey(key);
    // An unlinked key is empty and a linked one has at least one value, so comparing keys also
    // catches a link that came or went.
    if (viewValid_ && viewVersion_ == table_->version && key == viewKey_) return;
    view_.clear();
    std::vector<int> detail;
    if (linked)
        for (const AnsiString& name : DetailFieldNames())
            detail.push_back(table_->IndexOf(name));
    for (auto& row : table_->rows) {
        bool in = true;
        for (size_t i = 0; linked && i < key.size() && in; ++i) {
            // A master field without a detail partner, an unknown detail name or a null key value
            // keeps every row out.
            int at = i < detail.size() ? detail[i] : -1;
            in = at >= 0 && !IsNull(key[i]) && Compare(row->values[at], key[i]) == 0;
        }
        if (in) view_.push_back(row.get());
    }
    std::vector<int> order;
    for (const AnsiString& name : SplitNames(indexFieldNames_))
        if (int at = table_->IndexOf(name); at >= 0) order.push_back(at);
    if (!order.empty())
        std::stable_sort(view_.begin(), view_.end(), [&](const TRow* a, const TRow* b) {
            for (int at : order)
                if (int c = Compare(a->values[at], b->values[at])) return c < 0;
            return false;
        });
    viewVersion_ = table_->version;
    viewKey_ = key;
    viewValid_ = true;
    // The view is marked valid before the cursor is placed, and the flag makes row calls from
    // Resync use this view instead of starting another rebuild.
    const quilbase::clsFlagScope rebuilding(rebuilding_);
    Resync();
}

void TClientDataSet::MasterChanged() {
    if (!Active()) return;
    std::vector<TFieldValue> key;
    MasterKey(key);
    // Master events that leave the key alone, such as an edit to another field, must not send the
    // detail cursor back to the first record.
    if (viewValid_ && key == viewKey_) return;
    viewValid_ = false;
    ViewChanged();
}

int TClientDataSet::RowCount() {
    EnsureView();
    return static_cast<int>(view_.size());
}

std::int64_t TClientDataSet::RowId(int row) {
    EnsureView();
    return view_.at(row)->id;
}

const std::vector<TFieldValue>& TClientDataSet::RowValues(int row) {
    EnsureView();
    return view_.at(row)->values;
}

// Fills in auto-increment values in the caller's vector too, so the caller sees the number given.
std::int64_t TClientDataSet::StoreRow(std::int64_t id, std::vector<TFieldValue>& values) {
    TTable& table = *table_;
    values.resize(table.defs.size());
    for (size_t i = 0; i < table.defs.size(); ++i) {
        if (table.defs[i].DataType != ftAutoInc) continue;
        if (IsNull(values[i]))
            values[i] = table.nextAutoInc++;
        else if (auto* n = std::get_if<std::int64_t>(&values[i]))
            table.nextAutoInc = std::max(table.nextAutoInc, *n + 1);
    }
    ++table.version;
    if (id == 0) {
        auto row = std::make_unique<TRow>();
        row->id = table.nextId++;
        row->values = values;
        table.rows.push_back(std::move(row));
        return table.rows.back()->id;
    }
    for (auto& row : table.rows)
        if (row->id == id) {
            row->values = values;
            return id;
        }
    throw EDatabaseError("Record not found or changed by another user");
}

void TClientDataSet::DeleteRow(std::int64_t id) {
    auto& rows = table_->rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [id](auto& r) { return r->id == id; }),
               rows.end());
    // Raised even when no row had the id; the views hold bare pointers to rows and rely on this to
    // drop the erased one.
    ++table_->version;
}

// Copies the master's key into a new detail record so that it matches the filter once posted. The
// vector must already have a place for each definition.
void TClientDataSet::InitRecord(std::vector<TFieldValue>& values) {
    std::vector<TFieldValue> key;
    if (!MasterKey(key)) return;
    std::vector<AnsiString> detail = DetailFieldNames();
    for (size_t i = 0; i < key.size() && i < detail.size(); ++i)
        if (int at = table_->IndexOf(detail[i]); at >= 0) values[at] = key[i];
}
