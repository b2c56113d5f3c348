#include "table/Clsrow.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "expr/Clsparser.h"
#include "table/Clsfieldcollection.h"
#include "table/Clsformulafield.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "table/Fieldbytes.h"
#include "table/Fieldtypes.h"
#include "table/Tablehost.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace zorvan {

using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace {

// Test flags of TestCondition.
enum ConditionFlags : int {
    kNegate = 0x001,
    kEqual = 0x010,
    kLess = 0x020,    // text mode: starts with
    kGreater = 0x040, // text mode: ends with
    kTextMode = 0x080,
    kPattern = 0x100,
    kExchange = 0x200,
    kNoTest = 0x400,
};

// Whether the answer c of a comparison passes a test's flags (not in text
// mode).
bool ComparisonHolds(int c, int flags) {
    const bool holds = ((flags & kLess) && c < 0) || ((flags & kEqual) && c == 0) ||
                       ((flags & kGreater) && c > 0);
    return (flags & kNegate) ? !holds : holds;
}

// Whether two texts pass a test's flags in text mode.
bool TextsHold(const clsString& firstText, const clsString& secondText, int flags) {
    const clsString* first = &firstText;
    const clsString* second = &secondText;
    if (flags & kExchange) std::swap(first, second);
    // Text tests ignore letter case (ASCII), as the where clauses expect:
    // Nome#'ab' finds "AB" too.
    constexpr int kTrailing = clsString::kMatchIgnoreTrailingBlanks;
    bool holds = false;
    if (flags & kLess)
        holds = first->Match(*second, kTrailing | clsString::kMatchStarts, false) != 0;
    else if (flags & kGreater)
        holds = first->Match(*second, kTrailing | clsString::kMatchEnds, false) != 0;
    else if (flags & kPattern)
        holds = second->Match(*first, kTrailing | clsString::kMatchLike, false) != 0;
    else
        holds = first->Match(*second, kTrailing | clsString::kMatchContains, false) != 0;
    return (flags & kNegate) ? !holds : holds;
}

// Whether two cells, either missing (false), pass a test's flags.
bool CellsHold(const clsField* a, const clsField* b, int flags) {
    if (!a || !b) return false;
    if (!(flags & kTextMode)) return ComparisonHolds(a->CompareSameType(b), flags);
    // Each cell as its text, copied: a text cell then keeps no clsString of
    // its own for a search (CellText's String()).
    return TextsHold(a->GetString(0), b->GetString(0), flags);
}

clsString TrimmedBlanks(clsString text) {
    text.Trim(' ');
    return text;
}

} // namespace

// --- clsRow -----------------------------------------------------------------

// Without an owner the row has no id; a row set draws one from its archive.
clsRow::clsRow(clsRowSet* owner) : owner_(owner) {
    if (owner) id_ = owner->NewRowId();
}

namespace {

// Row sets keep maps of ids; a changed id anywhere makes them stale.
std::atomic<std::uint64_t> idEpoch{0};

// What the rows that have them keep outside (Clsrow.h, invariant 5), by
// row: the store key, the blob id and the height's 32 bits, 0 for a value
// the row has not.
struct RowsOutside {
    std::mutex lock;
    std::unordered_map<const clsRow*, std::array<std::uint64_t, 3>> byRow;
};

RowsOutside& TheRowsOutside() {
    // Made once and kept to the end, so a row ended while the process exits
    // still finds it.
    static RowsOutside* const rows = new RowsOutside;
    return *rows;
}

} // namespace

clsRow::~clsRow() {
    if (flags_ & (kStoreKeyOutside | kBlobIdOutside | kHeightOutside)) {
        RowsOutside& rows = TheRowsOutside();
        const std::lock_guard<std::mutex> hold(rows.lock);
        rows.byRow.erase(this);
    }
}

std::size_t clsRow::OutsideSlot(std::uint16_t which) {
    return which == kStoreKeyOutside ? 0 : which == kBlobIdOutside ? 1 : 2;
}

std::uint64_t clsRow::OutsideValue(std::uint16_t which) const {
    if (!(flags_ & which)) return 0;
    RowsOutside& rows = TheRowsOutside();
    const std::lock_guard<std::mutex> hold(rows.lock);
    const auto found = rows.byRow.find(this);
    return found != rows.byRow.end() ? found->second[OutsideSlot(which)] : 0;
}

void clsRow::SetOutsideValue(std::uint16_t which, std::uint64_t value) {
    if (value == 0 && !(flags_ & which)) return;
    const std::size_t slot = OutsideSlot(which);
    RowsOutside& rows = TheRowsOutside();
    const std::lock_guard<std::mutex> hold(rows.lock);
    if (value == 0) {
        const auto found = rows.byRow.find(this);
        if (found != rows.byRow.end()) {
            found->second[slot] = 0;
            if (found->second == std::array<std::uint64_t, 3>{}) rows.byRow.erase(found);
        }
        flags_ &= static_cast<std::uint16_t>(~which);
        return;
    }
    rows.byRow[this][slot] = value; // raises std::bad_alloc, the row as it was
    flags_ |= which;
}

std::uint64_t clsRow::GetStoreKey() const {
    return OutsideValue(kStoreKeyOutside);
}

void clsRow::SetStoreKey(std::uint64_t key) {
    SetOutsideValue(kStoreKeyOutside, key);
}

clsBlobID clsRow::GetBlobId() const {
    return clsBlobID(OutsideValue(kBlobIdOutside));
}

void clsRow::SetBlobId(const clsBlobID& id) {
    SetOutsideValue(kBlobIdOutside, id.GetId());
}

int clsRow::OutsideHeight() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(OutsideValue(kHeightOutside)));
}

// A height that fits lies in the row again, and the map forgets it.
void clsRow::StoreHeightOutside(int h) {
    const bool fits = h >= INT16_MIN && h <= INT16_MAX;
    SetOutsideValue(kHeightOutside, fits ? 0 : static_cast<std::uint32_t>(h));
    height_ = fits ? static_cast<std::int16_t>(h) : 0;
}

void clsRow::SetId(std::int32_t id) {
    if (owner_) owner_->NoteRowId(id);
    id_ = id;
    NoteIdsChanged();
}

std::uint64_t clsRow::IdEpoch() {
    return idEpoch.load(std::memory_order_relaxed);
}

