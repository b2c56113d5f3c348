/*
 * Implements the path from stored rows to the controls that show them: fields, the data set's
 * cursor and edit states, data sources and data links. A TField holds no value; it converts and
 * asks its data set, which answers from buffer_ during an edit and from the rows otherwise. The
 * cursor is a position, cur_, paired with the row's id, curId_, and Resync brings the two together
 * after rows have moved. Edit or Append fills the buffer, and Post stores it or Cancel drops it.
 * Changes travel as events from the data set through each TDataSource to its TDataLinks, which
 * keep a window of rows around the cursor.
 */
#include "platform/vcl/core/Db.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Which alternative of TFieldValue a field's values use: std::int64_t, double or AnsiString. Null
// is std::monostate and fits all three.
enum class TStorage { Integer, Number, Text };

// Booleans are kept as 0 or 1, and dates and times as the double of a TDateTime.
TStorage StorageOf(TFieldType type) {
    switch (FieldTypeKind(type)) {
    case TFieldTypeKind::Whole:
    case TFieldTypeKind::Counter:
    case TFieldTypeKind::Boolean:
        return TStorage::Integer;
    case TFieldTypeKind::Decimal:
    case TFieldTypeKind::Date:
    case TFieldTypeKind::Time:
        return TStorage::Number;
    case TFieldTypeKind::Text:
        break;
    }
    return TStorage::Text;
}

bool IsDateType(TFieldType type) {
    const TFieldTypeKind kind = FieldTypeKind(type);
    return kind == TFieldTypeKind::Date || kind == TFieldTypeKind::Time;
}

// Shortest text that reads back as value, with the decimal separator of
// FormatSettings.
AnsiString FloatText(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return AnsiString();
    std::string text(buffer, end);
    // to_chars writes a point whatever the locale, so this is the one character to replace: 0.5
    // becomes "0,5" when DecimalSeparator is a comma.
    for (char& c : text)
        if (c == '.') c = FormatSettings.DecimalSeparator;
    return AnsiString(text);
}

// value in the storage of type; EConvertError when it cannot be.
TFieldValue Coerce(TFieldType type, const TFieldValue& value) {
    // Null stays null for every type, so clearing a field cannot fail in conversion.
    if (std::holds_alternative<std::monostate>(value)) return value;
    switch (StorageOf(type)) {
    case TStorage::Integer:
        if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
        // llround takes halves away from zero: 2.5 is stored as 3 and -2.5 as -3.
        if (auto* d = std::get_if<double>(&value))
            return static_cast<std::int64_t>(std::llround(*d));
        {
            // Null and both number kinds are dealt with by now, so text is what remains. Blank
            // text means null, not 0.
            AnsiString text = std::get<AnsiString>(value).Trim();
            if (text.IsEmpty()) return TFieldValue();
            // Accepts the words AsString writes for a boolean, in either case; other text has to
            // be a number.
            if (type == ftBoolean) {
                AnsiString upper = text.UpperCase();
                if (upper == "TRUE") return std::int64_t(1);
                if (upper == "FALSE") return std::int64_t(0);
            }
            return static_cast<std::int64_t>(text.ToInt());
        }
    case TStorage::Number:
        if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
        if (auto* d = std::get_if<double>(&value)) return *d;
        {
            AnsiString text = std::get<AnsiString>(value).Trim();
            if (text.IsEmpty()) return TFieldValue();
            // The reader also takes a time alone, so a date field given "10:30" holds day 0 with
            // that time.
            if (IsDateType(type)) {
                TDateTime date = 0;
                if (!TryStrToDateTime(text, date))
                    throw EConvertError("'" + text + "' is not a valid date and time");
                return date;
            }
            return text.ToDouble();
        }
    case TStorage::Text:
        if (auto* i = std::get_if<std::int64_t>(&value)) return AnsiString(*i);
        // The value alone does not tell a date from a number, so a date given to a text field
        // becomes its day number. AsString on the date field gives the readable form.
        if (auto* d = std::get_if<double>(&value)) return FloatText(*d);
        return value;
    }
    return value;
}

// Values of different alternatives are unequal, even integer 1 and double 1.0, so callers Coerce
// the wanted value to the field's type first. Two nulls are equal.
bool SameValue(const TFieldValue& a, const TFieldValue& b, bool caseInsensitive) {
    if (a.index() != b.index()) return false;
    if (auto* s = std::get_if<AnsiString>(&a)) {
        const AnsiString& t = std::get<AnsiString>(b);
        return caseInsensitive ? s->UpperCase() == t.UpperCase() : *s == t;
    }
    return a == b;
}

} // namespace

