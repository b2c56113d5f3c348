// Tableblock: one table of the archive file as a table block. Part of
// clsRowSet.
//
// Every integer is a varint; every counted text (varint length, bytes) passes
// the keyed transform (read back from format 27 on; formulas always).
//
//   #   part                  form                       present
//   1   begin marker          0x12435687 (repeats skipped)  always
//   2   flags                 varint                     always
//   3   table name            counted text               always
//   4   field count           varint                     always
//   5   row count             varint                     always
//   6   field names           counted text, "," joined   always
//   7   type letters          counted text               always
//   8   rows                  row records, file form     always
//   9   folder                varint                     always
//   10  default order         counted text               0x001
//   11  column widths         varint per field (0..700)  0x002
//   12  auto-increment col    varint                     0x008, format >= 9
//   13  auto-increment ctr    varint                     0x008
//   14  legacy pairs          n, then 2n varints         0x010 (read only)
//   15  key fields            counted text               0x020
//   16  filter                counted text               14..16 always;
//                                                        >= 17 with 0x040
//   17  ODBC database         counted text               0x080
//   18  linked fields         counted text               0x200
//   19  extra text            counted text               0x400
//   20  formulas              counted text               0x800
//   21  end marker            0xBACDFE00                 always
//
// Flag 0x004: row records carry a status byte; 0x100: ODBC statement.
// Delta records: byte 6, varint row id, a row record; byte 7 ends them.
//
// Invariants:
//   1. A block is written only when its field names and letters read back as
//      written (part 6 is parsed as a field list with inline types);
//      otherwise WriteTable answers false and the save keeps the old file.
//   2. The scan past a damaged block stops at the end of the file.
//   3. The rows' records are read a batch at a time (Rowbatch.h): their
//      values unscrambled together where the file holds them, then read there
//      as with the key 0 (clsRowData::ReadHeldRecord, each cell by its class).
//      A row that refuses its record gives the batch's bytes back
//      to the file before anything else reads them, so the scan past the
//      damage meets the bytes it always met.
//   4. The ids the rows read move the epoch of ids (clsRow::IdEpoch) once
//      for the block, however its reading ends; the auto-increment counter
//      takes the largest value of its column from the rows as they are
//      read, a column of other than plain integer cells from a pass after.
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "table/Fieldtypes.h"
#include "table/Rowbatch.h"
#include "table/Rowsetindex.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace zorvan {

using quilbase::clsFile;
using quilbase::clsString;

