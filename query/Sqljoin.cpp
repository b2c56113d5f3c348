// Sqljoin: selects whose from clause joins more tables. The first table is
// selected as for a single-table select and its columns are qualified with
// its name; each join clause then merges the rows of one more table, by a
// sort-merge on the field pairs after "on", into new data rows that copy the
// values of both sides. The result is not written through to the tables and
// stands on its own afterwards (no source, no column map).
//
// Join clause (blank-separated words):
//
//   kind [join] table on left=right [left=right ...]
//
//   kind: left 1, right 2, inner 3 (any case); a clause without "on" ends
//   the select with -3.
//
// Invariants:
//   1. Building joined rows never touches an auto-increment counter: the
//      rows are copies and take no value from any table's counter.
//   2. Every row of one side meets every row of the other side with an equal
//      key; a row of the kept side that meets none is emitted alone, with
//      empty cells on the other side.
//   3. A failed step leaves an empty row set and the select answers -1.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "query/Sqlstatements.h"
#include "table/Celltext.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Fieldtypes.h"
#include "table/Rowsetindex.h"
#include "table/Rowsetslots.h"
#include "table/Rowsort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <numeric>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zorvan {

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr int kJoinLeft = 1;
constexpr int kJoinRight = 2;
constexpr int kJoinInner = 3;

int JoinKind(const clsString& word) {
    if (word.Compare("left", false) == 0) return kJoinLeft;
    if (word.Compare("right", false) == 0) return kJoinRight;
    if (word.Compare("inner", false) == 0) return kJoinInner;
    return 0;
}

clsString TrimmedText(clsString text) {
    text.Trim();
    return text;
}

// The pairs left=right of a condition into two comma lists; reading stops at
// the first pair with a side missing ("a = b" gives no pair at all).
void ReadPairs(const clsString& condition, clsString& lefts, clsString& rights) {
    int pos = 0;
    while (pos >= 0 && pos < condition.Length()) {
        const clsString left = TrimmedText(quilbase::GetToken(condition, '=', pos));
        if (pos < 0) return;
        const clsString right = TrimmedText(quilbase::GetToken(condition, ' ', pos));
        if (left.IsEmpty() || right.IsEmpty()) return;
        if (!lefts.IsEmpty()) {
            lefts += ",";
            rights += ",";
        }
        lefts += left;
        rights += right;
    }
}

// The rows of a join are read in key order, which is no order in memory:
// without a prefetch every row read waits for memory.
using quilbase::Prefetch;

// How many rows ahead of the one being read a prefetch asks for its memory.
constexpr int kAhead = 8;