TFieldTypeKind FieldTypeKind(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return TFieldTypeKind::Whole;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return TFieldTypeKind::Decimal;
    case ftAutoInc:
        return TFieldTypeKind::Counter;
    case ftBoolean:
        return TFieldTypeKind::Boolean;
    case ftDate:
    case ftDateTime:
    case ftTimeStamp:
        return TFieldTypeKind::Date;
    case ftTime:
        return TFieldTypeKind::Time;
    // Types not listed are handled as text. A new numeric or date type must get a case above, or
    // its values would be stored and compared as strings.
    default:
        return TFieldTypeKind::Text;
    }
}

// --- Field definitions ------------------------------------------------------------

TFieldDef* TFieldDefs::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + AnsiString(index) + ")");
    return defs_[index].get();
}

// Definitions are held by pointer, so the one returned stays valid while more are added. Their
// order matters: CreateFields uses the position as the field's place in a row.
TFieldDef* TFieldDefs::Add(const AnsiString& name, TFieldType type, int size, bool required) {
    auto def = std::make_unique<TFieldDef>();
    def->Name = name;
    def->DataType = type;
    def->Size = size;
    def->Required = required;
    defs_.push_back(std::move(def));
    return defs_.back().get();
}

// The case of letters is ignored, and with duplicate names the first one wins.
int TFieldDefs::IndexOf(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (defs_[i]->Name.UpperCase() == name.UpperCase()) return i;
    return -1;
}

// --- Fields -----------------------------------------------------------------------

TField::TField(TDataSet* dataSet, const AnsiString& name, TFieldType type, TFieldKind kind)
    : dataSet_(dataSet), name_(name), type_(type), kind_(kind) {}

// A text field without a size gets the same width of 10 as the other types.
int TField::DisplayWidth() const {
    if (StorageOf(type_) == TStorage::Text && size_ > 0) return size_;
    return 10;
}

bool TField::IsNumeric() const {
    const TFieldTypeKind kind = FieldTypeKind(type_);
    return kind == TFieldTypeKind::Whole || kind == TFieldTypeKind::Decimal ||
           kind == TFieldTypeKind::Counter;
}

// Nothing is cached here: the answer follows the data set's cursor, display row and edit buffer at
// the time of the call.
TFieldValue TField::Value() const {
    return dataSet_->ReadValue(this);
}

// Conversion comes first, so text that does not fit the type throws before the buffer is touched
// or any link is told.
void TField::SetValue(const TFieldValue& value) {
    dataSet_->WriteValue(this, Coerce(type_, value));
}

// Also true while the data set is closed, because ReadValue answers null then.
bool TField::IsNull() const {
    return std::holds_alternative<std::monostate>(Value());
}

// Dates, times and plain numbers all arrive as a double, so the field type picks the format. Null
// gives an empty string, which AsString alone cannot tell from an empty text.
AnsiString TField::AsString() const {
    TFieldValue value = Value();
    if (auto* i = std::get_if<std::int64_t>(&value)) {
        if (type_ == ftBoolean) return *i ? "True" : "False";
        return AnsiString(*i);
    }
    if (auto* d = std::get_if<double>(&value)) {
        switch (type_) {
        case ftDate:
            return DateToStr(*d);
        case ftTime:
            return TimeToStr(*d);
        case ftDateTime:
        case ftTimeStamp:
            return DateTimeToStr(*d);
        default:
            return FloatText(*d);
        }
    }
    if (auto* s = std::get_if<AnsiString>(&value)) return *s;
    return AnsiString();
}

void TField::SetAsString(const AnsiString& value) {
    // A text field keeps an empty string as a value distinct from null; for the other types empty
    // text clears the field.
    if (value.IsEmpty() && StorageOf(type_) != TStorage::Text)
        SetValue(TFieldValue());
    else
        SetValue(value);
}

// Goes through the same conversion as storing, so 2.5 reads as 3, and null or blank text reads as
// 0.
int TField::AsInteger() const {
    TFieldValue value = Coerce(ftInteger, Value());
    if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<int>(*i);
    return 0;
}

void TField::SetAsInteger(int value) {
    SetValue(static_cast<std::int64_t>(value));
}