void clsRow::NoteIdsChanged() {
    idEpoch.fetch_add(1, std::memory_order_relaxed);
}

void clsRow::SetModified() {
    flags_ |= kModified;
    if (owner_) owner_->NoteCellWrite();
}

const clsField* clsRow::ViewField(int col, CompactCell& /*view*/) const {
    return GetField(col);
}

int clsRow::GetValueCount(int col) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetCount() : -1;
}

bool clsRow::TestCondition(int colA, int colB, int flags, const FieldList* constants) const {
    if (flags & kNoTest) return true;
    const auto operand = [&](int col, CompactCell& view) -> const clsField* {
        if (col >= 0) return ViewField(col, view);
        return constants ? constants->Get(-col - 1) : nullptr;
    };
    CompactCell viewA, viewB;
    return CellsHold(operand(colA, viewA), operand(colB, viewB), flags);
}

int clsRow::CompareField(int col, const clsRow* otherRow, int otherCol) const {
    if (!GetOwner()) return -1;
    CompactCell viewA, viewB;
    const clsField* a = ViewField(col, viewA);
    const clsField* b = otherRow ? otherRow->ViewField(otherCol, viewB) : nullptr;
    if (!a) return b ? -1 : 0;
    return a->CompareSameType(b);
}

int clsRow::CompareFieldValue(int col, const clsField* value) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->CompareSameType(value) : -1;
}

bool clsRow::MatchTexts(const clsCStrings& texts) const {
    for (int i = 0; i < texts.Count(); ++i) {
        const clsString* entry = texts.Get(i);
        if (!entry) continue;
        CompactCell view;
        const clsField* cell = ViewField(i, view);
        if (!cell) return false;
        const clsString text = cell->GetString(0);
        if (text.Length() != entry->Length() || text.Compare(*entry, false) != 0) return false;
    }
    return true;
}

quilbase::clsVariant* clsRow::GetVariant(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetVariant(idx) : nullptr;
}

clsString clsRow::GetString(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetString(idx) : clsString();
}

int clsRow::GetInt(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetInt(idx) : 0;
}

char clsRow::GetChar(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetChar(idx) : '\0';
}

bool clsRow::GetBool(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetBool(idx) : false;
}

std::uint64_t clsRow::GetUInt64(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetUInt64(idx) : 0;
}

long double clsRow::GetDouble(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetDouble(idx) : 0;
}

clsCurrency clsRow::GetCurrency(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetCurrency(idx) : clsString().ToCurrency();
}

clsDateTime clsRow::GetDateTime(int col, int idx) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? cell->GetDateTime(idx) : clsDateTime();
}

// --- clsRowData -------------------------------------------------------------

// The owner's definition gives the cells; without an owner the row starts
// with none and BuildFields makes them.
clsRowData::clsRowData(clsRowSet* owner, bool build) : clsRow(owner) {
    if (build && owner) BuildFields(owner->GetDefinition());
    SetModified();
}

clsRowData::~clsRowData() {
    cells_.Clear();
}

clsField* clsRowData::CreateField(char letter, const clsString& formulaText) {
    SetModified();
    clsField* cell = letter == kFormulaLetter ? new clsTFormulaField<clsString>(this, formulaText)
                                              : NewFieldForLetter(letter);
    if (cell && !IsArrayLetter(letter)) cell->SetString(quilbase::EmptyString(), 0);
    if (cells_.Add(cell) < 0) {
        delete cell;
        return nullptr;
    }
    return cell;
}

clsField* clsRowData::GetFieldEx(std::intptr_t /*x*/) const {
    quilbase::ThrowError("clsRowData: Error in GetField");
}

void clsRowData::Clear() {
    SetModified();
    cells_.Clear();
}

bool clsRowData::CopyFrom(const clsRow* other, int firstCol, bool copyId) {
    if (!other) return false;
    SetModified();
    if (other->IsDeleted()) {
        MarkDeleted();
    } else {
        const int n = other->GetFieldCount();
        for (int i = 0; i < n; ++i) {
            const int col = firstCol + i;
            if (!HasCell(col)) continue;
            CompactCell view;
            if (const clsField* theirs = other->ViewField(i, view))
                CopyCell(col, *theirs);
            else
                ChangeCell(col, [](clsField& mine) { mine.SetString(quilbase::EmptyString(), 0); });
        }
    }
    // Through SetId, so the archive's counter passes the id and no later row
    // takes it.
    if (copyId) SetId(other->GetId());
    return true;
}

void clsRowData::BuildJoined(const clsField* const* left, int leftCount,
                             const clsField* const* right, int rightCount, int split,
                             bool deleted) {
    SetModified();
    if (!left) leftCount = 0;
    if (!right) rightCount = 0;
    const clsString& letters = owner_->GetDefinition().GetTypeLetters();
    const int n = letters.Length();
    // Every cell in the row's one block, or every value in its compact
    // block; a copy lands in the cell or the value there.
    const RowCellLayout& layout = clsRowCells::LayoutOf(letters);
    if (layout.compacts)
        cells_.Compact(layout);
    else
        cells_.Build(letters);
    for (int col = 0; col < n; ++col) {
        // The right side's copy comes last, so it wins where both reach.
        const clsField* theirs = nullptr;
        bool copied = false;
        if (col >= split && col - split < rightCount) {
            theirs = right[col - split];
            copied = true;
        } else if (col < leftCount) {
            theirs = left[col];
            copied = true;
        }
        if (theirs) {
            if (!CopyValue(col, *theirs)) cells_.Replace(col, theirs->Clone());
            continue;
        }
        if (!HasCell(col)) quilbase::ThrowError("clsPCollection: not enough memory");
        // The empty value CopyFrom gives a cell its side does not have: a
        // single value is built empty already, an array takes one empty
        // element.
        SetModified();
        if (copied && IsArrayLetter(letters[col]))
            cells_.Get(col)->SetString(quilbase::EmptyString(), 0);
    }
    if (deleted) MarkDeleted();
}

// A formula cell copied into a formula column stays a formula cell, now of
// this row, so the copy computes and saves its formula; anything else is
// copied as the value it holds.
void clsRowData::CopyCell(int col, const clsField& theirs) {
    if (!HasCell(col) || CopyValue(col, theirs)) return;
    clsField* mine = cells_.Get(col);
    using FormulaCell = clsTFormulaField<clsString>;
    const auto* formula = dynamic_cast<const FormulaCell*>(&theirs);
    clsField* copy =
        formula && dynamic_cast<const FormulaCell*>(mine) ? formula->CopyFor(this) : theirs.Clone();
    cells_.Replace(col, copy);
}