// The allocator of a list that is wholly written before it is read: growing
// it leaves its new items as the memory has them instead of zeroing them,
// which for the lists of many rows would cost as much memory traffic as
// writing them.
template <class T> struct Unfilled : std::allocator<T> {
    template <class U> struct rebind { using other = Unfilled<U>; };
    Unfilled() = default;
    template <class U> Unfilled(const Unfilled<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using WrittenList = std::vector<T, Unfilled<T>>;

// The list made n items long, none of them written.
template <class T> void Unwritten(WrittenList<T>& list, std::size_t n) {
    list.clear();
    list.resize(n);
}

// The classes of cell whose values a join carries itself (JoinSide::plain).
enum class PlainCell : unsigned char { kInt, kDouble, kText };

// The plain class of a column's cells, false for any other.
bool PlainClassOf(char letter, PlainCell& plain) {
    const std::unique_ptr<clsField> probe(NewFieldForLetter(letter));
    if (!probe) return false;
    const clsField& cell = *probe;
    const std::type_info& type = typeid(cell);
    if (type == typeid(clsTField<int>)) {
        plain = PlainCell::kInt;
    } else if (type == typeid(clsTField<double>)) {
        plain = PlainCell::kDouble;
    } else if (type == typeid(clsTField<clsString>)) {
        plain = PlainCell::kText;
    } else {
        return false;
    }
    return true;
}

// A text in two words: up to kInlineBytes bytes in the words themselves,
// their count in the last byte; a longer one as the address and length of
// its bytes in the cell it was read from (kLongText in the last byte).
constexpr unsigned char kLongText = 0xFF;
static_assert(CellText::kInlineBytes < kLongText && CellText::kInlineBytes < 16);

void StoreText(std::string_view text, std::uint64_t* words) {
    unsigned char bytes[16] = {};
    if (text.size() <= static_cast<std::size_t>(CellText::kInlineBytes)) {
        std::memcpy(bytes, text.data(), text.size());
        bytes[15] = static_cast<unsigned char>(text.size());
    } else {
        const char* data = text.data();
        const auto length = static_cast<std::uint32_t>(text.size());
        std::memcpy(bytes, &data, sizeof data);
        std::memcpy(bytes + 8, &length, sizeof length);
        bytes[15] = kLongText;
    }
    std::memcpy(words, bytes, sizeof bytes);
}

std::string_view PlainText(const std::uint64_t* words) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(words);
    if (bytes[15] != kLongText) return {reinterpret_cast<const char*>(bytes), bytes[15]};
    const char* data = nullptr;
    std::uint32_t length = 0;
    std::memcpy(&data, bytes, sizeof data);
    std::memcpy(&length, bytes + 8, sizeof length);
    return {data, length};
}

// One side of a join step, read in one pass in slot order, in which the
// rows of a table were mostly made one after the other, then put in key
// order: each row's cells as its GetField answers them, up to the
// joined rows' columns (cols per row, count of them the row has, -1 for no
// row), whether it is deleted or of no row set, and its key cells, or, as
// long as every key cell is a plain integer cell (integers), their values
// alone. The rows themselves only when a joined row copies them cell by
// cell (formula columns). When every slot holds a row, none of them
// deleted, each with the same count of cells (alike, sameCount), the lists
// of counts and of deletions are left empty: every row would read the same
// from them.
struct JoinSide {
    int cols = 0;
    WrittenList<const clsRow*> rows;
    WrittenList<const clsField*> cells;
    WrittenList<int> counts;
    WrittenList<char> deleted;
    WrittenList<char> owned;
    bool alike = false;
    int sameCount = 0;
    bool integers = true;
    WrittenList<const clsField*> keyCells;
    WrittenList<int> keyValues;
    WrittenList<const clsField*> sortCells;
    // When every row's cells are plain values of their joined columns'
    // classes (ReadJoinSide): the class of each column the rows have
    // (plain), and their values, words per row, in place of the cells.
    std::vector<PlainCell> plain;
    std::size_t words = 0;
    WrittenList<std::uint64_t> values;

    bool Present(int p) const { return alike || counts[static_cast<std::size_t>(p)] >= 0; }
    // The cells a joined row copies from row p, or null when it copies none.
    const clsField* const* CopiedCells(int p) const {
        return Deleted(p)
                   ? nullptr
                   : cells.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(cols);
    }
    int Count(int p) const {
        return alike ? sameCount : std::max(counts[static_cast<std::size_t>(p)], 0);
    }
    bool Deleted(int p) const { return !alike && deleted[static_cast<std::size_t>(p)] != 0; }
    // Brings row p's cells, or its plain values, into the cache. Always
    // inlined: out of line, the compiler takes a function that only
    // prefetches for one without effect and drops its calls.
    [[gnu::always_inline]] void PrefetchCells(int p) const {
        if (!values.empty()) {
            // The first and last of the row's words: at most two lines.
            const std::uint64_t* row = values.data() + static_cast<std::size_t>(p) * words;
            Prefetch(row);
            Prefetch(row + words - 1);
            return;
        }
        const std::size_t at = static_cast<std::size_t>(p) * static_cast<std::size_t>(cols);
        for (int c = 0; c < cols && at < cells.size(); ++c)
            if (const clsField* cell = cells[at + static_cast<std::size_t>(c)]) Prefetch(cell);
    }
};

// The value into the joined row's column, which always holds a cell, or a
// compact value, of its class.
template <class T, class Value> void PutValue(clsRowData& row, int col, const Value& value) {
    if (!row.PutHeld<T>(col, value)) quilbase::ThrowError("join: a column changed class");
}

// Writes row p's plain values (values) into the joined row's cells from
// column firstCol on, as a copy of the cells they were read from would.
void PutPlain(const JoinSide& side, clsRowData& row, int p, int firstCol) {
    const std::uint64_t* word = side.values.data() + static_cast<std::size_t>(p) * side.words;
    for (std::size_t c = 0; c < side.plain.size(); ++c) {
        const int col = firstCol + static_cast<int>(c);
        switch (side.plain[c]) {
        case PlainCell::kInt:
            PutValue<int>(row, col, static_cast<int>(static_cast<std::uint32_t>(*word++)));
            break;
        case PlainCell::kDouble:
            PutValue<double>(row, col, std::bit_cast<double>(*word++));
            break;
        case PlainCell::kText:
            PutValue<clsString>(row, col, PlainText(word));
            word += 2;
            break;
        }
    }
}

// The column of each key of an order list, or -1 for a key 0.
std::vector<int> SortColumns(const quilbase::clsCInts& orderList) {
    std::vector<int> columns;
    for (int k = 0; k < orderList.Count(); ++k) {
        const int key = orderList.ValueAt(k);
        columns.push_back(key > 0 ? key - 1 : (key < 0 ? -key - 1 : -1));
    }
    return columns;
}

// The rows of one side of a join step, slot by slot: the rows of a list or
// of a row set, as they answer for themselves (null for no row), or the
// data rows a select took without making references of them (SelectInto's
// picked), seen as those references would see them: through the select's
// column map (its row set's MapColumn), with as many cells as their table
// has columns, and owned by the select's row set.
class SideRows {
public:
    static SideRows Of(const quilbase::clsPCollection<clsRow>& list) {
        SideRows side;
        side.list_ = &list;
        return side;
    }
    static SideRows Of(const clsRowSet& rowSet) {
        SideRows side;
        side.rowSet_ = &rowSet;
        return side;
    }
    // columnMap: the select's row set's (GetColumnMap).
    static SideRows Picked(const std::vector<clsRowData*>& rows,
                           const quilbase::clsCInts& columnMap) {
        SideRows side;
        side.picked_ = &rows;
        side.mapped_ = columnMap.Count() > 0;
        for (int c = 0; c < columnMap.Count(); ++c)
            side.columns_.push_back(columnMap.ValueAt(c));
        return side;
    }

    int Count() const {
        if (picked_) return static_cast<int>(picked_->size());
        return list_ ? list_->Count() : rowSet_->GetRowCount();
    }
    clsRow* Row(int r) const {
        if (picked_) return (*picked_)[static_cast<std::size_t>(r)];
        return list_ ? list_->Get(r) : rowSet_->GetRow(r);
    }
    int FieldCount(const clsRow* row) const {
        if (!picked_) return row->GetFieldCount();
        const clsRowSet* table = Data(row)->clsRowData::GetOwner();
        return table ? table->GetColCount() : Data(row)->clsRowData::GetFieldCount();
    }
    const clsField* Cell(const clsRow* row, int col) const {
        return picked_ ? Data(row)->clsRowData::GetField(Column(col)) : row->GetField(col);
    }
    bool Owned(const clsRow* row) const { return picked_ || row->GetOwner() != nullptr; }
    // The data row whose plain values row shows, read there without a cell
    // (clsRowData::PlainAt, PlainIntAt), and col made the column there: a
    // picked row or a data row of its own. Null for a reference, which
    // answers through its cells.
    const clsRowData* Plain(const clsRow* row, int& col) const {
        if (picked_) {
            col = Column(col);
            return Data(row);
        }
        return typeid(*row) == typeid(clsRowData) ? Data(row) : nullptr;
    }
    // What a row reads its cells through: a reference's data row, a data
    // row's cells, or the block of its values for one that keeps them
    // compact (asking for its cells would make them).
    const void* Behind(clsRow* row) const {
        if (!picked_) return row->GetRowData();
        return Data(row)->KeepsValuesCompact() ? Data(row)->PlainIntPlace(Column(0)) : Cell(row, 0);
    }

private:
    SideRows() = default;
    // Every picked row is a data row.
    static const clsRowData* Data(const clsRow* row) { return static_cast<const clsRowData*>(row); }
    // As MapColumn answers.
    int Column(int col) const {
        if (!mapped_) return col;
        return col >= 0 && static_cast<std::size_t>(col) < columns_.size()
                   ? columns_[static_cast<std::size_t>(col)]
                   : -1;
    }

    const quilbase::clsPCollection<clsRow>* list_ = nullptr;
    const clsRowSet* rowSet_ = nullptr;
    const std::vector<clsRowData*>* picked_ = nullptr;
    bool mapped_ = false;
    std::vector<int> columns_;
};

// The key cells of slots 0..upTo-1 of the source.
void ReadKeyCells(JoinSide& side, int count, const SideRows& source,
                  const std::vector<int>& keyCols, int upTo) {
    const std::size_t keys = keyCols.size();
    side.keyCells.assign(static_cast<std::size_t>(count) * keys, nullptr);
    for (int r = 0; r < upTo; ++r)
        if (const clsRow* at = source.Row(r))
            for (std::size_t k = 0; k < keys; ++k)
                side.keyCells[static_cast<std::size_t>(r) * keys + k] = source.Cell(at, keyCols[k]);
}

// The plain class of each of n columns from firstCol on in letters, or none
// at all when one of them has another class.
std::vector<PlainCell> PlainClasses(const clsString& letters, int firstCol, int n) {
    std::vector<PlainCell> plain(static_cast<std::size_t>(std::max(n, 0)));
    for (int c = 0; c < n; ++c)
        if (firstCol + c >= letters.Length() ||
            !PlainClassOf(letters[firstCol + c], plain[static_cast<std::size_t>(c)]))
            return {};
    return plain;
}

// The words a row's plain values take.
std::size_t PlainWords(const std::vector<PlainCell>& plain) {
    std::size_t words = 0;
    for (const PlainCell cell : plain)
        words += cell == PlainCell::kText ? 2 : 1;
    return words;
}

// The value a plain class holds, as PlainAt gives it.
template <class Value> struct PlainOf;
template <> struct PlainOf<int> { using Type = int; };
template <> struct PlainOf<double> { using Type = double; };
template <> struct PlainOf<std::string_view> { using Type = clsString; };

// Writes the plain values of one row from word on, value(c, v) reading
// column c's into v (an int, a double or a text's view); false when a
// column holds no plain value of its class.
template <class ValueOf>
bool StorePlainRow(const std::vector<PlainCell>& plain, ValueOf value, std::uint64_t* word) {
    for (std::size_t c = 0; c < plain.size(); ++c) {
        const int col = static_cast<int>(c);
        switch (plain[c]) {
        case PlainCell::kInt: {
            int v = 0;
            if (!value(col, v)) return false;
            *word++ = static_cast<std::uint32_t>(v);
            break;
        }
        case PlainCell::kDouble: {
            double v = 0;
            if (!value(col, v)) return false;
            *word++ = std::bit_cast<std::uint64_t>(v);
            break;
        }
        case PlainCell::kText: {
            std::string_view v;
            if (!value(col, v)) return false;
            StoreText(v, word);
            word += 2;
            break;
        }
        }
    }
    return true;
}

// Row at's plain values from word on (StorePlainRow): read from its data
// row where it has one, which leaves a row of compact values without
// cells; else from its cells.
bool StorePlainRow(const std::vector<PlainCell>& plain, const SideRows& source, const clsRow* at,
                   std::uint64_t* word) {
    return StorePlainRow(
        plain,
        [&]<class Value>(int col, Value& v) {
            using T = typename PlainOf<Value>::Type;
            if (const clsRowData* data = source.Plain(at, col)) return data->PlainAt<T>(col, v);
            return PlainCellValue<T>(source.Cell(at, col), v);
        },
        word);
}

// Column col's integer key of row at, as IntKeyOf finds it in the cell:
// read from the row's data row where it holds a plain integer there.
CellKey IntKeyAt(const SideRows& source, const clsRow* at, int col, int& key) {
    int dataCol = col;
    if (const clsRowData* data = source.Plain(at, dataCol))
        if (data->PlainIntAt(dataCol, key)) return CellKey::Keyed;
    return IntKeyOf(source.Cell(at, col), key);
}

// Reads slots 0..count-1 of the source into side: the first cols cells of
// each, the key cells (keyCols), and the cells of the
// sort columns (-1: none) when they are not the key columns. Room is taken
// for width cells a row, the columns of the side's row set, and the read
// starts over with cols when a row has more. With plain, the plain class of
// each of those width columns, the rows' values go into values in place of
// their cells (JoinSide::plain), as long as every slot holds a row, none of
// them deleted, with a cell of its column's class in every column: else the
// read starts over without.
void ReadJoinSide(JoinSide& side, int count, const SideRows& source, int width, int cols,
                  const std::vector<int>& keyCols, const std::vector<int>& sortCols, bool cellsToo,
                  bool rowsToo, const std::vector<PlainCell>& plain = {}) {
    const std::size_t rows = static_cast<std::size_t>(count);
    const std::size_t keys = keyCols.size();
    const std::size_t sorts = sortCols == keyCols ? 0 : sortCols.size();
    side.cols = cellsToo ? std::min(width, cols) : 0;
    side.rows.assign(rowsToo ? rows : 0, nullptr);
    const bool values = side.cols > 0 && plain.size() == static_cast<std::size_t>(side.cols);
    side.plain = values ? plain : std::vector<PlainCell>();
    side.words = PlainWords(side.plain);
    const auto withoutValues = [&] {
        ReadJoinSide(side, count, source, width, cols, keyCols, sortCols, cellsToo, rowsToo);
    };
    // Every item of these is written below, row by row.
    Unwritten(side.values, rows * side.words);
    Unwritten(side.cells, values ? 0 : rows * static_cast<std::size_t>(side.cols));
    Unwritten(side.counts, rows);
    Unwritten(side.deleted, rows);
    Unwritten(side.owned, rows);
    side.alike = false;
    side.integers = true;
    side.keyValues.assign(rows * keys, 0);
    side.keyCells.clear();
    side.sortCells.assign(rows * sorts, nullptr);
    // The key cells of the rows up to the one read, once a key is not an
    // integer; the values go.
    const auto keepCells = [&](int upTo) {
        side.integers = false;
        WrittenList<int>().swap(side.keyValues);
        ReadKeyCells(side, count, source, keyCols, upTo);
    };
    for (int r = 0; r < count; ++r) {
        // The row object two steps ahead, and the data row behind the one
        // one step ahead (which the first prefetch brought in).
        if (r + 2 * kAhead < count) Prefetch(source.Row(r + 2 * kAhead));
        if (r + kAhead < count)
            if (clsRow* next = source.Row(r + kAhead)) Prefetch(source.Behind(next));
        if (r + kAhead / 2 < count && keys > 0)
            if (const clsRow* next = source.Row(r + kAhead / 2)) {
                int col = keyCols[0];
                const clsRowData* data = source.Plain(next, col);
                Prefetch(data ? data->PlainIntPlace(col) : source.Cell(next, keyCols[0]));
            }
        const clsRow* at = source.Row(r);
        const std::size_t i = static_cast<std::size_t>(r);
        if (!at && values) return withoutValues();
        const auto cellsOf =
            side.cells.begin() + static_cast<std::ptrdiff_t>(values ? 0 : i) * side.cols;
        if (!at) {
            side.counts[i] = -1;
            side.deleted[i] = 0;
            side.owned[i] = 0;
            std::fill_n(cellsOf, side.cols, nullptr);
            if (side.integers && keys > 0) keepCells(r);
            continue;
        }
        if (rowsToo) side.rows[i] = at;
        side.owned[i] = source.Owned(at);
        side.deleted[i] = at->IsDeleted();
        const int fields = source.FieldCount(at);
        if (fields > side.cols && side.cols < (cellsToo ? cols : 0)) {
            ReadJoinSide(side, count, source, cols, cols, keyCols, sortCols, cellsToo, rowsToo);
            return;
        }
        const int n = std::max(std::min(fields, side.cols), 0);
        side.counts[i] = n;
        if (values) {
            if (side.deleted[i] || n != side.cols ||
                !StorePlainRow(side.plain, source, at, side.values.data() + i * side.words))
                return withoutValues();
        } else {
            for (int c = 0; c < n; ++c)
                cellsOf[c] = source.Cell(at, c);
            std::fill(cellsOf + n, cellsOf + side.cols, nullptr);
        }
        for (std::size_t k = 0; k < keys && side.integers; ++k)
            if (IntKeyAt(source, at, keyCols[k], side.keyValues[i * keys + k]) != CellKey::Keyed)
                keepCells(r);
        if (!side.integers)
            for (std::size_t k = 0; k < keys; ++k)
                side.keyCells[i * keys + k] = source.Cell(at, keyCols[k]);
        for (std::size_t k = 0; k < sorts; ++k)
            if (sortCols[k] >= 0) side.sortCells[i * sorts + k] = source.Cell(at, sortCols[k]);
    }
    side.alike = count > 0 && side.counts[0] >= 0 &&
                 std::all_of(side.counts.begin(), side.counts.end(),
                             [&](int n) { return n == side.counts[0]; }) &&
                 std::none_of(side.deleted.begin(), side.deleted.end(),
                              [](char deleted) { return deleted != 0; });
    if (side.alike) {
        side.sameCount = side.counts[0];
        WrittenList<int>().swap(side.counts);
        WrittenList<char>().swap(side.deleted);
    }
}

// Puts the rows of one list (width items a row; none at all when it is
// empty) in their places: the row of slot s goes to position places[s]. The
// list is read as it stands and each row written where it goes: read in key
// order instead, a list of many rows would wait for memory at each row,
// while a write that misses holds up nothing after it. The lists go one at
// a time, so at most one of them is held twice. Every row of the new list
// is written (places holds each position once), so it is not zeroed first:
// past a core's own cache, zeroing a list of 10^5 rows cost as much as
// writing it.
template <class List>
void PutInPlaces(const WrittenList<int>& places, List& items, std::size_t width) {
    using T = typename List::value_type;
    if (items.empty()) return;
    const std::size_t n = places.size();
    List placed(n * width);
    const T* from = items.data();
    T* to = placed.data();
    for (std::size_t s = 0; s < n; ++s) {
        T* row = to + static_cast<std::size_t>(places[s]) * width;
        for (std::size_t k = 0; k < width; ++k)
            row[k] = from[s * width + k];
    }
    items.swap(placed);
}

// Puts the side's rows in key order: by the order list as Sort would put
// them (Rowsort.h), or as they stand when they stand sorted already (no
// list). Ordering is the step of a join that grows faster than its rows:
// its counters and its lists fit a core's own cache at 10^4 rows and not at
// 10^5, where each row written at random waits for its line. So integer
// keys give each row its place in one counting pass (PlaceByIntValues),
// rather than the slots in key order and then the places read back from
// them, and the lists go to their places without being zeroed first.
void OrderJoinSide(JoinSide& side, int count, const std::vector<int>& keyCols,
                   const quilbase::clsCInts* orderList) {
    if (!orderList || orderList->Count() == 0 || count < 2) {
        WrittenList<const clsField*>().swap(side.sortCells);
        return;
    }
    // Where each slot's row goes.
    WrittenList<int> places(static_cast<std::size_t>(count));
    if (side.sortCells.empty() && side.integers && SortColumns(*orderList) == keyCols) {
        PlaceByIntValues(*orderList, side.keyValues, places);
    } else {
        std::vector<int> order(static_cast<std::size_t>(count));
        std::iota(order.begin(), order.end(), 0);
        SortByKeyCells(*orderList, side.sortCells.empty() ? side.keyCells : side.sortCells, order);
        for (std::size_t p = 0; p < order.size(); ++p)
            places[static_cast<std::size_t>(order[p])] = static_cast<int>(p);
    }
    WrittenList<const clsField*>().swap(side.sortCells);
    const std::size_t keys = keyCols.size();
    PutInPlaces(places, side.rows, 1);
    PutInPlaces(places, side.cells, static_cast<std::size_t>(side.cols));
    PutInPlaces(places, side.counts, 1);
    PutInPlaces(places, side.deleted, 1);
    PutInPlaces(places, side.owned, 1);
    PutInPlaces(places, side.keyCells, keys);
    PutInPlaces(places, side.keyValues, keys);
    PutInPlaces(places, side.values, side.words);
}

// Whether a list of field names reads the same to Sort as it does to a
// select's order by clause, which reshapes blanks and some signs: letters,
// digits and "_", ".", "," only.
bool PlainNames(const clsString& names) {
    for (int i = 0; i < names.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(names[i]);
        if (!(c >= 0x80 || quilbase::IsAsciiAlnum(c) || c == '_' || c == '.' || c == ','))
            return false;
    }
    return true;
}

// The sort-merge of one join step: both sides put in order by their sort
// keys (leftOrder, rightOrder: the order lists Sort would sort them by, or
// null for a side whose rows stand in order already) and merged by their key
// columns; joined rows are appended to target, right cells from
// firstRightCol on, after reserve(n) has made room for n rows (at least the
// rows the merge makes, when integer keys let them be counted first). When
// joined rows copy their sides cell by cell (formula columns), the sides are
// rows that answer for themselves: a picked row would answer through no
// column map.
template <class Reserve>
void MergeJoin(clsRowSet& target, int kind, const SideRows& leftSource,
               const std::vector<int>& leftCols, const quilbase::clsCInts* leftOrder,
               const SideRows& rightSource, const std::vector<int>& rightCols,
               const quilbase::clsCInts* rightOrder, int firstRightCol, Reserve reserve) {
    const int leftCount = leftSource.Count();
    const int rightCount = rightSource.Count();
    const bool keepRight = kind == kJoinRight;
    // Without formula columns a joined cell is a plain copy of its side's.
    const bool copiesOnly = target.GetDefinition().GetTypeLetters().Find(kFormulaLetter) < 0;
    // Every row's cells and key cells, read once: the merge compares a row
    // many times and a joined row copies it, and in key order each read of
    // a row would wait for memory. A row of no row set compares below any
    // other, as CompareField has it.
    const std::size_t keys = leftCols.size();
    const int columns = target.GetColCount();
    JoinSide left;
    JoinSide right;
    // Plain values travel without their cells (JoinSide::plain).
    const clsString& letters = target.GetDefinition().GetTypeLetters();
    const int leftWidth = std::min(firstRightCol, columns);
    ReadJoinSide(left, leftCount, leftSource, firstRightCol, columns, leftCols,
                 leftOrder ? SortColumns(*leftOrder) : leftCols, copiesOnly, !copiesOnly,
                 copiesOnly ? PlainClasses(letters, 0, leftWidth) : std::vector<PlainCell>());
    ReadJoinSide(right, rightCount, rightSource, columns - firstRightCol, columns - firstRightCol,
                 rightCols, rightOrder ? SortColumns(*rightOrder) : rightCols, copiesOnly,
                 !copiesOnly,
                 copiesOnly ? PlainClasses(letters, firstRightCol, columns - firstRightCol)
                            : std::vector<PlainCell>());
    // Keys all held in integer cells (the usual ids) on rows of a row set
    // compare as the cells would, by value, without a call per comparison;
    // else the cells compare, those of a side read as values too.
    const bool integers =
        keys > 0 &&
        std::all_of(left.owned.begin(), left.owned.end(), [](char owned) { return owned != 0; }) &&
        left.integers && right.integers;
    // Only the left side's owners are compared, and only between cells.
    WrittenList<char>().swap(right.owned);
    if (integers) WrittenList<char>().swap(left.owned);
    if (!integers && left.keyCells.empty())
        ReadKeyCells(left, leftCount, leftSource, leftCols, leftCount);
    if (!integers && right.keyCells.empty())
        ReadKeyCells(right, rightCount, rightSource, rightCols, rightCount);
    OrderJoinSide(left, leftCount, leftCols, leftOrder);
    OrderJoinSide(right, rightCount, rightCols, rightOrder);
    const auto compare = [&](int l, int r) {
        if (integers) {
            const int* a = left.keyValues.data() + static_cast<std::size_t>(l) * keys;
            const int* b = right.keyValues.data() + static_cast<std::size_t>(r) * keys;
            for (std::size_t k = 0; k < keys; ++k)
                if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
            return 0;
        }
        int c = 0;
        for (std::size_t k = 0; k < keys && c == 0; ++k) {
            const clsField* a = left.keyCells[static_cast<std::size_t>(l) * keys + k];
            const clsField* b = right.keyCells[static_cast<std::size_t>(r) * keys + k];
            if (!left.owned[static_cast<std::size_t>(l)])
                c = -1;
            else
                c = !a ? (b ? -1 : 0) : a->CompareSameType(b);
        }
        return c;
    };
    // The merge, handing each joined row to emit(i, j, emitLeft, emitRight).
    const auto merge = [&](auto emit) {
        int i = 0;
        int j = 0;
        int markLeft = 0;
        int markRight = 0;
        bool matched = false;
        while (i < leftCount || j < rightCount) {
            const bool leftRow = i < leftCount && left.Present(i);
            const bool rightRow = j < rightCount && right.Present(j);
            const int c = leftRow && rightRow ? compare(i, j) : 0;
            const bool equal = leftRow && rightRow && c == 0;
            bool emitLeft = false;
            bool emitRight = false;
            if (kind == kJoinLeft) {
                emitLeft = leftRow && (equal || (!matched && (!rightRow || c < 0)));
                emitRight = emitLeft && equal;
            } else if (kind == kJoinInner) {
                emitLeft = emitRight = equal;
            } else {
                emitRight = rightRow && (equal || (!matched && (!leftRow || c > 0)));
                emitLeft = emitRight && equal;
            }
            if (emitLeft || emitRight) emit(i, j, emitLeft, emitRight);
            // The mark takes the other side back to the start of a run of
            // equal keys, so that every row meets every equal row.
            if (!keepRight) {
                if (rightRow && c >= 0) {
                    ++j;
                    matched = c == 0;
                    if (c > 0) markRight = j;
                } else {
                    ++i;
                    matched = false;
                    j = markRight;
                }
            } else {
                if (leftRow && c <= 0) {
                    ++i;
                    matched = c == 0;
                    if (c < 0) markLeft = i;
                } else {
                    ++j;
                    matched = false;
                    i = markLeft;
                }
            }
        }
    };
    // Integer keys are compared from the values alone, so counting the
    // joined rows first costs little and spares the growing of the list.
    int joined = 0;
    if (integers) merge([&](int, int, bool, bool) { ++joined; });
    reserve(joined);
    merge([&](int i, int j, bool emitLeft, bool emitRight) {
        // A plain data row: a joined row takes nothing from any counter.
        auto* row = new clsRowData(&target, !copiesOnly);
        if (target.AppendRow(row) < 0) quilbase::ThrowError("clsPCollection: not enough memory");
        if (copiesOnly) {
            // The rows the next steps copy, on their way into the cache.
            if (i + kAhead < leftCount) left.PrefetchCells(i + kAhead);
            if (j + kAhead < rightCount) right.PrefetchCells(j + kAhead);
            // A side of plain values leaves its columns empty here and
            // fills them after.
            const bool leftCells = emitLeft && left.plain.empty();
            const bool rightCells = emitRight && right.plain.empty();
            row->BuildJoined(
                leftCells ? left.CopiedCells(i) : nullptr, leftCells ? left.Count(i) : 0,
                rightCells ? right.CopiedCells(j) : nullptr, rightCells ? right.Count(j) : 0,
                firstRightCol, (emitLeft && left.Deleted(i)) || (emitRight && right.Deleted(j)));
            if (emitLeft && !leftCells) PutPlain(left, *row, i, 0);
            if (emitRight && !rightCells) PutPlain(right, *row, j, firstRightCol);
        } else {
            if (emitLeft) row->CopyFrom(left.rows[static_cast<std::size_t>(i)], 0, false);
            if (emitRight)
                row->CopyFrom(right.rows[static_cast<std::size_t>(j)], firstRightCol, false);
        }
    });
}

// The rows a select took become the references it would have made of them
// in its row set.
void AddReferences(clsRowSet& rowSet, const std::vector<clsRowData*>& rows) {
    clsRowSetSlots::TryReserve(rowSet, rowSet.GetRowCount() + static_cast<int>(rows.size()));
    for (clsRowData* row : rows)
        if (rowSet.AddRowReference(row) < 0)
            quilbase::ThrowError("clsPCollection: not enough memory");
}

// One join step (clsSqlStatements::Join). picked: the rows the first select
// took for this row set without making references of them (SelectInto),
// which the step reads as those references would read; null when the row
// set holds its rows.
int JoinStep(clsRowSet& rowSet, int kind, const clsString& selectList, const clsString& leftFields,
             const clsString& rightFields, const clsString& table,
             const std::vector<clsRowData*>* picked);

} // namespace