// For a date or time field this is the TDateTime itself; null reads as 0.
double TField::AsFloat() const {
    TFieldValue value = Coerce(ftFloat, Value());
    if (auto* d = std::get_if<double>(&value)) return *d;
    return 0;
}

void TField::SetAsFloat(double value) {
    SetValue(value);
}

// --- Data set -----------------------------------------------------------------------

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fieldDefs_(std::make_unique<TFieldDefs>()) {}

TDataSet::~TDataSet() {
    // Must come first: it sets csDestroying, which keeps DataEvent from calling links on a
    // half-destroyed data set.
    Destroying();
    for (auto& field : fields_)
        if (field->lookupDataSet_) RemoveFreeNotification(field->lookupDataSet_);
}

void TDataSet::SetActive(bool value) {
    if (value == Active()) return;
    if (value) {
        // The rows must be open before RowCount is asked, and the cursor must be set before the
        // event, since links read the state, row and count while handling it.
        InternalOpen();
        state_ = dsBrowse;
        cur_ = RowCount() > 0 ? 0 : -1;
        curId_ = cur_ >= 0 ? RowId(cur_) : 0;
        bof_ = true;
        eof_ = cur_ < 0;
        DataEvent(deUpdateState);
        if (AfterOpen) AfterOpen(this);
    } else {
        // A pending edit is dropped, not posted; call Post before closing to keep it.
        buffer_.clear();
        InternalClose();
        state_ = dsInactive;
        cur_ = -1;
        curId_ = 0;
        displayRow_ = -1;
        bof_ = eof_ = true;
        DataEvent(deUpdateState);
    }
}

// Does nothing once a data field exists, so reopening keeps the fields and the pointers callers
// hold to them.
void TDataSet::CreateFields() {
    if (std::any_of(fields_.begin(), fields_.end(), [](auto& f) { return f->kind_ == fkData; }))
        return;
    std::vector<std::unique_ptr<TField>> made;
    for (int i = 0; i < fieldDefs_->Count(); ++i) {
        TFieldDef* def = fieldDefs_->Items(i);
        made.push_back(std::make_unique<TField>(this, def->Name, def->DataType, fkData));
        // store_ is the value's position within a row and in buffer_; index_ is only the position
        // in the field list.
        made.back()->store_ = i;
        made.back()->size_ = def->Size;
    }
    // Lookup fields added earlier move behind the data fields, hence the renumbering below. Only
    // the owning pointers move, so TField addresses stay valid.
    for (auto& field : fields_)
        made.push_back(std::move(field));
    fields_ = std::move(made);
    for (int i = 0; i < FieldCount(); ++i)
        fields_[i]->index_ = i;
}

TField* TDataSet::Fields(int index) const {
    // Answers null where TFieldDefs::Items throws, so callers must test the result.
    if (index < 0 || index >= FieldCount()) return nullptr;
    return fields_[index].get();
}

TField* TDataSet::FindField(const AnsiString& name) const {
    for (auto& field : fields_)
        if (field->name_.UpperCase() == name.UpperCase()) return field.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const AnsiString& name) const {
    TField* field = FindField(name);
    if (!field) {
        // The data set's name, if it has one, leads the message to show which of several lacks the
        // field.
        AnsiString prefix = Name().IsEmpty() ? AnsiString() : Name() + ": ";
        throw EDatabaseError(prefix + "Field '" + name + "' not found");
    }
    return field;
}

TField* TDataSet::AddLookupField(const AnsiString& name, TFieldType type,
                                 const AnsiString& keyFields, TDataSet* lookupDataSet,
                                 const AnsiString& lookupKeyFields,
                                 const AnsiString& lookupResultField) {
    auto field = std::make_unique<TField>(this, name, type, fkLookup);
    field->keyFields_ = keyFields;
    field->lookupKeyFields_ = lookupKeyFields;
    field->lookupResultField_ = lookupResultField;
    field->lookupDataSet_ = lookupDataSet;
    // Has the lookup data set announce its end, so that Notification can clear the pointer before
    // ReadValue follows it again.
    if (lookupDataSet) FreeNotification(lookupDataSet);
    field->index_ = FieldCount();
    fields_.push_back(std::move(field));
    return fields_.back().get();
}

void TDataSet::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // The component is on its way out, so it is only compared by address here and not called.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), component), sources_.end());
    for (auto& field : fields_)
        if (field->lookupDataSet_ == component) field->lookupDataSet_ = nullptr;
}