bool clsRowData::CopyValue(int col, const clsField& theirs) {
    FieldKind kind{};
    if (CompactValue(col, kind))
        return VisitValueType(kind, [&]<class T>() {
            if (typeid(theirs) != typeid(clsTField<T>)) return false;
            const auto& cell = static_cast<const clsTField<T>&>(theirs);
            if constexpr (std::is_same_v<T, clsString>)
                return PutHeld<T>(col, cell.Held().View());
            else
                return PutHeld<T>(col, cell.Held());
        });
    clsField* mine = cells_.Get(col);
    return mine && CopyFieldValue(*mine, theirs);
}

int clsRowData::ReadCellBuffer(int col, const char* src, int length) {
    int used = -1;
    ChangeCell(col, [&](clsField& cell) { used = cell.ReadFromBuffer(0, 0, src, length); });
    return used;
}

int clsRowData::EvaluateField(clsTableHost* archive, clsRowSet* /*rowSet*/,
                              const clsString& /*name*/, char letter, const clsString& expression,
                              bool create, bool quote, int col) {
    // A compact value is set through the cell of its value, once computed.
    const bool compact = !create && cells_.IsCompact();
    clsField* cell = create ? CreateField(letter, clsString()) : compact ? nullptr : GetField(col);
    if (compact ? !HasCell(col) : !cell) return -1;
    clsString value;
    if (quote) {
        value = expression;
    } else if (!expression.IsEmpty() && archive && archive->GetCurrentUser()) {
        archive->GetCurrentUser()->Solve(expression, value, false, false);
    }
    SetModified();
    if (compact)
        ChangeCell(col, [&](clsField& own) { own.SetString(value, 0); });
    else
        cell->SetString(value, 0);
    return col;
}

// Row record, file form: see the table in the header.
template <bool kEpoch, class Source, class Cells>
bool clsRowData::ReadRecord(Source& source, bool hasStatus, Cells&& cells) {
    SetModified();
    const int tag = source.Byte();
    if (tag == kTagLive || tag == kTagDeleted) {
        int id = 0;
        if (!source.VarInt(id)) return false;
        if constexpr (kEpoch) {
            SetId(id);
        } else {
            // An atomic step per row would cost more than the rest of its
            // id: the caller moves the epoch once for all (NoteIdsChanged).
            if (owner_) owner_->NoteRowId(id);
            id_ = id;
        }
        if (tag == kTagDeleted) {
            MarkDeleted();
            return true;
        }
    } else if (tag != kTagNoId) {
        return false;
    }
    if (hasStatus) {
        const int status = source.Byte();
        if (status < 0) return false;
        if (status > 1) MarkDeleted();
    }
    if (!cells()) return false;
    int last = source.Byte();
    StoreHeight(0);
    if (last == kHeightMark) {
        int height = 0;
        if (!source.VarInt(height)) return false;
        StoreHeight(height);
        last = source.Byte();
    }
    return last == kEndMark;
}

namespace {

// The file as a row record's source.
struct FileSource {
    quilbase::clsFile& file;
    int Byte() { return file.GetChar(); }
    bool VarInt(int& value) { return file.ReadVarInt(value); }
};

// The compact value of kind at value read from the file as its cell's
// ReadFromFile reads it, the same value, answered as FillCompact's read
// answers (read over what value holds, or, fresh, over the empty one).
int ReadCompactFile(FieldKind kind, char* value, bool fresh, int keyA, int keyB,
                    quilbase::clsFile& file) {
    return VisitValueType(kind, [&]<class T>() -> int {
        if constexpr (std::is_same_v<T, clsString>) {
            // A text refused leaves the bytes as they were.
            if (fresh) std::memset(value, 0, 8);
            if (!ReadCompactTextFile(keyA, keyB, file, value)) return -1;
            return IsEmptyCompactText(value) ? 0 : 1;
        } else {
            T held = fresh ? T{} : LoadCompact<T>(value);
            if (!FieldValue<T>::ReadFile(keyA, keyB, file, held)) return -1;
            StoreCompact(value, held);
            return IsEmptyCompact(held) ? 0 : 1;
        }
    });
}

} // namespace

bool clsRowData::ReadFromFile(int keyA, int keyB, quilbase::clsFile& file, bool hasStatus) {
    FileSource source{file};
    return ReadRecord<true>(source, hasStatus, [&] {
        if (const RowCellLayout* layout = cells_.CompactLayout())
            return cells_.FillCompact(*layout, [&](std::size_t i, char* value, bool fresh) {
                return ReadCompactFile(static_cast<FieldKind>(layout->classes[i]), value, fresh,
                                       keyA, keyB, file);
            });
        // Reading or writing a cell's value changes no column: the count once.
        for (int i = 0, n = cells_.Count(); i < n; ++i) {
            clsField* cell = cells_.Get(i);
            if (cell && cell->ReadFromFile(keyA, keyB, file) < 0) return false;
        }
        return true;
    });
}

namespace {

// The bytes the file holds ahead, walked in place by a row's reader; the
// file takes those walked when the walk ends, however it ends, or when a
// cell read from the file itself needs it there.
class HeldWalk {
public:
    explicit HeldWalk(quilbase::clsFile& file) : file_(file) { Resume(); }
    ~HeldWalk() { Hand(); }
    HeldWalk(const HeldWalk&) = delete;
    HeldWalk& operator=(const HeldWalk&) = delete;

    // The file moved past the bytes walked.
    void Hand() {
        file_.TakeHeld(static_cast<std::size_t>(at - from_));
        from_ = at;
    }
    // The walk goes on from the file's position.
    void Resume() {
        const std::span<unsigned char> held = file_.HeldAhead();
        at = from_ = held.data();
        end = held.data() + held.size();
    }

    // As a row record's source.
    int Byte() { return at != end ? *at++ : -1; }
    bool VarInt(int& value) { return TakeHeldVarInt(at, end, value); }

