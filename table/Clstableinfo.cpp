#include "table/Clstableinfo.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscollection.h"
#include "table/Fieldtypes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorvan {

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr char kCR = '\r';

// Every comparison of two names, for NameComparisons().
std::atomic<std::uint64_t> nameComparisons{0};

void CountComparison() {
    nameComparisons.fetch_add(1, std::memory_order_relaxed);
}

bool SameName(const clsString& a, const clsString& b) {
    CountComparison();
    return quilbase::CompareKeys<clsString>(a, b) == 0;
}

// Names filed by hash as the lists compare them (CompareKeys): the same
// length and the same bytes with a-z folded. Each name is filed once, under
// the position it was filed with.
class NameIndex {
public:
    explicit NameIndex(int expected) { positions_.reserve(static_cast<std::size_t>(expected)); }

    // The position filed under name; -1 when none is.
    int Find(const clsString& name) const {
        const auto at = positions_.find(Folded(name));
        return at == positions_.end() ? -1 : at->second;
    }
    // Files name under position; false, filing nothing, when it is filed
    // already.
    bool File(const clsString& name, int position) {
        return positions_.emplace(Folded(name), position).second;
    }

private:
    struct Same {
        bool operator()(const std::string& a, const std::string& b) const {
            CountComparison();
            return a == b;
        }
    };

    static std::string Folded(const clsString& name) {
        std::string folded(name.c_str(), static_cast<std::size_t>(name.Length()));
        for (char& c : folded)
            c = static_cast<char>(quilbase::FoldUpper(static_cast<unsigned char>(c)));
        return folded;
    }

    std::unordered_map<std::string, int, std::hash<std::string>, Same> positions_;
};

// list.Set(key, value) for a list filled only through this, with index
// filing its keys: the key's position takes the new spelling and value,
// or the pair is appended. One lookup by hash instead of a scan.
void SetFiled(clsStrings& list, NameIndex& index, const clsString& key, const clsString& value) {
    const int at = index.Find(key);
    if (at >= 0) {
        list.SetKey(at, key);
        list.SetValueAt(at, value);
    } else {
        index.File(key, list.Put(key, value));
    }
}

const char* OrEmpty(const char* text) {
    return text ? text : "";
}

// Name=value pieces of text into list (cleared first); commas inside '...'
// stay in the value when protectQuoted.
int SplitPairs(clsStrings& list, const clsString& text, char separator, bool protectQuoted) {
    list.Clear(true);
    clsStrings pieces;
    pieces.Split(text, separator, clsStrings::kSplitValue, {.protectQuoted = protectQuoted});
    for (int i = 0; i < pieces.Count(); ++i) {
        const clsString piece = pieces.ValueAt(i);
        const int eq = piece.Find('=');
        if (eq < 0)
            list.Put(piece, clsString());
        else
            list.Put(quilbase::Left(piece, eq), quilbase::Rest(piece, eq + 1));
    }
    return list.Count();
}

// Names of text cut at every ",", each as key and value. A name holds no
// comma, so an apostrophe in it quotes nothing.
int SplitNames(clsStrings& list, const clsString& text) {
    list.Clear(true);
    clsStrings pieces;
    pieces.Split(text, ',', clsStrings::kSplitValue);
    for (int i = 0; i < pieces.Count(); ++i)
        list.Put(pieces.ValueAt(i), pieces.ValueAt(i));
    return list.Count();
}

clsString JoinKeys(const clsStrings& list) {
    clsString text;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0) text += ',';
        text += list.KeyAt(i);
    }
    return text;
}

clsString JoinPairs(const clsStrings& list, char separator) {
    clsString text;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0) text += separator;
        text += list.KeyAt(i) + "=" + list.ValueAt(i);
    }
    return text;
}

// Applies edit to each item of a comma list; an item the edit empties is
// dropped. The list's blanks around items are kept.
template <class Edit> clsString EditItems(const clsString& list, Edit edit) {
    clsStrings items;
    items.Split(list, ',', clsStrings::kSplitValue);
    clsString out;
    bool first = true;
    for (int i = 0; i < items.Count(); ++i) {
        clsString item = items.ValueAt(i);
        clsString bare = item;
        bare.Trim(' ');
        if (!edit(item, bare)) continue;
        if (!first) out += ',';
        out += item;
        first = false;
    }
    return out;
}