TFieldValue TDataSet::ReadValue(const TField* field) {
    if (!Active()) return TFieldValue();
    // A lookup value is not stored. It is found on each read by searching the other data set for
    // this one's key value.
    if (field->kind_ == fkLookup) {
        TDataSet* lookup = field->lookupDataSet_;
        TField* key = FindField(field->keyFields_);
        if (!lookup || !key || !lookup->Active()) return TFieldValue();
        // Reads the key through this same method, so during an edit the lookup follows the key
        // just typed.
        TFieldValue value = key->Value();
        // Without this a null key would match a row whose key is null, as SameValue takes two
        // nulls for equal.
        if (std::holds_alternative<std::monostate>(value)) return value;
        return lookup->Lookup(field->lookupKeyFields_, value, field->lookupResultField_);
    }
    if (field->store_ < 0) return TFieldValue();
    // The buffer stands in for the current row only. When a link has set a display row, that row
    // is read from storage even during an edit.
    if ((state_ == dsEdit || state_ == dsInsert) && displayRow_ < 0) return buffer_[field->store_];
    int row = displayRow_ >= 0 ? displayRow_ : cur_;
    if (row < 0 || row >= RowCount()) return TFieldValue();
    return RowValues(row)[field->store_];
}

void TDataSet::WriteValue(TField* field, const TFieldValue& value) {
    // The test comes before the lookup case, so clearing a lookup field outside an edit throws as
    // well.
    if (state_ != dsEdit && state_ != dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    if (field->kind_ == fkLookup) {
        // Only clearing reaches the key behind a lookup.
        if (std::holds_alternative<std::monostate>(value))
            if (TField* key = FindField(field->keyFields_)) key->Clear();
        return;
    }
    if (field->store_ < 0) return;
    // Only the buffer changes here; the stored row stays as it was until Post, which is what lets
    // Cancel undo the edit.
    buffer_[field->store_] = value;
    // The field travels as an integer, and the receivers cast it back for deFieldChange alone.
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TDataSet::SetState(TDataSetState state) {
    if (state_ == state) return;
    state_ = state;
    DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    if (ComponentState().Contains(csDestroying)) return;
    // Events raised while controls are disabled are dropped, not queued; that includes the
    // deUpdateRecord with which Post collects pending input from links.
    if (ControlsDisabled()) return;
    // A handler may add or remove sources, which would upset a loop over sources_. The loop walks
    // a copy and calls a source only if it is still listed.
    std::vector<TDataSource*> sources = sources_;
    for (TDataSource* source : sources)
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end())
            source->DataEvent(event, info);
}

void TDataSet::EnableControls() {
    // Disabling nests, and a surplus call is ignored. Only the call that brings the count to 0
    // sends an event, one deDataSetChange standing for all that was dropped.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0) DataEvent(deDataSetChange);
}

void TDataSet::AddDataSource(TDataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// A linear search from the first row, so Resync tries the known position before it comes here.
int TDataSet::IndexOfRow(std::int64_t id) {
    int count = RowCount();
    for (int i = 0; i < count; ++i)
        if (RowId(i) == id) return i;
    return -1;
}

// Puts the cursor back on its row after rows were added, removed or reordered. If that row is gone
// the cursor keeps its position as far as it exists: position 4 with 3 rows left becomes 2. An id
// of 0 means there is no row to look for.
void TDataSet::Resync() {
    int count = RowCount();
    if (count == 0) {
        cur_ = -1;
        curId_ = 0;
        bof_ = eof_ = true;
        return;
    }
    if (cur_ >= 0 && cur_ < count && RowId(cur_) == curId_) return;
    int found = curId_ ? IndexOfRow(curId_) : -1;
    cur_ = found >= 0 ? found : std::clamp(cur_, 0, count - 1);
    curId_ = RowId(cur_);
}

void TDataSet::ViewChanged() {
    if (!Active()) return;
    // A pending edit is dropped without Post or deUpdateState; links notice that editing ended
    // when deDataSetChange reaches them.
    if (state_ == dsEdit || state_ == dsInsert) {
        buffer_.clear();
        state_ = dsBrowse;
    }
    int count = RowCount();
    cur_ = count > 0 ? 0 : -1;
    curId_ = cur_ >= 0 ? RowId(0) : 0;
    bof_ = true;
    eof_ = count == 0;
    displayRow_ = -1;
    DataEvent(deDataSetChange);
}

void TDataSet::Scrolled() {
    // Links are told first, so their windows have followed the cursor by the time AfterScroll
    // runs.
    DataEvent(deDataSetScroll);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::CheckBrowseMode() {
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
    // Moving away from a record being edited stores it, so any method that starts here can write a
    // row and may fail for that reason.
    if (state_ == dsEdit || state_ == dsInsert) Post();
}

void TDataSet::First() {
    CheckBrowseMode();
    Resync();
    cur_ = RowCount() > 0 ? 0 : -1;
    curId_ = cur_ >= 0 ? RowId(0) : 0;
    bof_ = true;
    eof_ = cur_ < 0;
    Scrolled();
}

void TDataSet::Last() {
    CheckBrowseMode();
    int count = RowCount();
    // With no rows this gives -1, the value that stands for no current row.
    cur_ = count - 1;
    curId_ = cur_ >= 0 ? RowId(cur_) : 0;
    bof_ = count == 0;
    eof_ = true;
    Scrolled();
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    Resync();
    int count = RowCount();
    // Both flags start false and are set only when the move is cut short. Arriving on the last row
    // leaves eof_ false; the next step, which cannot move, sets it, so a loop until the end still
    // visits the last row.
    bof_ = eof_ = false;
    int moved = 0;
    if (count == 0) {
        bof_ = eof_ = true;
    } else if (distance > 0) {
        // With 5 rows and the cursor at 3, a distance of 4 becomes min(4, 1) = 1 and sets eof_.
        moved = std::min(distance, count - 1 - cur_);
        if (moved < distance) eof_ = true;
    } else if (distance < 0) {
        // Both numbers are negative, so the larger is the shorter way: from row 2, a distance of
        // -5 becomes -2 and sets bof_.
        moved = std::max(distance, -cur_);
        if (moved > distance) bof_ = true;
    }
    if (count > 0) {
        cur_ += moved;
        curId_ = RowId(cur_);
    }
    // A step that could not move sends nothing, while a distance of 0 sends the scroll event on
    // purpose without moving.
    if (moved != 0 || distance == 0) Scrolled();
    return moved;
}

bool TDataSet::IsEmpty() {
    if (!Active()) return true;
    // A record being inserted counts, even before its row exists.
    return RowCount() == 0 && state_ != dsInsert;
}

int TDataSet::RecordCount() {
    return Active() ? RowCount() : 0;
}

int TDataSet::RecNo() {
    if (!Active()) return 0;
    Resync();
    // Counts from 1, so the cursor's -1 for no row comes out as 0.
    return cur_ + 1;
}

void TDataSet::Edit() {
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
    Resync();
    // With no row to edit, a new record is started instead, so the state afterwards may be
    // dsInsert.
    if (cur_ < 0) {
        Append();
        return;
    }
    buffer_ = RowValues(cur_);
    // A display row left set would make ReadValue pass over the buffer.
    displayRow_ = -1;
    SetState(dsEdit);
}

// Append calls this with every value null, before dsInsert is set and links are told, so starting
// values put in here are seen by the first read.
void TDataSet::InitRecord(std::vector<TFieldValue>& values) {
    (void)values;
}

void TDataSet::Append() {
    // Posts an edit still pending before its buffer is overwritten. The cursor stays where it was,
    // and that row is shown again if the insert is cancelled.
    CheckBrowseMode();
    buffer_.assign(fieldDefs_->Count(), TFieldValue());
    InitRecord(buffer_);
    displayRow_ = -1;
    SetState(dsInsert);
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
}

void TDataSet::Post() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    // Links write their pending input into buffer_ on this event, so it must come while the edit
    // state still holds and before the row is stored.
    DataEvent(deUpdateRecord);
    // Id 0 asks for a new row, and the result is the stored row's id. If StoreRow throws, buffer_
    // and state_ are untouched and the edit goes on.
    curId_ = StoreRow(state_ == dsInsert ? 0 : curId_, buffer_);
    buffer_.clear();
    state_ = dsBrowse;
    // The stored row may have landed elsewhere in the order. With no valid position, Resync has to
    // search for it by id.
    cur_ = -1;
    Resync();
    bof_ = eof_ = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    buffer_.clear();
    state_ = dsBrowse;
    // An edit or insert left curId_ alone, so this returns to the row that was current before it.
    Resync();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

void TDataSet::Delete() {
    // The new record has no row yet, so dropping the buffer is all there is to delete.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
    state_ = dsBrowse;
    buffer_.clear();
    Resync();
    if (cur_ < 0) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    int at = cur_;
    DeleteRow(curId_);
    int count = RowCount();
    // Keeping the position puts the cursor on the row that followed the deleted one. After the
    // last of 5 rows goes, min(4, 3) gives the new last row.
    cur_ = count > 0 ? std::min(at, count - 1) : -1;
    curId_ = cur_ >= 0 ? RowId(cur_) : 0;
    bof_ = false;
    eof_ = count == 0;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
}

bool TDataSet::Locate(const AnsiString& keyFields, const TFieldValue& value,
                      TLocateOptions options) {
    // A pending edit is posted first, even when the search then finds nothing; the cursor moves
    // only on a match.
    CheckBrowseMode();
    TField* field = FieldByName(keyFields);
    // Lookup fields have no place in the stored rows and cannot be searched.
    if (field->store_ < 0) return false;
    TFieldValue wanted;
    try {
        // A value the field's type cannot hold, such as letters for an integer field, matches no
        // row, so it is reported as not found.
        wanted = Coerce(field->type_, value);
    } catch (const EConvertError&) {
        return false;
    }
    int count = RowCount();
    for (int i = 0; i < count; ++i) {
        if (!SameValue(RowValues(i)[field->store_], wanted, options.Contains(loCaseInsensitive)))
            continue;
        cur_ = i;
        curId_ = RowId(i);
        bof_ = eof_ = false;
        Scrolled();
        return true;
    }
    return false;
}

// Reads another row's value without moving the cursor, posting or sending events, unlike Locate.
// It searches the stored rows, so an edit still pending in this data set is not seen. The first
// match wins, letter case counts, and null means no match as well as a null result.
TFieldValue TDataSet::Lookup(const AnsiString& keyField, const TFieldValue& value,
                             const AnsiString& resultField) {
    if (!Active()) return TFieldValue();
    TField* key = FieldByName(keyField);
    TField* result = FieldByName(resultField);
    if (key->store_ < 0 || result->store_ < 0) return TFieldValue();
    TFieldValue wanted;
    try {
        wanted = Coerce(key->type_, value);
    } catch (const EConvertError&) {
        return TFieldValue();
    }
    int count = RowCount();
    for (int i = 0; i < count; ++i) {
        const std::vector<TFieldValue>& row = RowValues(i);
        if (SameValue(row[key->store_], wanted, false)) return row[result->store_];
    }
    return TFieldValue();
}

// --- Data source --------------------------------------------------------------------

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
    Destroying();
    if (dataSet_) dataSet_->RemoveDataSource(this);
    // Each link forgets the source and hears that its data went.
    std::vector<TDataLink*> links;
    // The list is emptied before links are told, so a link that reacts by changing its source does
    // not disturb the loop.
    links.swap(links_);
    for (TDataLink* link : links) {
        link->source_ = nullptr;
        // Called on the link directly, because the source's own DataEvent is silent once
        // csDestroying is set.
        link->DataEvent(deUpdateState, 0);
    }
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == dataSet_) return;
    if (dataSet_) dataSet_->RemoveDataSource(this);
    // Sets dataSet_ as well as the watch on it, so leaving the old data set must come before this
    // line and joining the new one after it.
    WatchComponent(dataSet_, value);
    if (dataSet_) dataSet_->AddDataSource(this);
    // Sent for null too, which is how links learn that they have become inactive.
    DataEvent(deUpdateState, 0);
}

void TDataSource::Edit() {
    // Does nothing unless autoEdit_ is set and the data set is browsing, so callers must check the
    // state afterwards, as TDataLink::Edit does.
    if (dataSet_ && autoEdit_ && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == dataSet_) {
        // Cleared before the event, because links ask for the data set while handling it and must
        // not reach the one being destroyed.
        dataSet_ = nullptr;
        DataEvent(deUpdateState, 0);
    }
}

void TDataSource::AddLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
    if (ComponentState().Contains(csDestroying)) return;
    // The state handler runs before the links are told, the data handler below after them, so
    // OnDataChange sees links that are up to date.
    if (event == deUpdateState && OnStateChange) OnStateChange(this);
    // A link may leave (or free another) while it is told.
    std::vector<TDataLink*> links = links_;
    for (TDataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->DataEvent(event, info);
    // info is a field only for deFieldChange. The other events pass null, meaning that the record
    // as a whole may have changed.
    if (OnDataChange && (event == deFieldChange || event == deRecordChange ||
                         event == deDataSetChange || event == deDataSetScroll))
        OnDataChange(this, event == deFieldChange ? reinterpret_cast<TField*>(info) : nullptr);
}

// --- Data link ----------------------------------------------------------------------

TDataLink::~TDataLink() {
    // The source keeps plain pointers to its links, so a link must leave the list before it goes.
    if (source_) source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == source_) return;
    if (source_) source_->RemoveLink(this);
    source_ = value;
    if (source_) source_->AddLink(this);
    // Sent to this link alone, as nothing changed for the others. It compares the new active and
    // editing states with those last reported.
    DataEvent(deUpdateState, 0);
}