    const unsigned char* at = nullptr;
    const unsigned char* end = nullptr;

private:
    quilbase::clsFile& file_;
    const unsigned char* from_ = nullptr;
};

// clsTField<T>::TakeFileForm, inline: the cells of a row are read one after
// the other, and a call per cell costs as much as most of their values.
template <class T>
inline bool TakeHeldCell(clsTField<T>& cell, const unsigned char*& at, const unsigned char* end) {
    if constexpr (std::is_same_v<T, clsString>) {
        int n = 0;
        if (!TakeHeldVarInt(at, end, n) || n < 0 || n > end - at) return false;
        cell.AssignHeld(
            std::string_view(reinterpret_cast<const char*>(at), static_cast<std::size_t>(n)));
        at += n;
        return true;
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        // A date's copy validates it again: the cell takes it itself.
        const unsigned char* from = at;
        const bool taken = cell.TakeFileForm(from, end);
        at = from;
        return taken;
    } else {
        T value{};
        if (!TakeHeldValue(at, end, value)) return false;
        cell.AssignHeld(value);
        return true;
    }
}

// TakeHeldCell for the compact value of kind at value (Compactcells.h): the
// same value and bytes taken, answered as FillCompact's read answers (the
// value read over what value holds, or, fresh, over the empty one).
inline int TakeHeldCompact(FieldKind kind, char* value, bool fresh, const unsigned char*& at,
                           const unsigned char* end) {
    return VisitValueType(kind, [&]<class T>() -> int {
        if constexpr (std::is_same_v<T, clsString>) {
            int n = 0;
            if (!TakeHeldVarInt(at, end, n) || n < 0 || n > end - at) return -1;
            const std::string_view text(reinterpret_cast<const char*>(at),
                                        static_cast<std::size_t>(n));
            if (fresh)
                CompactText::Place(value, text);
            else
                CompactText::Assign(value, text);
            at += n;
            return n > 0 ? 1 : 0;
        } else {
            // A date's form sets the bytes it holds into the value held.
            T held = fresh ? T{} : LoadCompact<T>(value);
            if (!TakeHeldValue(at, end, held)) return -1;
            StoreCompact(value, held);
            return IsEmptyCompact(held) ? 0 : 1;
        }
    });
}

// clsFieldCollection<T>::TakeFileForm, or (an array of texts or dates, whose
// elements are no fixed bytes) the cell's ReadFromFile through the file.
template <class T>
bool TakeHeldArray(clsFieldCollection<T>& cell, const unsigned char*& at, HeldWalk& walk,
                   quilbase::clsFile& file) {
    const unsigned char* from = at;
    bool read = false;
    if constexpr (FieldValue<T>::kType.fileWidth > 0) {
        read = cell.TakeFileForm(from, walk.end);
    } else {
        walk.at = from;
        walk.Hand();
        read = cell.ReadFromFile(0, 0, file) >= 0;
        walk.Resume();
        from = walk.at;
    }
    at = from;
    return read;
}

// The cell of class cls at cell read from at (the walk's place, kept out of
// it so that it stays in a register from cell to cell) as its ReadFromFile
// under the key 0 reads it.
inline bool ReadHeldCell(clsField* cell, std::uint8_t cls, const unsigned char*& at, HeldWalk& walk,
                         quilbase::clsFile& file) {
    const bool array = (cls & CellClass::kArrayCell) != 0;
    const auto kind = static_cast<FieldKind>(cls & ~CellClass::kArrayCell);
    return VisitValueType(kind, [&]<class T>() {
        if (!array) return TakeHeldCell(*static_cast<clsTField<T>*>(cell), at, walk.end);
        return TakeHeldArray(*static_cast<clsFieldCollection<T>*>(cell), at, walk, file);
    });
}

// The cell of class cls built empty at where, as its layout's builder builds
// it (counted in made once built), then read as ReadHeldCell reads it.
inline bool MakeHeldCell(char* where, std::uint8_t cls, const unsigned char*& at, HeldWalk& walk,
                         quilbase::clsFile& file, std::size_t& made) {
    const bool array = (cls & CellClass::kArrayCell) != 0;
    const auto kind = static_cast<FieldKind>(cls & ~CellClass::kArrayCell);
    return VisitValueType(kind, [&]<class T>() {
        if (!array) {
            auto* cell = ::new (where) clsTField<T>;
            ++made;
            return TakeHeldCell(*cell, at, walk.end);
        }
        auto* cell = ::new (where) clsFieldCollection<T>;
        ++made;
        return TakeHeldArray(*cell, at, walk, file);
    });
}

} // namespace

bool clsRowData::ReadHeldRecord(quilbase::clsFile& file, bool hasStatus,
                                const RowCellLayout* unbuilt) {
    // A row made without cells has its values kept compact where its
    // layout allows it, else its cells built.
    const auto buildEmpty = [&] {
        if (unbuilt->compacts)
            cells_.Compact(*unbuilt);
        else
            cells_.BuildMade(*unbuilt, [](char*, std::size_t&) { return true; });
    };
    const RowCellLayout* layout = unbuilt;
    char* const block = unbuilt ? nullptr : cells_.LaidOutBlock(layout);
    const bool compact = unbuilt ? unbuilt->compacts : cells_.IsCompact();
    if (!unbuilt && compact) layout = cells_.CompactLayout();
    // The older date form and a stream in error take the file's own reads.
    if ((!unbuilt && !block && !compact) || file.OlderDateForm() || !file.IsOk() ||
        file.HeldAhead().empty()) {
        if (unbuilt) buildEmpty();
        return ReadFromFile(0, 0, file, hasStatus);
    }
    HeldWalk walk(file);
    const std::size_t n = layout->offsets.size();
    const std::uint32_t* const offsets = layout->offsets.data();
    const std::uint8_t* const classes = layout->classes.data();
    const std::uint32_t* const starts = layout->starts.data();
    bool built = false;
    const bool read = ReadRecord<false>(walk, hasStatus, [&] {
        built = true;
        // The walk's place, kept out of it (in a register) from cell to
        // cell, and put back however their reading ends.
        const unsigned char* at = walk.at;
        bool taken = true;
        try {
            if (compact) {
                // The row keeps those of the values that are not empty.
                taken = cells_.FillCompact(*layout, [&](std::size_t i, char* value, bool fresh) {
                    return TakeHeldCompact(static_cast<FieldKind>(classes[i]), value, fresh, at,
                                           walk.end);
                });
            } else if (unbuilt) {
                taken = cells_.BuildMade(*unbuilt, [&](char* cells, std::size_t& made) {
                    while (made < n) {
                        if (classes[made] == CellClass::kNoCell)
                            ++made;
                        else if (!MakeHeldCell(cells + starts[made], classes[made], at, walk, file,
                                               made))
                            return false;
                    }
                    return true;
                });
            } else {
                for (std::size_t i = 0; taken && i < n; ++i)
                    if (offsets[i] != RowCellLayout::kNoCell)
                        taken = ReadHeldCell(reinterpret_cast<clsField*>(block + offsets[i]),
                                             classes[i], at, walk, file);
            }
        } catch (...) {
            walk.at = at;
            throw;
        }
        walk.at = at;
        return taken;
    });
    // A deleted row's record ends before its cells: they stand empty.
    if (unbuilt && !built) buildEmpty();
    return read;
}