// The end of an inline type: the ")" after open that no '...' protects; the
// text's end when there is none.
int InlineTypeEnd(const clsString& piece, int open) {
    bool quoted = false;
    for (int i = open + 1; i < piece.Length(); ++i) {
        if (piece[i] == '\'') quoted = !quoted;
        if (piece[i] == ')' && !quoted) return i;
    }
    return piece.Length();
}

// Calls take(piece) for each piece of a field list, in order: cut at every
// "," outside an inline type, which runs from a piece's first "(" to the ")"
// that InlineTypeEnd finds. An apostrophe elsewhere is part of a name. A ","
// at the very end makes no empty piece, as a split does.
template <class Take> void ForEachFieldPiece(std::string_view text, Take take) {
    const int n = static_cast<int>(text.size());
    int start = 0;
    bool opened = false; // this piece's inline type has begun
    bool quoted = false; // ... and a '...' in it is open
    bool closed = false; // ... and it has ended
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (opened && !closed) {
            if (c == '\'') quoted = !quoted;
            if (c == ')' && !quoted) closed = true;
        } else if (c == '(' && !opened) {
            opened = true;
        } else if (c == ',') {
            take(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            start = i + 1;
            opened = quoted = closed = false;
        }
    }
    if (start < n) take(text.substr(static_cast<std::size_t>(start)));
}

// The position of the first of names equal to name, letter case ignored
// (CompareKeys, as a list of names looks one up); -1 when none is.
int FindName(const std::vector<clsString>& names, const clsString& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (quilbase::CompareKeys<clsString>(names[i], name) == 0) return static_cast<int>(i);
    return -1;
}

// slot takes name's text and flag, as a list's key takes a new one.
void TakeName(clsString& slot, const clsString& name) {
    slot = name;
    slot.SetFlag(name.Flag());
}

// The names of text cut at every "," into names (cleared first), as
// SplitNames cuts them.
int SplitNames(std::vector<clsString>& names, const clsString& text) {
    names.clear();
    clsStrings pieces;
    pieces.Split(text, ',', clsStrings::kSplitValue);
    names.reserve(static_cast<std::size_t>(pieces.Count()));
    for (int i = 0; i < pieces.Count(); ++i)
        names.push_back(pieces.ValueAt(i));
    return static_cast<int>(names.size());
}

clsString JoinNames(const std::vector<clsString>& names) {
    clsString text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ',';
        text += names[i];
    }
    return text;
}

// The rule for a field the table block can carry (see CanTakeField), but for
// the names already there: a stored letter and a name that is not blank and
// holds no "(", ")", "," or control character.
bool StorableAlone(const clsString& name, char letter) {
    if (!IsStoredLetter(letter)) return false;
    bool blank = true;
    for (int i = 0; i < name.Length(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '(' || c == ')' || c == ',') return false;
        if (c != ' ') blank = false;
    }
    return !blank;
}

// The length of the longest item of a comma list (all of it without a comma).
int LongestItem(const clsString& list) {
    int longest = 0;
    int start = 0;
    for (int i = 0; i <= list.Length(); ++i) {
        if (i < list.Length() && list[i] != ',') continue;
        if (i - start > longest) longest = i - start;
        start = i + 1;
    }
    return longest;
}

} // namespace

clsTableInfo::clsTableInfo(clsRowSet* owner) : owner_(owner) {}

clsTableInfo::clsTableInfo(clsRowSet* owner, const Definition& from) : owner_(owner) {
    Set(owner, from);
}

clsTableInfo::~clsTableInfo() = default;

