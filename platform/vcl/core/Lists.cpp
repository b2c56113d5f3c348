/*
 * Keeps ordered items in memory: raw pointers in one container, and texts each paired with an
 * object pointer in the other. The text base class builds its searching, name=value, stream and
 * copying work on a few virtual calls such as Count, Get, Insert and Delete, so a descendant
 * mainly supplies the storage. A sorted string list places an added line by binary search, which
 * works only while its lines are in the order CompareStrings gives. Change events are held back
 * while the nested update counter is above zero.
 */
#include "platform/vcl/core/Lists.h"

#include "platform/vcl/core/Streams.h"
#include "platform/vcl/core/Sysutils.h"

#include <algorithm>

// --- TList -------------------------------------------------------------------

void TList::Check(int index) const {
    // Count() itself is out of range, so on an empty list First and Last throw too.
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
}

void* TList::Items(int index) const {
    Check(index);
    return items_[static_cast<std::size_t>(index)];
}

void TList::SetItems(int index, void* item) {
    Check(index);
    items_[static_cast<std::size_t>(index)] = item;
}

int TList::Add(void* item) {
    items_.push_back(item);
    return Count() - 1;
}

void TList::Insert(int index, void* item) {
    // Unlike Check, this accepts an index equal to Count(), which appends the item.
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
    Check(index);
    items_.erase(items_.begin() + index);
}

int TList::Remove(void* item) {
    int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
}

int TList::IndexOf(void* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

// --- TStrings ----------------------------------------------------------------

void TStrings::Error(int index) const {
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
}

// Text search, name lookup and sorting all use this one comparison, so a sorted list's order and
// its idea of equal lines agree.
int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const {
    return caseSensitive_ ? a.AnsiCompare(b) : a.AnsiCompareIC(b);
}

int TStrings::Add(const AnsiString& text) {
    int index = Count();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const AnsiString& text, TObject* object) {
    int index = Add(text);
    // Add may place the line anywhere, as a sorted list does, so the object goes to the index it
    // answered and not to the last line.
    PutObject(index, object);
    return index;
}

void TStrings::AddStrings(TStrings* strings) {
    if (!strings) return;
    BeginUpdate();
    for (int i = 0; i < strings->Count(); ++i)
        AddObject(strings->Get(i), strings->GetObject(i));
    EndUpdate();
}

void TStrings::InsertObject(int index, const AnsiString& text, TObject* object) {
    Insert(index, text);
    PutObject(index, object);
}

void TStrings::Exchange(int index1, int index2) {
    // Both lines are read in full before the first write, because each Put overwrites a text that
    // the other line still needs.
    AnsiString text1 = Get(index1), text2 = Get(index2);
    TObject* object1 = GetObject(index1);
    TObject* object2 = GetObject(index2);
    Put(index1, text2);
    PutObject(index1, object2);
    Put(index2, text1);
    PutObject(index2, object1);
}

int TStrings::IndexOf(const AnsiString& text) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), text) == 0) return i;
    return -1;
}

int TStrings::IndexOfObject(TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object) return i;
    return -1;
}

int TStrings::IndexOfName(const AnsiString& name) const {
    for (int i = 0; i < Count(); ++i) {
        AnsiString line = Get(i);
        // Pos counts from 1 and gives 0 when there is no "=", so such lines are skipped. A line
        // "=x" gives 1 and has an empty name.
        int eq = line.Pos("=");
        if (eq > 0 && CompareStrings(line.SubString(1, eq - 1), name) == 0) return i;
    }
    return -1;
}

AnsiString TStrings::Names(int index) const {
    AnsiString line = Get(index);
    int eq = line.Pos("=");
    return eq > 0 ? line.SubString(1, eq - 1) : AnsiString();
}

AnsiString TStrings::Values(const AnsiString& name) const {
    // A missing name and a name with nothing after its "=" both answer an empty text; IndexOfName
    // tells them apart.
    int index = IndexOfName(name);
    return index < 0 ? AnsiString() : ValueFromIndex(index);
}

void TStrings::SetValues(const AnsiString& name, const AnsiString& value) {
    int index = IndexOfName(name);
    if (value.IsEmpty()) {
        if (index >= 0) Delete(index);
        return;
    }
    if (index < 0)
        Add(name + "=" + value);
    else
        Put(index, name + "=" + value);
}

AnsiString TStrings::ValueFromIndex(int index) const {
    AnsiString line = Get(index);
    int eq = line.Pos("=");
    // For "Key=a=b" eq is 4, so the value starts at character 5 and is "a=b". The count passed is
    // the whole line's length, which is always more than what remains.
    return eq > 0 ? line.SubString(eq + 1, line.Length()) : AnsiString();
}