namespace {

// The file form of a block's cell of exactly clsTField<T> or
// clsFieldCollection<T> at at, as its WriteToFile writes it.
template <class T>
bool WriteSingleCell(const char* at, std::uint32_t low, std::uint32_t high,
                     quilbase::clsFile& file) {
    const auto& cell = *static_cast<const clsTField<T>*>(reinterpret_cast<const clsField*>(at));
    if constexpr (std::is_same_v<T, clsString>)
        return WriteValueFile(low, high, file, cell.Held().View());
    else
        return WriteValueFile(low, high, file, cell.Held());
}

template <class T>
bool WriteArrayCell(const char* at, std::uint32_t low, std::uint32_t high,
                    quilbase::clsFile& file) {
    const auto& cell =
        *static_cast<const clsFieldCollection<T>*>(reinterpret_cast<const clsField*>(at));
    const std::span<const T> values = cell.Elements();
    bool ok = file.WriteVarInt(static_cast<int>(values.size())) > 0;
    for (const T& value : values)
        ok = WriteValueFile(low, high, file, value) && ok;
    return ok;
}

// The cells of a block laid out by layout, each written by its class rather
// than through its virtual WriteToFile: the save writes every cell of the
// archive, and the calls cost more than most cells' bytes.
bool WriteLaidOutCells(const char* block, const RowCellLayout& layout, std::uint32_t low,
                       std::uint32_t high, quilbase::clsFile& file) {
    const std::size_t n = layout.offsets.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t cls = layout.classes[i];
        if (cls == CellClass::kNoCell) continue;
        const char* at = block + layout.offsets[i];
        const bool array = (cls & CellClass::kArrayCell) != 0;
        const auto kind = static_cast<FieldKind>(cls & ~CellClass::kArrayCell);
        if (!VisitValueType(kind, [&]<class T>() {
                return array ? WriteArrayCell<T>(at, low, high, file)
                             : WriteSingleCell<T>(at, low, high, file);
            }))
            return false;
    }
    return true;
}

// The values of a compact row laid out by layout, each written as its
// cell's WriteToFile writes it.
bool WriteCompactValues(const clsRowCells& cells, const RowCellLayout& layout, std::uint32_t low,
                        std::uint32_t high, quilbase::clsFile& file) {
    bool written = true;
    cells.VisitCompact([&](std::size_t i, const char* at) {
        written =
            written && VisitValueType(static_cast<FieldKind>(layout.classes[i]), [&]<class T>() {
                if constexpr (std::is_same_v<T, clsString>)
                    return WriteValueFile(low, high, file, CompactText::View(at));
                else
                    return WriteValueFile(low, high, file, LoadCompact<T>(at));
            });
    });
    return written;
}

} // namespace

bool clsRowData::WriteToFile(int keyA, int keyB, quilbase::clsFile& file, bool writeDeleted) const {
    if (IsDeleted()) {
        if (!writeDeleted) return true;
        return file.PutChar(kTagDeleted) && file.WriteVarInt(id_) > 0;
    }
    // The file and the cells answer failures, they raise none.
    if (!file.PutChar(kTagLive) || file.WriteVarInt(id_) == 0) return false;
    const RowCellLayout* layout = nullptr;
    if ((layout = cells_.CompactLayout())) {
        if (!WriteCompactValues(cells_, *layout, static_cast<std::uint32_t>(keyA),
                                static_cast<std::uint32_t>(keyB), file))
            return false;
    } else if (const char* block = cells_.LaidOutBlock(layout)) {
        if (!WriteLaidOutCells(block, *layout, static_cast<std::uint32_t>(keyA),
                               static_cast<std::uint32_t>(keyB), file))
            return false;
    } else {
        for (int i = 0, n = cells_.Count(); i < n; ++i) {
            const clsField* cell = cells_.Get(i);
            if (cell && !cell->WriteToFile(keyA, keyB, file)) return false;
        }
    }
    const int height = Height();
    if (height > 0 && (!file.PutChar(kHeightMark) || file.WriteVarInt(height) == 0)) return false;
    return file.PutChar(kEndMark);
}

bool clsRowData::WriteToBuffer(clsString& out, int keyA, int keyB) const {
    out += kTagLive;
    out.AppendVarUInt32(static_cast<std::uint32_t>(id_));
    if (const RowCellLayout* layout = cells_.CompactLayout()) {
        // Each value in its cell's form, the values walked in one pass.
        cells_.VisitCompact([&](std::size_t i, const char* at) {
            CompactCell view;
            view.Load(static_cast<FieldKind>(layout->classes[i]), at)
                ->WriteToBuffer(keyA, keyB, out);
        });
    } else {
        for (int i = 0, n = cells_.Count(); i < n; ++i)
            if (const clsField* cell = cells_.Get(i)) cell->WriteToBuffer(keyA, keyB, out);
    }
    if (const int height = Height(); height > 0) {
        out += static_cast<char>(kHeightMark);
        out.AppendVarUInt32(static_cast<std::uint32_t>(height));
    }
    out += static_cast<char>(kEndMark);
    return true;
}

bool clsRowData::ReadFromBuffer(int keyA, int keyB, const clsString& src) {
    SetModified();
    StoreHeight(0);
    int pos = 0;
    for (int i = 0, n = cells_.Count(); i < n; ++i) {
        int used = 0;
        ChangeCell(i, [&](clsField& cell) {
            used = cell.ReadFromBuffer(keyA, keyB, src.c_str() + pos, src.Length() - pos);
        });
        if (used < 0) return false;
        pos += used;
    }
    return true;
}