int SelectWithJoins(clsRowSet& rowSet, const clsStrings& clauses, const clsString& joinPart,
                    SelectOptions options) {
    clsTableHost* archive = rowSet.GetArchive();
    const clsString table = quilbase::GetFirstToken(TrimmedText(clauses.ValueOf("from ")), ' ');
    const clsRowSet* first = archive ? archive->FindRowSet(table) : nullptr;
    // A linked database answers the select itself; the join part is dropped.
    if (first && !first->GetDefinition().GetOdbcDatabase().IsEmpty())
        return SelectInto(rowSet, clauses, options);
    // Joined rows are copies: a delete through them would reach every row of
    // the first table, so it is refused.
    if (options.deleteMode) return -1;

    const clsString list = TrimmedText(clauses.ValueOf("select "));
    clsStrings firstClauses;
    firstClauses.Put("select ", list);
    firstClauses.Put("from ", table);
    const clsString having = TrimmedText(clauses.ValueOf("having "));
    if (!having.IsEmpty()) firstClauses.Put("where ", having);
    // The rows the first select takes are read by the first join step as
    // they stand, without references of them in this row set; references
    // are made only when no join step comes.
    std::vector<clsRowData*> firstRows;
    if (SelectInto(rowSet, firstClauses, {}, &firstRows) < 0) return -1;
    // A table whose qualified names would pass clsTableInfo::kMaxPrefixedName
    // is not joined.
    if (!rowSet.SetPrefix(table + ".", true)) {
        rowSet.Clear();
        return -1;
    }

    clsStrings words;
    words.Split(joinPart, ' ', clsStrings::kSplitValue, {.trim = true});
    int w = 0;
    bool joinedOnce = false;
    while (w < words.Count()) {
        const int kind = JoinKind(words.ValueAt(w++));
        if (kind == 0) continue;
        if (w < words.Count() && words.ValueAt(w).Compare("join", false) == 0) ++w;
        const clsString joined = w < words.Count() ? words.ValueAt(w++) : clsString();
        if (w >= words.Count() || words.ValueAt(w).Compare("on", false) != 0) {
            rowSet.Clear();
            return -3;
        }
        ++w;
        clsString condition;
        for (; w < words.Count() && JoinKind(words.ValueAt(w)) == 0; ++w)
            condition += words.ValueAt(w) + " ";
        clsString lefts;
        clsString rights;
        ReadPairs(condition, lefts, rights);
        const std::vector<clsRowData*>* picked =
            joinedOnce || rowSet.GetRowCount() > 0 ? nullptr : &firstRows;
        joinedOnce = true;
        if (JoinStep(rowSet, kind, list, lefts, rights, joined, picked) < 0) {
            rowSet.Clear();
            return -1;
        }
    }
    if (!joinedOnce) AddReferences(rowSet, firstRows);
    if (!SelectRows(rowSet, TrimmedText(clauses.ValueOf("where ")),
                    {.firstOnly = options.firstOnly, .inPlace = true}))
        return -1;
    const clsString order = TrimmedText(clauses.ValueOf("order by "));
    if (!order.IsEmpty() && !rowSet.Sort(order)) return -1;
    rowSet.First();
    return rowSet.GetRowCount();
}