bool TDataLink::Active() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active() && source_->Enabled();
}

bool TDataLink::Editing() const {
    TDataSet* ds = DataSet();
    return Active() && (ds->State() == dsEdit || ds->State() == dsInsert);
}

bool TDataLink::Edit() {
    if (!readOnly_ && source_ && !Editing()) source_->Edit();
    // Answers whether the data set is being edited now, not whether this call started it, so a
    // read-only link also gets true during an edit begun elsewhere.
    return Editing();
}

void TDataLink::SetBufferCount(int value) {
    // The window has at least one row, which Follow needs to keep the current row inside it.
    bufferCount_ = std::max(1, value);
    Follow();
}

int TDataLink::RecordCount() const {
    TDataSet* ds = DataSet();
    if (!Active()) return 0;
    // Counts the rows the window really shows: 3 rows in a window of 5 give 3.
    return std::clamp(ds->RecordCount() - first_, 0, bufferCount_);
}

int TDataLink::ActiveRecord() const {
    TDataSet* ds = DataSet();
    if (!Active() || ds->CurrentRow() < 0) return 0;
    // The current row's place within the window: row 12 with the window starting at 10 gives 2.
    // Without a current row the answer is 0.
    return ds->CurrentRow() - first_;
}

// Directs field reads to a row of the window without moving the cursor, so that several rows can
// be drawn. The setting stays until changed, so a caller must put the earlier ActiveRecord back
// when done.
void TDataLink::SetActiveRecord(int value) {
    TDataSet* ds = DataSet();
    if (!Active()) return;
    int row = first_ + value;
    // The current row is set as -1, not by number, so that ReadValue shows the edit buffer for it
    // during an edit.
    ds->SetDisplayRow(row == ds->CurrentRow() ? -1 : row);
}