void clsTableInfo::Set(clsRowSet* owner, const Definition& from) {
    std::int32_t autoIncColumn = from.autoIncColumn;
    std::int32_t autoIncCounter = from.autoIncCounter;
    Clear();
    owner_ = owner;
    name_ = OrEmpty(from.name);
    folder_ = from.folder;
    extraText_ = OrEmpty(from.extraText);
    // Cleared above: an empty list adds nothing to it.
    if (*OrEmpty(from.extraFields)) SplitNames(extraFields_, from.extraFields);
    typeLetters_ = OrEmpty(from.letters);
    clsString linkedText = OrEmpty(from.linkedFields);

    // The pieces as views of the list: a definition is made for every table
    // an archive loads. A piece at most for every comma, and the last.
    const std::string_view fields = OrEmpty(from.fields);
    fieldNames_.reserve(static_cast<std::size_t>(std::count(fields.begin(), fields.end(), ',')) +
                        1);
    int i = 0;
    ForEachFieldPiece(fields, [&](std::string_view piece) {
        clsString fieldName(piece);
        const std::size_t found = piece.find('(');
        const int open = found == std::string_view::npos ? -1 : static_cast<int>(found);
        if (open >= 0) {
            const int close = InlineTypeEnd(fieldName, open);
            const clsString spec = quilbase::SubString(fieldName, open + 1, close - open - 1);
            if (!spec.IsEmpty()) {
                const int eq = spec.Find('=');
                clsString type = eq < 0 ? spec : quilbase::Left(spec, eq);
                const clsString definition = eq < 0 ? clsString() : quilbase::Rest(spec, eq + 1);
                if (type == "+") {
                    type = "L";
                    autoIncColumn = i;
                    autoIncCounter = 0;
                }
                fieldName = quilbase::Left(fieldName, open);
                // A type of any length but one breaks the letter count and so
                // refuses the definition below.
                typeLetters_ += type;
                if (!definition.IsEmpty())
                    linkedText.AppendWithSeparator(fieldName + "=" + definition, ",");
            }
        }
        fieldNames_.push_back(std::move(fieldName));
        ++i;
    });

    // A name given again takes the later definition in its first place; the
    // names are looked up by hash, so a long list costs its length. A query's
    // result has neither list: no index is made for an empty one.
    if (!linkedText.IsEmpty()) {
        NameIndex linkedNames(0);
        int pos = 0;
        while (pos >= 0 && pos < linkedText.Length()) {
            const clsString linkName = quilbase::GetToken(linkedText, '=', pos);
            if (pos < 0) break;
            const clsString definition =
                quilbase::GetToken(linkedText, ',', pos, true, false, '\'');
            if (!linkName.IsEmpty() && !definition.IsEmpty())
                SetFiled(linkedFields_, linkedNames, linkName, definition);
        }
    }

    const clsString formulas = OrEmpty(from.formulas);
    if (!formulas.IsEmpty()) {
        NameIndex formulaNames(0);
        int pos = 0;
        while (pos >= 0 && pos < formulas.Length()) {
            const clsString formulaName = quilbase::GetToken(formulas, '=', pos);
            if (pos < 0) break;
            const clsString formula = quilbase::GetToken(formulas, kCR, pos);
            if (!formulaName.IsEmpty()) SetFiled(formulas_, formulaNames, formulaName, formula);
        }
    }

    if (typeLetters_.Length() != GetFieldCount()) {
        Clear();
        return;
    }
    keyFields_ = OrEmpty(from.keyFields);
    defaultOrder_ = OrEmpty(from.defaultOrder);
    autoIncCounter_ = autoIncCounter;
    autoIncColumn_ = autoIncColumn;
    damaged_ = 0;
    userTable_ = false;
    widths_.resize(fieldNames_.size(), kDefaultWidth);
    if (from.widths) std::copy_n(from.widths, widths_.size(), widths_.begin());
    filter_ = from.filter;
    filterOn_ = from.filterOn ? 1 : 0;
    removeDeleted_ = from.removeDeleted;
    odbcDatabase_ = from.odbcDatabase;
    odbcStatement_ = from.odbcStatement;
}