AnsiString TStrings::Text() const {
    AnsiString out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const AnsiString& text) {
    BeginUpdate();
    Clear();
    std::string_view s = text.View();
    std::size_t start = 0;
    // Each pass takes one line and moves start past its break. For "a\r\nb\n" the first line ends
    // at 1 and start becomes 3, the second ends at 4 and start becomes 5, the size, so two lines
    // result. An empty text adds none.
    while (start < s.size()) {
        std::size_t end = s.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = s.size();
        Add(AnsiString(s.substr(start, end - start)));
        // Steps onto the LF of a CR LF pair, so that the pair counts as one break and not as an
        // extra empty line.
        if (end < s.size() && s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n') ++end;
        start = end + 1;
    }
    EndUpdate();
}

void TStrings::LoadFromStream(TStream* stream) {
    // Without a stream the present lines stay, since they are cleared only later, in SetText.
    if (!stream) return;
    std::string bytes = ReadToEnd(stream);
    SetText(AnsiString(std::move(bytes)));
}

void TStrings::SaveToStream(TStream* stream) const {
    if (!stream) return;
    AnsiString text = Text();
    stream->WriteBuffer(text.c_str(), text.Length());
}

void TStrings::LoadFromFile(const AnsiString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TStrings::SaveToFile(const AnsiString& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TStrings::BeginUpdate() {
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // The counter is back at zero before SetUpdateState runs, which lets Changed pass its own
    // check and raise one OnChange for the whole batch. A call without a matching BeginUpdate does
    // nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* source) {
    auto* strings = dynamic_cast<TStrings*>(source);
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing this list would also empty the source if both were the same object.
    if (strings == this) return;
    BeginUpdate();
    Clear();
    AddStrings(strings);
    EndUpdate();
}

// Replaces a line by removing and reinserting it, for descendants without a direct way. The object
// is fetched first because Delete drops it along with the text.
void TStrings::Put(int index, const AnsiString& text) {
    TObject* object = GetObject(index);
    Delete(index);
    InsertObject(index, text, object);
}

// By default a list has no objects: this answers null and PutObject ignores what it is given, so
// descendants that hold only text need neither.
TObject* TStrings::GetObject(int) const {
    return nullptr;
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::SetUpdateState(bool) {}

// --- TStringList -------------------------------------------------------------

void TStringList::Check(int index) const {
    if (index < 0 || index >= Count()) Error(index);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    if (updating)
        Changing();
    else
        Changed();
}

// Does not check the index; Insert checks it beforehand, and AddObject passes either Count() or
// the place Find gave.
void TStringList::InsertItem(int index, const AnsiString& text, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, {text, object});
    Changed();
}

int TStringList::Add(const AnsiString& text) {
    return AddObject(text, nullptr);
}

int TStringList::AddObject(const AnsiString& text, TObject* object) {
    int index = Count();
    // Find sets index even when it answers false, so a new line goes to its sorted place. With
    // dupIgnore the existing line keeps its own object and the one passed in is not stored. With
    // dupAccept the new line goes in front of its equals.
    if (sorted_ && Find(text, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::Insert(int index, const AnsiString& text) {
    // A position chosen by the caller could break the order that Find depends on; AddObject
    // reaches InsertItem directly and so avoids this check.
    if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
    if (index < 0 || index > Count()) Error(index);
    InsertItem(index, text, nullptr);
}

void TStringList::Delete(int index) {
    Check(index);
    Changing();
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // An already empty list raises no events.
    if (items_.empty()) return;
    Changing();
    items_.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    Check(index1);
    Check(index2);
    Changing();
    std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
    Changed();
}

int TStringList::IndexOf(const AnsiString& text) const {
    if (!sorted_) return TStrings::IndexOf(text);
    int index = 0;
    return Find(text, index) ? index : -1;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == CaseSensitive()) return;
    // The new setting must be in place before sorting, because the sort compares through it.
    TStrings::SetCaseSensitive(value);
    if (sorted_) Sort();
}

void TStringList::SetSorted(bool value) {
    if (value == sorted_) return;
    // Existing lines are ordered before the flag is set, since from then on Find assumes the
    // order. Turning the flag off leaves the lines where they are.
    if (value) Sort();
    sorted_ = value;
}

void TStringList::Sort() {
    Changing();
    std::stable_sort(items_.begin(), items_.end(), [this](const auto& a, const auto& b) {
        return CompareStrings(a.first, b.first) < 0;
    });
    Changed();
}

// Binary search that ends with lo at the answer. For "b" in "a", "c" it answers false with index
// 1, the place to insert. In "b", "b", "c" the first probe hits index 1: dupAccept searches on to
// the left and ends at 0, the first equal line.
bool TStringList::Find(const AnsiString& text, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareStrings(items_[static_cast<std::size_t>(mid)].first, text);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Any match will do when duplicates are not accepted; with hi now mid - 1, this
                // ends the loop with index at mid.
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

AnsiString TStringList::Get(int index) const {
    Check(index);
    return items_[static_cast<std::size_t>(index)].first;
}

void TStringList::Put(int index, const AnsiString& text) {
    // New text could belong elsewhere in the order, so a sorted list refuses it. SetValues on a
    // name already present therefore throws here too.
    if (sorted_) throw EStringListError("Operation not allowed on sorted string list");
    Check(index);
    Changing();
    items_[static_cast<std::size_t>(index)].first = text;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    Check(index);
    return items_[static_cast<std::size_t>(index)].second;
}

void TStringList::PutObject(int index, TObject* object) {
    Check(index);
    items_[static_cast<std::size_t>(index)].second = object;
}