namespace {

enum BlockFlags : int {
    kHasOrder = 0x001,
    kHasWidths = 0x002,
    kRowStatus = 0x004,
    kHasAutoInc = 0x008,
    kLegacyPairs = 0x010,
    kHasKeys = 0x020,
    kFilterOn = 0x040,
    kHasOdbc = 0x080,
    kOdbcStatement = 0x100,
    kHasLinked = 0x200,
    kHasExtra = 0x400,
    kHasFormulas = 0x800,
};

constexpr int kMaxWidth = 700;
constexpr int kDefaultWidth = clsTableInfo::kDefaultWidth;
constexpr int kDeltaRecord = 6;
constexpr int kDeltaEnd = 7;

// Reads a varint or raises: a cut-off block is a damaged one.
int NeedVarInt(clsFile& file) {
    int value = 0;
    if (!file.ReadVarInt(value)) quilbase::ThrowError("clsRowSet: truncated table block");
    return value;
}

clsString NeedText(clsFile& file, std::uint32_t keyA, std::uint32_t keyB, bool transformed) {
    clsString text;
    const bool ok = transformed ? file.ReadString(keyA, keyB, text) : text.ReadCounted(file);
    if (!ok) quilbase::ThrowError("clsRowSet: truncated table block");
    return text;
}

// The field names and letters as the reader will take them back from the
// block: it parses the names as a field list, so a name that list cannot
// carry would make the whole file unreadable.
bool ReadsBack(const clsTableInfo& def, const clsString& names) {
    clsTableInfo back;
    back.Set(nullptr, {.fields = names.c_str(), .letters = def.GetTypeLetters().c_str()});
    if (back.GetFieldCount() != def.GetFieldCount() ||
        !(back.GetTypeLetters() == def.GetTypeLetters()))
        return false;
    for (int i = 0; i < def.GetFieldCount(); ++i)
        if (!(back.GetFieldName(i) == def.GetFieldName(i)) ||
            !IsStoredLetter(def.GetTypeLetters()[i]))
            return false;
    return true;
}

// Every column of the row has its cell: the row's read skips a missing one,
// which a batch does not expect.
bool HasEveryCell(const clsRow& row, int columns) {
    if (row.GetFieldCount() != columns) return false;
    for (int col = 0; col < columns; ++col) {
        CompactCell view;
        if (!row.ViewField(col, view)) return false;
    }
    return true;
}

// The row's value in the auto-increment column, as GetInt answers it: an
// integer cell's own value (the text GetInt would parse is made from it),
// any other cell's through GetInt.
int AutoIncValue(const clsRow& row, int col) {
    int value = 0;
    CompactCell view;
    if (IntKeyOf(row.ViewField(col, view), value) == CellKey::Keyed) return value;
    return row.GetInt(col, 0);
}

// The largest value of each integer column over the rows of a block, taken
// as each row is read, while its cells are at hand: the auto-increment
// column is named after the rows, and a pass over them then finds them gone
// from the processor's caches.
class LargestInts {
public:
    // laidOut, when not null, is the layout of the letters, which most rows
    // of the block have: their values are read at its offsets, or in their
    // compact block, without a look at each cell's class.
    LargestInts(const clsString& letters, const RowCellLayout* laidOut) : laidOut_(laidOut) {
        constexpr auto kInt = static_cast<std::uint8_t>(FieldKind::Int);
        for (int col = 0; col < letters.Length(); ++col) {
            if (CellClassForLetter(letters[col]) != kInt) continue;
            const auto at = static_cast<std::size_t>(col);
            if (laidOut_ && (at >= laidOut_->classes.size() || laidOut_->classes[at] != kInt))
                laidOut_ = nullptr;
            columns_.push_back({col, INT_MIN, true, laidOut_ ? laidOut_->offsets[at] : 0, 0});
        }
        // Where each column's value lies in a compact row that keeps them all.
        if (laidOut_ && laidOut_->compacts) {
            std::uint32_t before = 0;
            auto column = columns_.begin();
            for (std::size_t col = 0; col < laidOut_->compactWidth.size(); ++col) {
                if (column != columns_.end() && static_cast<std::size_t>(column->col) == col)
                    (column++)->compactOffset = before;
                before += laidOut_->compactWidth[col];
            }
        }
    }
    // The row's values, as AutoIncValue answers them (a plain integer
    // cell's own value); a column whose cell is not one there is known no
    // more.
    void Take(const clsRowData& row) {
        if (const char* block = laidOut_ ? row.BlockLaidOutBy(*laidOut_) : nullptr) {
            // Each column's cell is a plain integer cell of the layout.
            for (Column& column : columns_) {
                const auto* cell = reinterpret_cast<const clsField*>(block + column.offset);
                column.largest =
                    std::max(column.largest, static_cast<const clsTField<int>*>(cell)->Held());
            }
            return;
        }
        if (const char* values = laidOut_ ? row.WholeCompactValues(*laidOut_) : nullptr) {
            // Each column's value at its place in a row that keeps them all.
            for (Column& column : columns_) {
                int held;
                std::memcpy(&held, values + column.compactOffset, sizeof held);
                column.largest = std::max(column.largest, held);
            }
            return;
        }
        if (laidOut_ && row.CompactLayout() == laidOut_) {
            // Each column a plain integer value of the layout: the row's
            // values walked once, the columns met in their order.
            auto column = columns_.begin();
            row.VisitCompact([&](std::size_t col, const char* value) {
                if (column == columns_.end() || static_cast<std::size_t>(column->col) != col)
                    return;
                int held;
                std::memcpy(&held, value, sizeof held);
                column->largest = std::max(column->largest, held);
                ++column;
            });
            return;
        }
        for (Column& column : columns_) {
            int value = 0;
            if (row.PlainIntAt(column.col, value))
                column.largest = std::max(column.largest, value);
            else
                column.known = false;
        }
    }
    // counter raised to the largest value of col, and true, when col's
    // values are known; false, counter untouched, otherwise.
    bool Of(int col, int& counter) const {
        for (const Column& column : columns_)
            if (column.col == col && column.known) {
                counter = std::max(counter, column.largest);
                return true;
            }
        return false;
    }

private:
    struct Column {
        int col;
        int largest; // INT_MIN: no row yet
        bool known;
        std::uint32_t offset;        // of the cell in a block of laidOut_
        std::uint32_t compactOffset; // of the value in a compact row keeping all
    };
    const RowCellLayout* laidOut_;
    std::vector<Column> columns_;
};

} // namespace