void clsTableInfo::SetKeepingFields(clsRowSet* owner, const Definition& from) {
    const bool kept = std::strchr(OrEmpty(from.fields), '(') == nullptr &&
                      *OrEmpty(from.linkedFields) == 0 && *OrEmpty(from.extraFields) == 0 &&
                      *OrEmpty(from.formulas) == 0 && linkedFields_.Count() == 0 &&
                      formulas_.Count() == 0 && extraFields_.Count() == 0 &&
                      name_ == OrEmpty(from.name) && typeLetters_ == OrEmpty(from.letters) &&
                      widths_.size() == fieldNames_.size();
    if (!kept) {
        Set(owner, from);
        return;
    }
    // Every member Set gives a value, but for the fields and their letters.
    owner_ = owner;
    rowCount_ = 0;
    folder_ = from.folder;
    extraText_ = OrEmpty(from.extraText);
    keyFields_ = OrEmpty(from.keyFields);
    defaultOrder_ = OrEmpty(from.defaultOrder);
    autoIncCounter_ = from.autoIncCounter;
    autoIncColumn_ = from.autoIncColumn;
    damaged_ = 0;
    userTable_ = false;
    for (std::size_t i = 0; i < widths_.size(); ++i)
        widths_[i] = from.widths ? from.widths[i] : kDefaultWidth;
    filter_ = from.filter;
    filterOn_ = from.filterOn ? 1 : 0;
    removeDeleted_ = from.removeDeleted;
    odbcDatabase_ = from.odbcDatabase;
    odbcStatement_ = from.odbcStatement;
}

void clsTableInfo::Clear() {
    owner_ = nullptr;
    rowCount_ = 0;
    folder_ = 0;
    autoIncCounter_ = 0;
    autoIncColumn_ = -1;
    damaged_ = 0;
    userTable_ = false;
    name_.Clear();
    filter_.Clear();
    filterOn_ = 0;
    removeDeleted_ = false;
    odbcDatabase_.Clear();
    odbcStatement_ = false;
    linkedFields_.Clear(true);
    formulas_.Clear(true);
    fieldNames_.clear();
    extraFields_.Clear(true);
    typeLetters_.Clear();
    defaultOrder_.Clear();
    widths_.clear();
    keyFields_.Clear();
    extraText_.Clear();
}

void clsTableInfo::Assign(const clsTableInfo& other) {
    if (&other == this) return;
    owner_ = other.owner_;
    rowCount_ = other.rowCount_;
    folder_ = other.folder_;
    autoIncCounter_ = other.autoIncCounter_;
    autoIncColumn_ = other.autoIncColumn_;
    damaged_ = other.damaged_;
    userTable_ = other.userTable_;
    name_ = other.name_;
    filter_ = other.filter_;
    filterOn_ = other.filterOn_;
    removeDeleted_ = other.removeDeleted_;
    odbcDatabase_ = other.odbcDatabase_;
    odbcStatement_ = other.odbcStatement_;
    linkedFields_.Assign(other.linkedFields_);
    formulas_.Assign(other.formulas_);
    // Copies made anew, flags and all, as a list's copy makes its keys.
    fieldNames_.clear();
    fieldNames_.insert(fieldNames_.end(), other.fieldNames_.begin(), other.fieldNames_.end());
    extraFields_.Assign(other.extraFields_);
    typeLetters_ = other.typeLetters_;
    defaultOrder_ = other.defaultOrder_;
    widths_ = other.widths_;
    keyFields_ = other.keyFields_;
    extraText_ = other.extraText_;
}

clsString clsTableInfo::GetFieldName(int i) const {
    return i >= 0 && i < GetFieldCount() ? fieldNames_[static_cast<std::size_t>(i)] : clsString();
}

int clsTableInfo::FindField(const clsString& name) const {
    const int at = FindName(fieldNames_, name);
    if (at >= 0 || name.First() != '@') return at;
    if (name.Length() >= 2 && name[1] == '1') {
        const int newValue = FindName(fieldNames_, clsString("NuovoValore"));
        if (newValue >= 0) return newValue;
    }
    return FindName(fieldNames_, clsString("Valore"));
}

char clsTableInfo::GetFieldTypeByName(const clsString& name) const {
    const int col = FindField(name);
    return (col >= 0 && col < typeLetters_.Length()) ? typeLetters_[col] : '\0';
}