namespace {

int JoinStep(clsRowSet& rowSet, int kind, const clsString& selectList, const clsString& leftFields,
             const clsString& rightFields, const clsString& table,
             const std::vector<clsRowData*>* picked) {
    if (kind != kJoinLeft && kind != kJoinRight && kind != kJoinInner) return -1;
    clsStrings lefts;
    clsStrings rights;
    lefts.Split(leftFields, ',', clsStrings::kSplitValue, {.trim = true});
    rights.Split(rightFields, ',', clsStrings::kSplitValue, {.trim = true});
    if (lefts.Count() != rights.Count()) return -1;
    std::vector<int> leftCols;
    for (int k = 0; k < lefts.Count(); ++k) {
        leftCols.push_back(rowSet.FindField(lefts.ValueAt(k)));
        if (leftCols.back() < 0) {
            rowSet.Clear();
            return -1;
        }
    }
    try {
        rowSet.GetOrderList().Clear({.deleteItems = true});
        const clsString qualifier = table + ".";
        clsString list = selectList;
        list.Replace(qualifier, clsString(), {.caseSensitive = false});
        clsString rightList = rightFields;
        rightList.Replace(qualifier, clsString(), {.caseSensitive = false});

        // Rows that all belong to the row set they are sorted in are put in
        // order by the merge, from the cells it reads of them in slot order
        // anyway, exactly as Sort would order them (Rowsort.h); other rows
        // are sorted here.
        bool leftOwn = (picked ? static_cast<int>(picked->size()) : rowSet.GetRowCount()) > 1;
        for (int i = 0; leftOwn && !picked && i < rowSet.GetRowCount(); ++i)
            leftOwn = rowSet.GetRow(i) == nullptr || rowSet.GetRow(i)->GetOwner() == &rowSet;
        if (leftOwn) {
            if (!ReadOrderList(rowSet, leftFields, rowSet.GetOrderList())) {
                rowSet.Clear();
                return -1;
            }
            rowSet.NoteRowsChanged();
            rowSet.SetCurrentRow(0);
        } else if (!rowSet.Sort(leftFields)) {
            rowSet.Clear();
            return -1;
        }

        // The joined table's rows, sorted by the right fields alike. A list
        // Sort would read otherwise than the order by clause of a select, or
        // a linked database, which answers that clause itself, go through
        // the select's order by as it stands. Without one, the select hands
        // over the rows it takes rather than making references of them; a
        // select that makes rows of its own keeps them.
        clsTableHost* archive = rowSet.GetArchive();
        const clsRowSet* joinedTable = archive ? archive->FindRowSet(table) : nullptr;
        const bool rightPlain = PlainNames(rightList) && joinedTable &&
                                joinedTable->GetDefinition().GetOdbcDatabase().IsEmpty();
        clsSqlRowSet other(archive);
        std::vector<clsRowData*> otherPicked;
        clsString statement = "select " + list + " from " + table;
        if (!rightList.IsEmpty() && !rightPlain) statement += " order by " + rightList;
        if ((rightPlain ? SelectPicking(other, statement, otherPicked) : other.Execute(statement)) <
            0) {
            rowSet.Clear();
            return -1;
        }
        bool rightPicked = rightPlain && other.GetRowCount() == 0;
        const int rightCount =
            rightPicked ? static_cast<int>(otherPicked.size()) : other.GetRowCount();
        bool rightOwn = false;
        quilbase::clsCInts rightOrder;
        if (rightPlain && !rightList.IsEmpty() && rightCount > 1) {
            rightOwn = true;
            for (int i = 0; rightOwn && !rightPicked && i < rightCount; ++i)
                rightOwn = other.GetRow(i) && other.GetRow(i)->GetOwner() == &other;
            if (rightOwn ? !ReadOrderList(other, rightList, rightOrder) : !other.Sort(rightList)) {
                rowSet.Clear();
                return -1;
            }
        }
        std::vector<int> rightCols;
        rights.Split(rightList, ',', clsStrings::kSplitValue, {.trim = true});
        for (int k = 0; k < rights.Count(); ++k) {
            rightCols.push_back(other.FindField(rights.ValueAt(k)));
            if (rightCols.back() < 0) {
                rowSet.Clear();
                return -1;
            }
        }
        if (!other.SetPrefix(qualifier, true)) {
            rowSet.Clear();
            return -1;
        }

        // Joined rows with formula columns copy their sides cell by cell,
        // from rows that answer for themselves: the references the selects
        // would have made.
        if (rowSet.GetDefinition().GetTypeLetters().Find(kFormulaLetter) >= 0 ||
            other.GetDefinition().GetTypeLetters().Find(kFormulaLetter) >= 0) {
            if (picked) AddReferences(rowSet, *picked);
            if (rightPicked) AddReferences(other, otherPicked);
            picked = nullptr;
            rightPicked = false;
        }

        // The left rows leave this row set; the private list owns them.
        quilbase::clsPCollection<clsRow> leftRows{1};
        clsRowSetSlots::TakeRows(rowSet, leftRows);
        const int n = rowSet.GetColCount();
        for (int c = 0; c < other.GetColCount(); ++c)
            rowSet.AddField(other.GetFieldName(c), other.GetFieldType(c), clsString(), false);

        // Room for the rows a left or right join keeps at least, or for the
        // rows the merge counted, at once.
        const SideRows leftSide =
            picked ? SideRows::Picked(*picked, rowSet.GetColumnMap()) : SideRows::Of(leftRows);
        const SideRows rightSide =
            rightPicked ? SideRows::Picked(otherPicked, other.GetColumnMap()) : SideRows::Of(other);
        MergeJoin(rowSet, kind, leftSide, leftCols, leftOwn ? &rowSet.GetOrderList() : nullptr,
                  rightSide, rightCols, rightOwn ? &rightOrder : nullptr, n, [&](int joined) {
                      clsRowSetSlots::Reserve(
                          rowSet, std::max({leftSide.Count(), rightSide.Count(), joined}));
                  });
    } catch (const std::exception&) {
        rowSet.Clear();
        return -1;
    }
    // The rows are copies now: the result no longer reads through a source.
    rowSet.SetSource(nullptr);
    rowSet.GetColumnMap().Clear({.deleteItems = true});
    rowSet.First();
    return rowSet.GetRowCount();
}

} // namespace

int clsSqlStatements::Join(clsRowSet& rowSet, int kind, const clsString& selectList,
                           const clsString& leftFields, const clsString& rightFields,
                           const clsString& table) {
    return JoinStep(rowSet, kind, selectList, leftFields, rightFields, table, nullptr);
}

} // namespace zorvan