bool clsRowSet::WriteTable(clsFile& file, int key, bool definitionOnly, bool modifiedOnly) {
    if (GetName().IsEmpty()) return false;
    const auto keyA = static_cast<std::uint32_t>(key);
    const auto keyB = static_cast<std::uint32_t>(key < 0 ? -1 : 0);
    const auto writes = [&](const clsRow* row) {
        if (!row || row->IsMarked()) return false;
        return modifiedOnly ? row->IsModified() : !row->IsDeleted();
    };
    int count = 0;
    if (!definitionOnly)
        for (int i = 0; i < rows_.Count(); ++i) {
            clsRow* row = rows_.Get(i);
            if (!writes(row)) continue;
            ++count;
            // Whether or not the file is finished, it may hold the row now.
            row->NoteWritten();
        }
    try {
        if (modifiedOnly && count == 0) return file.WriteVarInt(kPlaceholder) > 0;
        const clsTableInfo& def = definition_;
        const clsString names = def.GetFieldsText();
        if (!ReadsBack(def, names)) return false;
        int flags = kHasWidths;
        if (!def.GetDefaultOrder().IsEmpty()) flags |= kHasOrder;
        if (def.GetAutoIncColumn() >= 0) flags |= kHasAutoInc;
        if (!def.GetKeyFields().IsEmpty()) flags |= kHasKeys;
        if (def.GetFilterOn()) flags |= kFilterOn;
        if (!def.GetOdbcDatabase().IsEmpty()) flags |= kHasOdbc;
        if (def.GetOdbcStatement()) flags |= kOdbcStatement;
        const clsString linked = def.GetLinkedFieldsText();
        const clsString formulas = def.GetFormulasText();
        if (!linked.IsEmpty()) flags |= kHasLinked;
        if (!def.GetExtraText().IsEmpty()) flags |= kHasExtra;
        if (!formulas.IsEmpty()) flags |= kHasFormulas;

        bool ok = file.WriteVarInt(kBeginMarker) > 0 && file.WriteVarInt(flags) > 0 &&
                  file.WriteString(keyA, keyB, def.GetName()) &&
                  file.WriteVarInt(def.GetFieldCount()) > 0 && file.WriteVarInt(count) > 0 &&
                  file.WriteString(keyA, keyB, names) &&
                  file.WriteString(keyA, keyB, def.GetTypeLetters());
        if (!ok) return false;
        for (int i = 0; i < rows_.Count() && !definitionOnly; ++i) {
            const clsRow* row = rows_.Get(i);
            if (writes(row) && !row->WriteToFile(key, static_cast<int>(keyB), file, modifiedOnly))
                return false;
        }
        ok = file.WriteVarInt(def.GetFolder()) > 0;
        if (ok && (flags & kHasOrder)) ok = file.WriteString(keyA, keyB, def.GetDefaultOrder());
        for (int i = 0; ok && i < def.GetFieldCount(); ++i) {
            const int w = def.GetWidth(i);
            ok = file.WriteVarInt(w >= 0 && w <= kMaxWidth ? w : kDefaultWidth) > 0;
        }
        if (ok && (flags & kHasAutoInc))
            ok = file.WriteVarInt(def.GetAutoIncColumn()) > 0 &&
                 file.WriteVarInt(def.GetAutoIncCounter()) > 0;
        if (ok && (flags & kHasKeys)) ok = file.WriteString(keyA, keyB, def.GetKeyFields());
        if (ok && (flags & kFilterOn)) ok = file.WriteString(keyA, keyB, def.GetFilter());
        if (ok && (flags & kHasOdbc)) ok = file.WriteString(keyA, keyB, def.GetOdbcDatabase());
        if (ok && (flags & kHasLinked)) ok = file.WriteString(keyA, keyB, linked);
        if (ok && (flags & kHasExtra)) ok = file.WriteString(keyA, keyB, def.GetExtraText());
        if (ok && (flags & kHasFormulas)) ok = file.WriteString(keyA, keyB, formulas);
        return ok && file.WriteVarInt(kEndMarker) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

int clsRowSet::ReadTableBlock(clsFile& file, int keyA, int keyB, int version) {
    source_ = nullptr;
    rows_.Clear({.deleteItems = true});
    NoteRowsChanged();
    cursor_ = kBeforeFirst;
    definition_.SetDamaged(false);
    const auto ka = static_cast<std::uint32_t>(keyA);
    const auto kb = static_cast<std::uint32_t>(keyB);
    const bool transformed = version >= 27;
    try {
        if (version <= 6) quilbase::ThrowError("ARCHIVE TOO OLD!");
        int code = 0;
        if (!file.ReadVarInt(code)) return 0;
        if (code != kBeginMarker) return code;
        int flags = kBeginMarker;
        while (flags == kBeginMarker)
            flags = NeedVarInt(file);
        if (flags < 0) return 0;
        const bool hasStatus = (flags & kRowStatus) != 0;
        flags &= ~kRowStatus;

        const clsString name = NeedText(file, ka, kb, transformed);
        const int fieldCount = NeedVarInt(file);
        const int rowCount = NeedVarInt(file);
        const clsString names = NeedText(file, ka, kb, transformed);
        clsString letters = NeedText(file, ka, kb, transformed);
        // Old files had no date type: dates were doubles (arrays stay arrays).
        if (version < 16)
            for (int i = 0; i < letters.Length(); ++i)
                if (letters[i] == 'D' || letters[i] == 'd')
                    letters.Buffer()[i] = letters[i] - 'D' + 'F';
        // The definition is set before the rows so that they get its cells.
        definition_.Set(
            this, {.name = name.c_str(), .fields = names.c_str(), .letters = letters.c_str()});
        if (definition_.GetFieldCount() != fieldCount || letters.Length() != fieldCount) return 0;
        for (int i = 0; i < letters.Length(); ++i) {
            if (!IsStoredLetter(letters[i])) {
                definition_.SetDamaged(true);
                quilbase::ThrowError("clsRowSet: bad field type!");
            }
        }
        if (rowCount < 0) {
            definition_.SetDamaged(true);
            return 0;
        }
        // The row array at its final size rather than grown by a quarter at a
        // time, when the file holds bytes for that many records (two at
        // least each: a tag and an end mark or an id); a larger count is left
        // to grow until the records run out.
        if (rowCount > 0 && file.Remaining(std::int64_t{rowCount} * 2) >= std::int64_t{rowCount} * 2)
            rows_.SetCapacity(rowCount);
        definition_.SetRowCount(rowCount);
        // The records come a batch at a time, their values unscrambled
        // together (Rowbatch.h) and read in place as with the key 0; a
        // record no batch takes is read with the key. A row that refuses its
        // record gives the batch's bytes back to the file first.
        const clsString& cellLetters = definition_.GetTypeLetters();
        clsRowBatch batch(cellLetters, keyA, keyB, hasStatus, file.OlderDateForm());
        bool batching = true;
        // The ids the rows read there leave the epoch of ids to this block,
        // which moves it once, however the reading ends.
        struct IdsRead {
            ~IdsRead() { clsRow::NoteIdsChanged(); }
        } idsRead;
        // A prepared record's row has its cells built as they are read,
        // where every column has a cell of its letter (no formula) and a new
        // row takes no auto-increment value (ApplyAutoInc).
        const int incremented = definition_.GetAutoIncColumn();
        const RowCellLayout* unbuilt =
            cellLetters.Length() > 0 && cellLetters.Find(kFormulaLetter) < 0 &&
                    !(incremented >= 0 && GetFieldType(incremented) == 'L')
                ? &clsRowCells::LayoutOf(cellLetters)
                : nullptr;
        LargestInts largest(cellLetters, unbuilt);
        for (int i = 0; i < rowCount;) {
            int prepared = batching ? batch.Prepare(file, rowCount - i) : 0;
            const int records = prepared > 0 ? prepared : 1;
            for (int r = 0; r < records; ++r, ++i) {
                const bool building = prepared > 0 && unbuilt;
                clsRowData* row = building ? CreateRow(false) : NewRowData();
                // The rows are built alike: the first shows whether every
                // column has the cell the batch lays out.
                if (i == 0 && row && !building && !HasEveryCell(*row, cellLetters.Length())) {
                    batching = false;
                    batch.Restore();
                    prepared = 0;
                }
                const bool read =
                    row && (prepared > 0
                                ? row->ReadHeldRecord(file, hasStatus, building ? unbuilt : nullptr)
                                : row->ReadFromFile(keyA, keyB, file, hasStatus));
                if (!read) {
                    batch.Restore();
                    definition_.SetDamaged(true);
                    definition_.SetRowCount(0);
                    return 0;
                }
                row->NoteRead();
                largest.Take(*row);
            }
            batch.Taken();
        }
        definition_.SetRowCount(0);
        cursor_ = kBeforeFirst;

        int folder = NeedVarInt(file);
        definition_.SetFolder(folder < 1 ? 1 : folder);
        definition_.SetDefaultOrder(clsString());
        if (flags & kHasOrder) definition_.SetDefaultOrder(NeedText(file, ka, kb, transformed));
        for (int i = 0; i < fieldCount && (flags & kHasWidths); ++i) {
            const int w = NeedVarInt(file);
            definition_.SetWidth(i, w < 0 || w > kMaxWidth ? kDefaultWidth : w);
        }
        if (flags & kHasAutoInc) {
            const int col = version >= 9 ? NeedVarInt(file) : 0;
            int counter = NeedVarInt(file);
            if (col >= 0 && col < fieldCount) {
                if (!largest.Of(col, counter))
                    for (int i = 0; i < rows_.Count(); ++i)
                        if (const clsRow* row = rows_.Get(i))
                            counter = std::max(counter, AutoIncValue(*row, col));
                SetAutoInc(col, counter);
            }
        }
        if (flags & kLegacyPairs) {
            const int n = NeedVarInt(file);
            // Each pair needs bytes: a count beyond the file ends in a throw.
            for (int i = 0; i < n; ++i) {
                NeedVarInt(file);
                NeedVarInt(file);
            }
        }
        clsString keys, filter, odbc, linked, extra, formulas;
        if (flags & kHasKeys) keys = NeedText(file, ka, kb, transformed);
        const bool filterPresent =
            (version >= 14 && version <= 16) || (version >= 17 && (flags & kFilterOn));
        if (filterPresent) filter = NeedText(file, ka, kb, transformed);
        if (flags & kHasOdbc) odbc = NeedText(file, ka, kb, transformed);
        if (flags & kHasLinked) linked = NeedText(file, ka, kb, transformed);
        if (flags & kHasExtra) extra = NeedText(file, ka, kb, transformed);
        if (flags & kHasFormulas) formulas = NeedText(file, ka, kb, true);

        // The optional parts join the definition with what it already holds.
        std::vector<int> widths;
        widths.reserve(static_cast<std::size_t>(fieldCount));
        for (int i = 0; i < fieldCount; ++i)
            widths.push_back(definition_.GetWidth(i));
        const clsString order = definition_.GetDefaultOrder();
        const int autoCol = definition_.GetAutoIncColumn();
        const int autoCounter = definition_.GetAutoIncCounter();
        const int savedFolder = definition_.GetFolder();
        definition_.SetKeepingFields(this, {.name = name.c_str(),
                                            .fields = names.c_str(),
                                            .letters = letters.c_str(),
                                            .keyFields = keys.c_str(),
                                            .defaultOrder = order.c_str(),
                                            .filter = filter,
                                            .filterOn = (flags & kFilterOn) && !filter.IsEmpty(),
                                            .widths = widths.data(),
                                            .folder = savedFolder,
                                            .autoIncColumn = autoCol,
                                            .autoIncCounter = autoCounter,
                                            .odbcDatabase = odbc,
                                            .odbcStatement = (flags & kOdbcStatement) != 0,
                                            .linkedFields = linked.c_str(),
                                            .extraText = extra.c_str(),
                                            .formulas = formulas.c_str()});

        if (NeedVarInt(file) != kEndMarker) {
            definition_.SetDamaged(true);
            return 0;
        }
        return kBeginMarker;
    } catch (const std::exception&) {
        return 0;
    }
}

int clsRowSet::ReadTable(clsFile& file, int keyA, int keyB, int version, bool scanOnDamage) {
    const int code = ReadTableBlock(file, keyA, keyB, version);
    if (code != kBeginMarker && code != kPlaceholder) {
        definition_.SetDamaged(true);
        if (scanOnDamage || (version < 23 && GetName() == "ZSYSBLOBS")) {
            // Step one byte at a time until a varint reads as the end marker.
            // The scan is bounded by the file's size: a seek clears the
            // end-of-file flag, and one past the end would step on for ever.
            const std::int64_t start = file.Tell();
            const std::int64_t left = file.Remaining();
            const std::int64_t end = start < 0 || left < 0 ? start : start + left;
            for (std::int64_t at = start; at < end; ++at) {
                int value = 0;
                if (!file.Seek(at) || (file.ReadVarInt(value) && value == kEndMarker)) break;
            }
        }
    }
    // Bytes read ahead, or the end measured before, tell without a call.
    return file.Eof() || file.Remaining(1) == 0 ? 0 : code;
}

namespace {

// An array cell reads its elements after those it holds, so a record read
// into an existing row starts from empty arrays, as a fresh row does.
void EmptyArrayCells(const clsRowSet& rs, clsRow& row) {
    static const char kNoElements[] = {0};
    for (int col = 0; col < rs.GetColCount(); ++col) {
        if (!IsArrayLetter(rs.GetFieldType(col))) continue;
        if (clsField* cell = row.GetField(col)) cell->ReadFromBuffer(0, 0, kNoElements, 1);
    }
}

} // namespace

bool clsRowSet::ReadDelta(clsFile& file, int keyA, int keyB) {
    try {
        // Where each id first occurs, as FindRowById answers, made once for
        // all the records: a search per record makes a long trailer quadratic.
        // It is made again only when a record changes a row's id or its row
        // does not land at the end of this list.
        std::unordered_map<std::int32_t, int> firstAt;
        bool indexed = false;
        for (;;) {
            const int tag = file.GetChar();
            if (tag != kDeltaRecord) return tag == kDeltaEnd;
            const int id = NeedVarInt(file);
            if (!indexed) {
                firstAt.clear();
                for (int i = 0; i < rows_.Count(); ++i)
                    if (const clsRow* r = rows_.Get(i)) firstAt.try_emplace(r->GetId(), i);
                indexed = true;
            }
            const auto found = firstAt.find(id);
            const int at = found != firstAt.end() ? found->second : -1;
            const int count = rows_.Count();
            clsRow* row = at >= 0 ? rows_.Get(at) : NewRowData();
            const std::int32_t idBefore = row ? row->GetId() : 0;
            if (row && at >= 0) EmptyArrayCells(*this, *row);
            if (!row || !row->ReadFromFile(keyA, keyB, file, false)) return false;
            row->NoteRead();
            if (at >= 0)
                indexed = row->GetId() == idBefore;
            else if (rows_.Count() == count + 1 && rows_.Last() == row)
                firstAt.try_emplace(row->GetId(), count);
            else
                indexed = false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zorvan