bool clsTableInfo::IsArray(int col) const {
    if (col < 0 || col >= typeLetters_.Length()) return false;
    const char letter = typeLetters_[col];
    return letter != '\0' && clsString("bcdfhilstu").Find(letter) >= 0;
}

int clsTableInfo::GetWidth(int col) const {
    const bool held = col >= 0 && static_cast<std::size_t>(col) < widths_.size();
    return held && widths_[static_cast<std::size_t>(col)] > 0
               ? widths_[static_cast<std::size_t>(col)]
               : kDefaultWidth;
}

int clsTableInfo::SetWidth(int col, int w) {
    if (col >= 0 && col < GetFieldCount() && static_cast<std::size_t>(col) < widths_.size())
        widths_[static_cast<std::size_t>(col)] = w;
    return w;
}

bool clsTableInfo::CanTakeField(const clsString& name, char letter) const {
    if (!StorableAlone(name, letter)) return false;
    for (const clsString& held : fieldNames_)
        if (SameName(held, name)) return false;
    return true;
}

bool clsTableInfo::HasStorableFields() const {
    if (typeLetters_.Length() != GetFieldCount()) return false;
    // Each name is filed once: a name filed before it is a repeated one.
    NameIndex names(GetFieldCount());
    for (int i = 0; i < GetFieldCount(); ++i) {
        const clsString& name = fieldNames_[static_cast<std::size_t>(i)];
        if (!StorableAlone(name, typeLetters_[i]) || !names.File(name, i)) return false;
    }
    return true;
}

std::uint64_t clsTableInfo::NameComparisons() {
    return nameComparisons.load(std::memory_order_relaxed);
}

int clsTableInfo::AddField(const clsString& name, char letter, bool toExtra) {
    if (!CanTakeField(name, letter)) return -1;
    const int col = GetFieldCount();
    fieldNames_.push_back(name);
    typeLetters_ += letter;
    widths_.push_back(kDefaultWidth);
    if (toExtra) extraFields_.Put(name, name);
    return col;
}

void clsTableInfo::RemoveField(const clsString& name) {
    const int col = FindName(fieldNames_, name);
    if (col < 0) return;
    fieldNames_.erase(fieldNames_.begin() + col);
    if (col < typeLetters_.Length()) typeLetters_.Delete(col, 1);
    if (static_cast<std::size_t>(col) < widths_.size()) widths_.erase(widths_.begin() + col);
    defaultOrder_ = EditItems(
        defaultOrder_, [&](clsString&, const clsString& bare) { return !SameName(bare, name); });
    const int extra = extraFields_.Find(name);
    if (extra >= 0) extraFields_.DeleteAt(extra, {.pack = true});
    if (col == autoIncColumn_) {
        autoIncColumn_ = -1;
        autoIncCounter_ = -1;
    } else if (col < autoIncColumn_) {
        --autoIncColumn_;
    }
}

bool clsTableInfo::RenameField(const clsString& oldName, const clsString& newName) {
    const int col = FindName(fieldNames_, oldName);
    if (col < 0 || col >= typeLetters_.Length() || !CanTakeField(newName, typeLetters_[col]))
        return false;
    TakeName(fieldNames_[static_cast<std::size_t>(col)], newName);
    const auto rename = [&](clsString& item, const clsString& bare) {
        if (SameName(bare, oldName)) item = newName;
        return true;
    };
    if (!defaultOrder_.IsEmpty()) defaultOrder_ = EditItems(defaultOrder_, rename);
    if (!keyFields_.IsEmpty()) keyFields_ = EditItems(keyFields_, rename);
    return true;
}

bool clsTableInfo::ExchangeFields(int a, int b) {
    const int letters = typeLetters_.Length();
    if (a >= 0 && b >= 0 && a < letters && b < letters) {
        const char t = typeLetters_[a];
        typeLetters_[a] = typeLetters_[b];
        typeLetters_[b] = t;
    }
    if (a >= 0 && b >= 0 && static_cast<std::size_t>(std::max(a, b)) < widths_.size())
        std::swap(widths_[static_cast<std::size_t>(a)], widths_[static_cast<std::size_t>(b)]);
    if (a != b && a >= 0 && b >= 0 && std::max(a, b) < GetFieldCount())
        std::swap(fieldNames_[static_cast<std::size_t>(a)],
                  fieldNames_[static_cast<std::size_t>(b)]);
    if (autoIncColumn_ == a)
        autoIncColumn_ = b;
    else if (autoIncColumn_ == b)
        autoIncColumn_ = a;
    return true;
}