// Packed form: see the table in the header.
int clsRowData::GetPackedOffset(const clsString& buffer, int i, int count) const {
    if (count < 1 || i < 0 || i > count || 2LL * count > buffer.Length()) return -1;
    if (i == 0) return 2 * count;
    const auto* table = reinterpret_cast<const unsigned char*>(buffer.c_str());
    const int at = 2 * (i - 1);
    return static_cast<std::int16_t>(table[at] | (table[at + 1] << 8));
}

bool clsRowData::ReadPacked(const clsString& buffer) {
    const int count = cells_.Count();
    if (count == 0) return true;
    // Not a change of the modified flag, but the cells change.
    if (owner_) owner_->NoteCellWrite();
    // A cell answers a stored form that is cut short with -1; it raises nothing.
    for (int i = 0; i < count; ++i) {
        const int start = GetPackedOffset(buffer, i, count);
        const int end = GetPackedOffset(buffer, i + 1, count);
        if (start < 2 * count || end < start || end > buffer.Length()) return false;
        if (!HasCell(i) || end == start) continue;
        int used = 0;
        ChangeCell(i, [&](clsField& cell) {
            used = cell.ReadFromBuffer(0, 0, buffer.c_str() + start, end - start);
        });
        if (used < 0) return false;
    }
    return true;
}

bool clsRowData::GetLine(clsString& out, bool trim, int mode, const clsString& lineBreak) const {
    out = "";
    // Getters raise nothing (a formula that fails reads as empty text); only
    // memory running out can stop the line.
    for (int i = 0; i < cells_.Count(); ++i) {
        CompactCell view;
        const clsField* cell = ViewField(i, view);
        clsString text = cell ? cell->GetText(lineBreak) : clsString();
        if (trim) text.Trim(' ');
        if (mode != 0 && mode != 1) continue;
        if (i > 0) out += mode == 0 ? '\t' : ';';
        out += text;
    }
    return true;
}

bool clsRowData::SetFromLine(const clsString& line, bool trim, const clsString& lineBreak,
                             bool useMap, const quilbase::clsCInts* colMap, int autoIncCol) {
    SetModified();
    StoreHeight(0);
    const bool mapped = useMap && colMap;
    const int pieces = mapped ? colMap->Count() : cells_.Count();
    // Text that does not parse gives the type's default: setters raise nothing.
    int pos = 0;
    for (int i = 0; i < pieces; ++i) {
        clsString piece = quilbase::GetToken(line, '\t', pos);
        const int col = mapped ? colMap->ValueAt(i) : i;
        if (!HasCell(col)) continue;
        if (trim) piece.Trim(' ');
        if (col == autoIncCol && piece.ToInt() < 1) continue;
        ChangeCell(col, [&](clsField& cell) { cell.SetText(piece, lineBreak); });
    }
    return true;
}

template <class Change> bool clsRowData::ChangeCell(int col, Change&& change) {
    FieldKind kind{};
    if (const char* at = CompactValue(col, kind)) {
        CompactCell cell;
        change(*cell.Load(kind, at));
        // A value the row holds already is not written: an empty one then
        // takes no room (Clsrowcells.h, invariant 9).
        if (!cell.Holds(at)) cell.Store(cells_.CompactWrite(static_cast<std::size_t>(col), at));
        return true;
    }
    if (cells_.IsCompact()) return false;
    clsField* cell = cells_.Get(col);
    if (!cell) return false;
    change(*cell);
    return true;
}

template <class Change> void clsRowData::SetCell(int col, Change&& change) {
    if (!HasCell(col)) return;
    SetModified();
    ChangeCell(col, change);
}

const clsField* clsRowData::ViewField(int col, CompactCell& view) const {
    FieldKind kind{};
    if (const char* at = CompactValue(col, kind)) return view.Load(kind, at);
    return cells_.Get(col);
}

// The row's cells read in place, without views; a compact value compares
// as the cell of its value would, without that cell.
bool clsRowData::TestCondition(int colA, int colB, int flags, const FieldList* constants) const {
    if (flags & kNoTest) return true;
    const auto constant = [&](int col) -> const clsField* {
        return constants ? constants->Get(-col - 1) : nullptr;
    };
    if (!cells_.IsCompact())
        return CellsHold(colA >= 0 ? cells_.Get(colA) : constant(colA),
                         colB >= 0 ? cells_.Get(colB) : constant(colB), flags);
    FieldKind kind{};
    const char* at = colB < 0 ? CompactValue(colA, kind) : nullptr;
    if (at && !(flags & kTextMode)) {
        const clsField* b = constant(colB);
        return b && ComparisonHolds(CompareCompact(kind, at, b), flags);
    }
    if (at && kind == FieldKind::Text) {
        const clsField* b = constant(colB);
        return b && TextsHold(clsString(CompactText::View(at)), b->GetString(0), flags);
    }
    return clsRow::TestCondition(colA, colB, flags, constants);
}

int clsRowData::CompareField(int col, const clsRow* otherRow, int otherCol) const {
    FieldKind kind{};
    const char* at = GetOwner() ? CompactValue(col, kind) : nullptr;
    if (!at || !otherRow) return clsRow::CompareField(col, otherRow, otherCol);
    // A data row's compact value is read in place; any other row's through
    // its cell.
    const clsRowData* otherData = const_cast<clsRow*>(otherRow)->GetRowData() == otherRow
                                      ? static_cast<const clsRowData*>(otherRow)
                                      : nullptr;
    FieldKind otherKind{};
    if (const char* otherAt = otherData ? otherData->CompactValue(otherCol, otherKind) : nullptr)
        return CompareCompacts(kind, at, otherKind, otherAt);
    CompactCell view;
    return CompareCompact(kind, at, otherRow->ViewField(otherCol, view));
}

int clsRowData::CompareFieldValue(int col, const clsField* value) const {
    FieldKind kind{};
    if (const char* at = CompactValue(col, kind)) return CompareCompact(kind, at, value);
    return clsRow::CompareFieldValue(col, value);
}

// A text column's compact text, and an integer column's compact value, are
// what their cells' getters would answer.
clsString clsRowData::GetString(int col, int idx) const {
    FieldKind kind{};
    if (const char* at = CompactValue(col, kind); at && kind == FieldKind::Text)
        return clsString(CompactText::View(at));
    return clsRow::GetString(col, idx);
}