// Moves the window as little as needed to hold the current row and returns by how many rows it
// moved. With 5 rows shown from 0 and the cursor going to 7 of 10, first_ becomes 3 and the result
// is 3.
int TDataLink::Follow() {
    TDataSet* ds = DataSet();
    int old = first_;
    if (!Active()) {
        first_ = 0;
        return first_ - old;
    }
    int cur = ds->CurrentRow();
    int count = ds->RecordCount();
    if (cur < first_) first_ = std::max(cur, 0);
    if (cur >= first_ + bufferCount_) first_ = cur - bufferCount_ + 1;
    // Comes last, to fill the window when rows have gone: with 6 rows left and a window of 5, a
    // start of 4 falls back to 1. With fewer rows than the window holds, it starts at 0.
    first_ = std::max(0, std::min(first_, count - bufferCount_));
    return first_ - old;
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
    // active_ and editing_ hold what the link was last told. Comparing them on every event catches
    // changes whose own event was dropped while controls were disabled. Activity is settled before
    // the event is passed on, so ActiveChanged comes ahead of any data call.
    bool active = Active();
    if (active != active_) {
        active_ = active;
        first_ = 0;
        Follow();
        ActiveChanged();
    }
    switch (event) {
    case deDataSetChange:
        Follow();
        DataSetChanged();
        break;
    case deDataSetScroll:
        // Passes on how far the window moved; 0 means that only the current row within it changed.
        DataSetScrolled(Follow());
        break;
    case deRecordChange:
        // Null stands for the whole record, where deFieldChange names one field.
        RecordChanged(nullptr);
        break;
    case deFieldChange:
        RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateData();
        break;
    // deUpdateState ends up here: its work is done by the comparisons before and after the switch.
    default:
        break;
    }
    // Asked after the switch because the calls above may themselves start or end an edit.
    bool editing = Editing();
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}