bool clsTableInfo::MoveField(int from, int to) {
    if (from < 0 || to < 0 || from >= GetFieldCount() || to >= GetFieldCount() || from == to)
        return false;
    const auto first = fieldNames_.begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    if (from < typeLetters_.Length() && to < typeLetters_.Length()) typeLetters_.MoveChar(from, to);
    if (static_cast<std::size_t>(std::max(from, to)) < widths_.size()) {
        const int moved = widths_[static_cast<std::size_t>(from)];
        widths_.erase(widths_.begin() + from);
        widths_.insert(widths_.begin() + to, moved);
    }
    if (autoIncColumn_ == from)
        autoIncColumn_ = to;
    else if (from < to && autoIncColumn_ > from && autoIncColumn_ <= to)
        --autoIncColumn_;
    else if (to < from && autoIncColumn_ >= to && autoIncColumn_ < from)
        ++autoIncColumn_;
    return true;
}

bool clsTableInfo::SetPrefix(const clsString& prefix, bool keepQualifier) {
    // What each name keeps behind the prefix, and whether every name and
    // item the prefix makes stays within the bound: nothing is made before.
    const int added = prefix.Length();
    std::vector<clsString> extraNames;
    extraNames.reserve(static_cast<std::size_t>(extraFields_.Count()));
    for (int i = 0; i < extraFields_.Count(); ++i)
        extraNames.push_back(extraFields_.KeyAt(i));
    const std::vector<clsString>* const lists[2] = {&fieldNames_, &extraNames};
    std::vector<clsString> kept[2];
    for (int l = 0; l < 2; ++l) {
        kept[l].reserve(lists[l]->size());
        for (const clsString& name : *lists[l]) {
            kept[l].push_back(keepQualifier ? name : quilbase::AfterLast(name, '.'));
            if (kept[l].back().Length() > kMaxPrefixedName - added) return false;
        }
    }
    for (const clsString* list : {&keyFields_, &defaultOrder_})
        if (!list->IsEmpty() && LongestItem(*list) > kMaxPrefixedName - added) return false;

    for (std::size_t i = 0; i < fieldNames_.size(); ++i)
        TakeName(fieldNames_[i], prefix + kept[0][i]);
    for (int i = 0; i < extraFields_.Count(); ++i) {
        const clsString name = prefix + kept[1][static_cast<std::size_t>(i)];
        extraFields_.SetKey(i, name);
        extraFields_.SetValueAt(i, name);
    }
    const clsString comma = "," + prefix;
    if (!keyFields_.IsEmpty()) keyFields_ = prefix + quilbase::Replace(keyFields_, ",", comma);
    if (!defaultOrder_.IsEmpty())
        defaultOrder_ = prefix + quilbase::Replace(defaultOrder_, ",", comma);
    return true;
}

clsString clsTableInfo::GetFieldsText() const {
    return JoinNames(fieldNames_);
}

clsString clsTableInfo::GetExtraFieldsText() const {
    return JoinKeys(extraFields_);
}

clsString clsTableInfo::GetLinkedFieldsText() const {
    return JoinPairs(linkedFields_, ',');
}

clsString clsTableInfo::GetFormulasText() const {
    return JoinPairs(formulas_, kCR);
}

int clsTableInfo::SetFieldsText(const clsString& text) {
    return SplitNames(fieldNames_, text);
}

int clsTableInfo::SetExtraFieldsText(const clsString& text) {
    return SplitNames(extraFields_, text);
}

int clsTableInfo::SetLinkedFieldsText(const clsString& text) {
    return SplitPairs(linkedFields_, text, ',', true);
}

int clsTableInfo::SetFormulasText(const clsString& text) {
    return SplitPairs(formulas_, text, kCR, false);
}

} // namespace zorvan