int clsRowData::GetInt(int col, int idx) const {
    FieldKind kind{};
    if (const char* at = CompactValue(col, kind); at && kind == FieldKind::Int)
        return LoadCompact<int>(at);
    return clsRow::GetInt(col, idx);
}

void clsRowData::SetString(int col, const clsString& text, int idx) {
    // A text column takes the text as its cell's SetString takes it.
    if (cells_.IsCompact() && PutHeld<clsString>(col, text.View())) {
        SetModified();
        return;
    }
    SetCell(col, [&](clsField& cell) { cell.SetString(text, idx); });
}

void clsRowData::SetInt(int col, int value, int idx) {
    if (cells_.IsCompact() && PutHeld<int>(col, FieldValue<int>::FromInt(value))) {
        SetModified();
        return;
    }
    SetCell(col, [&](clsField& cell) { cell.SetInt(value, idx); });
}

void clsRowData::SetChar(int col, char value, int idx) {
    SetCell(col, [&](clsField& cell) { cell.SetChar(value, idx); });
}

void clsRowData::SetBool(int col, bool value, int idx) {
    SetCell(col, [&](clsField& cell) { cell.SetBool(value, idx); });
}

void clsRowData::SetInt64(int col, std::uint64_t value, int idx) {
    SetCell(col, [&](clsField& cell) { cell.SetInt64(value, idx); });
}

void clsRowData::SetDouble(int col, double value, int idx) {
    SetCell(col, [&](clsField& cell) { cell.SetDouble(value, idx); });
}

void clsRowData::SetCurrency(int col, const clsCurrency& value, int idx) {
    SetCell(col, [&](clsField& cell) { cell.SetCurrency(value, idx); });
}

void clsRowData::SetDateTime(int col, const clsDateTime& value, int idx) {
    SetCell(col, [&](clsField& cell) { cell.SetDateTime(value, idx); });
}

int clsRowData::AddField(clsField* field) {
    SetModified();
    return cells_.Add(field);
}

bool clsRowData::RemoveField(int col) {
    if (col < 0 || col >= cells_.Count()) return false;
    SetModified();
    return cells_.Remove(col);
}

void clsRowData::SetValues(const clsCStrings& texts, const quilbase::clsCInts& skipCols) {
    if (owner_) owner_->NoteCellWrite();
    for (int col = 0; col < cells_.Count(); ++col) {
        if (!HasCell(col) || skipCols.IndexOf(col) >= 0) continue;
        ChangeCell(col, [&](clsField& cell) { cell.SetString(texts.ValueAt(col), 0); });
    }
}

int clsRowData::GetValues(clsCStrings& texts) const {
    for (int col = 0; col < cells_.Count(); ++col) {
        CompactCell view;
        if (const clsField* cell = ViewField(col, view)) texts.AddValue(cell->GetString(0), 1);
    }
    return cells_.Count();
}

// Widths live in the owner's definition; a row without one shows the default.
int clsRowData::GetColWidth(int col) const {
    return owner_ ? owner_->GetDefinition().GetWidth(col) : clsTableInfo::kDefaultWidth;
}

int clsRowData::SetColWidth(int col, int width) {
    return owner_ ? owner_->GetDefinition().SetWidth(col, width) : width;
}

int clsRowData::BuildFields(const clsTableInfo& definition) {
    SetModified();
    const clsString& letters = definition.GetTypeLetters();
    const int n = letters.Length();
    // Every cell but a formula's in the row's one block, each built empty
    // (a single value holds what SetString of the empty text leaves); or,
    // where every column is a single value, the values alone, compact.
    if (const RowCellLayout& layout = clsRowCells::LayoutOf(letters); layout.compacts) {
        cells_.Compact(layout);
        return cells_.Count();
    }
    cells_.Build(letters);
    for (int i = 0; i < n; ++i) {
        if (letters[i] != kFormulaLetter) continue;
        const clsString formula = definition.GetFormulas().ValueOf(definition.GetFieldName(i));
        cells_.Replace(i, new clsTFormulaField<clsString>(this, formula));
        cells_.Get(i)->SetString(quilbase::EmptyString(), 0);
    }
    return cells_.Count();
}

bool clsRowData::TrimTexts() {
    SetModified();
    for (int i = 0; i < cells_.Count(); ++i) {
        FieldKind kind{};
        if (CompactValue(i, kind)) {
            if (kind == FieldKind::Text)
                ChangeCell(i, [](clsField& text) {
                    clsString value = text.GetString(0);
                    value.TrimRight(' ');
                    text.SetString(value, 0);
                });
            continue;
        }
        auto* text = dynamic_cast<clsTField<clsString>*>(cells_.Get(i));
        if (!text) continue;
        clsString value = text->GetString(0);
        value.TrimRight(' ');
        text->SetString(value, 0);
    }
    return true;
}

bool clsRowData::ExchangeFields(int i, int j) {
    SetModified();
    return cells_.Swap(i, j);
}

bool clsRowData::MoveField(int from, int to) {
    SetModified();
    return cells_.Move(from, to);
}

std::uint32_t clsRowData::GetWordMask(int col) const {
    CompactCell view;
    const clsField* cell = ViewField(col, view);
    return cell ? TrimmedBlanks(cell->GetString(0)).WordMask() : 0;
}

// --- clsRowReference --------------------------------------------------------

clsRowReference::clsRowReference(clsRowSet* owner, clsRowData* dataRow)
    : clsRow(owner), data_(dataRow) {
    if (!dataRow) quilbase::ThrowError("Error in clsRowReference");
    id_ = dataRow->GetId();
}

clsRowReference::~clsRowReference() = default;

void clsRowReference::Clear() {
    data_ = nullptr;
    if (owner_) owner_->NoteRowsChanged();
}

// A query result maps its columns through its row set; a free reference
// sees the data row's columns as they are.
int clsRowReference::MapColumn(int col) const {
    return owner_ ? owner_->MapColumn(col) : col;
}

clsField* clsRowReference::GetField(int col) const {
    return data_ ? data_->GetField(MapColumn(col)) : nullptr;
}

const clsField* clsRowReference::ViewField(int col, CompactCell& view) const {
    return data_ ? data_->ViewField(MapColumn(col), view) : nullptr;
}

clsField* clsRowReference::GetFieldEx(std::intptr_t x) const {
    if (!data_) quilbase::ThrowError("Error in clsRowReference");
    return data_->GetFieldEx(x);
}

bool clsRowReference::CopyFrom(const clsRow* other, int firstCol, bool copyId) {
    return data_ && data_->CopyFrom(other, firstCol, copyId);
}

bool clsRowReference::IsModified() const {
    return data_ && data_->IsModified();
}

void clsRowReference::SetModified() {
    if (data_) data_->SetModified();
}

void clsRowReference::ClearModified() {
    if (data_) data_->ClearModified();
}

bool clsRowReference::IsDeleted() const {
    return data_ && data_->IsDeleted();
}

void clsRowReference::MarkDeleted() {
    if (data_) data_->MarkDeleted();
}

void clsRowReference::Undelete() {
    if (data_) data_->Undelete();
}

bool clsRowReference::IsMarked() const {
    return data_ && data_->IsMarked();
}

void clsRowReference::SetMarked() {
    if (data_) data_->SetMarked();
}

void clsRowReference::ClearMarked() {
    if (data_) data_->ClearMarked();
}

int clsRowReference::EvaluateField(clsTableHost* archive, clsRowSet* rowSet, const clsString& name,
                                   char letter, const clsString& expression, bool create,
                                   bool quote, int col) {
    // A new cell goes at the data row's end; an existing one is this row's
    // column, which the data row knows by its own number.
    if (!data_) return -1;
    const int target = create ? col : MapColumn(col);
    const int done =
        data_->EvaluateField(archive, rowSet, name, letter, expression, create, quote, target);
    return done < 0 ? -1 : col;
}

clsRowSet* clsRowReference::GetDataOwner() const {
    return data_ ? data_->GetOwner() : nullptr;
}

bool clsRowReference::ReadFromFile(int keyA, int keyB, quilbase::clsFile& file, bool hasStatus) {
    return data_ && data_->ReadFromFile(keyA, keyB, file, hasStatus);
}

bool clsRowReference::ReadFromBuffer(int keyA, int keyB, const clsString& src) {
    return data_ && data_->ReadFromBuffer(keyA, keyB, src);
}

bool clsRowReference::SetFromLine(const clsString& line, bool trim, const clsString& lineBreak,
                                  bool useMap, const quilbase::clsCInts* colMap, int autoIncCol) {
    return data_ && data_->SetFromLine(line, trim, lineBreak, useMap, colMap, autoIncCol);
}

bool clsRowReference::WriteToFile(int keyA, int keyB, quilbase::clsFile& file,
                                  bool writeDeleted) const {
    return data_ && data_->WriteToFile(keyA, keyB, file, writeDeleted);
}

bool clsRowReference::GetLine(clsString& out, bool trim, int mode,
                              const clsString& lineBreak) const {
    return data_ && data_->GetLine(out, trim, mode, lineBreak);
}

bool clsRowReference::WriteToBuffer(clsString& out, int keyA, int keyB) const {
    return data_ && data_->WriteToBuffer(out, keyA, keyB);
}

void clsRowReference::SetString(int col, const clsString& text, int idx) {
    if (data_) data_->SetString(MapColumn(col), text, idx);
}

void clsRowReference::SetInt(int col, int value, int idx) {
    if (data_) data_->SetInt(MapColumn(col), value, idx);
}

void clsRowReference::SetChar(int col, char value, int idx) {
    if (data_) data_->SetChar(MapColumn(col), value, idx);
}

void clsRowReference::SetBool(int col, bool value, int idx) {
    if (data_) data_->SetBool(MapColumn(col), value, idx);
}

void clsRowReference::SetInt64(int col, std::uint64_t value, int idx) {
    if (data_) data_->SetInt64(MapColumn(col), value, idx);
}

void clsRowReference::SetDouble(int col, double value, int idx) {
    if (data_) data_->SetDouble(MapColumn(col), value, idx);
}

void clsRowReference::SetCurrency(int col, const clsCurrency& value, int idx) {
    if (data_) data_->SetCurrency(MapColumn(col), value, idx);
}

void clsRowReference::SetDateTime(int col, const clsDateTime& value, int idx) {
    if (data_) data_->SetDateTime(MapColumn(col), value, idx);
}

int clsRowReference::AddField(clsField* field) {
    return data_ ? data_->AddField(field) : -1;
}

bool clsRowReference::RemoveField(int col) {
    return data_ && data_->RemoveField(col);
}

void clsRowReference::SetValues(const clsCStrings& texts, const quilbase::clsCInts& skipCols) {
    if (data_) data_->SetValues(texts, skipCols);
}

int clsRowReference::GetValues(clsCStrings& texts) const {
    return data_ ? data_->GetValues(texts) : 0;
}

int clsRowReference::GetColCount() const {
    return data_ ? data_->GetColCount() : 0;
}

// The column count of the data row's row set; a free data row's own count.
int clsRowReference::GetFieldCount() const {
    if (!data_) return 0;
    const clsRowSet* table = data_->GetOwner();
    return table ? table->GetColCount() : data_->GetFieldCount();
}

int clsRowReference::GetColWidth(int col) const {
    return data_ ? data_->GetColWidth(MapColumn(col)) : clsTableInfo::kDefaultWidth;
}

int clsRowReference::SetColWidth(int col, int width) {
    return data_ ? data_->SetColWidth(MapColumn(col), width) : width;
}

int clsRowReference::GetHeight() const {
    return data_ ? data_->GetHeight() : 0;
}

void clsRowReference::SetHeight(int h) {
    if (data_) data_->SetHeight(h);
}

int clsRowReference::GetPackedOffset(const clsString& buffer, int i, int count) const {
    return data_ ? data_->GetPackedOffset(buffer, i, count) : -1;
}

bool clsRowReference::ReadPacked(const clsString& buffer) {
    return data_ && data_->ReadPacked(buffer);
}

int clsRowReference::BuildFields(const clsTableInfo& definition) {
    return data_ ? data_->BuildFields(definition) : 0;
}

bool clsRowReference::TrimTexts() {
    return data_ && data_->TrimTexts();
}

bool clsRowReference::ExchangeFields(int i, int j) {
    return data_ && data_->ExchangeFields(i, j);
}

bool clsRowReference::MoveField(int from, int to) {
    return data_ && data_->MoveField(from, to);
}

std::uint32_t clsRowReference::GetWordMask(int col) const {
    return data_ ? data_->GetWordMask(col) : 0;
}

} // namespace zorvan
