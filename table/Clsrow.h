// Clsrow: the rows of a table. clsRow is the abstract row; clsRowData owns one
// cell (a clsField) per column; clsRowReference, a row of a query result,
// owns nothing and forwards to a clsRowData of the source table through its
// row set's column map, so a write through a query changes the table.
//
// A row knows its cells by position only; names and types belong to the
// table definition (clsTableInfo) from which BuildFields makes the cells.
//
// Invariants:
//   1. Flags: bit 0 deleted, bit 1 modified, bit 2 marked. Every change of a
//      cell's value or of the set of cells sets "modified" first (SetValues
//      and SetHeight do not). A deleted row keeps its cells. Bit 3, never
//      shown nor stored, says that a file holds the row: it was read from
//      one, or one was written with it; set, it stays. A row without it,
//      once deleted, is owed to no file.
//   2. A missing cell is a null entry: getters answer the type's empty value,
//      setters do nothing, the stored forms skip it.
//   3. Readers never read beyond the bytes given or the file's end: a tag,
//      cell or end byte that is not there makes the read fail; the row keeps
//      what it had read so far and the caller judges the record.
//   4. A reference never deletes its data row, and after Clear (which
//      forgets it) answers defaults instead of reaching through null.
//   5. What few rows have is kept outside the row, in a map of the process
//      keyed by the row: a record-store key, a blob id, a height beyond 16
//      bits. The row's flags say which of them it has (GetFlags shows only
//      the three above); the row answers 0 for one it has not, and its end
//      takes its entry out.
//
// Row record, file form (WriteToFile / ReadFromFile); varints are 7-bit
// groups, low group first:
//
//   part    form                              present
//   tag     1 byte: 'T' live, 'E' deleted,    always
//           'U' live without id
//   id      varint (32-bit)                   'T', 'E'
//   status  1 byte, above 1 = deleted         'T', 'U' when hasStatus (read)
//   cells   each present cell's file form     'T', 'U'
//   height  0xB0, then varint height          'T', 'U' when height > 0
//   end     0xAA                              'T', 'U'
//
// Buffer form (WriteToBuffer): 'T', varint id, each present cell's buffer
// form, [0xB0, varint height], 0xAA. ReadFromBuffer reads the cells alone.
//
// Packed form (ReadPacked), count = number of cells:
//
//   offset           size       content
//   0                2 x count  signed 16-bit little-endian offsets: entry
//                               i-1 is where cell i starts, entry count-1
//                               where the last cell ends
//   2 x count        ...        cell 0's buffer form, then cell 1's, ...
//
// A cell with an empty slice keeps its value. Offsets that fall outside the
// buffer or run backwards make the form damaged.
//
// Line form (GetLine / SetFromLine): each cell's export text, separated by
// TAB (mode 0) or ';' (mode 1).
//
// The virtual operations keep this order:
//   0 GetField  1 GetFieldEx  2 ~clsRow  3 Clear  4 CopyFrom  5 IsModified
//   6 SetModified  7 ClearModified  8 IsDeleted  9 MarkDeleted  10 Undelete
//   11 IsMarked  12 SetMarked  13 ClearMarked  14 TestCondition
//   15 EvaluateField  16 GetOwner  17 GetDataOwner  18 GetRowData
//   19 CompareField  20 CompareFieldValue  21 MatchTexts  22 ReadFromFile
//   23 ReadFromBuffer  24 SetFromLine  25 WriteToFile  26 GetLine
//   27 WriteToBuffer  (the record store's WriteToStore and ReadFromStore
//   come here)  28 SetString .. 35 SetDateTime  36 GetVariant .. 44
//   GetDateTime  45 AddField  46 RemoveField  47 SetValues  48 GetValues
//   49 GetColCount  50 GetFieldCount  51 GetColWidth  52 SetColWidth
//   53 GetHeight  54 SetHeight  55 GetPackedOffset  56 ReadPacked
//   57 BuildFields  58 TrimTexts  59 ExchangeFields  60 MoveField
//   61 GetWordMask  62 ViewField
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "table/Cellheap.h"
#include "table/Clsblobid.h"
#include "table/Clsfield.h"
#include "table/Clsrowcells.h"
#include "table/Compactcells.h"
#include "table/Fieldvalue.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <utility>

namespace quilbase {
class clsFile;
class clsVariant;
} // namespace quilbase

namespace quildase {
class clsDase;
} // namespace quildase

namespace zorvan {

class clsTableHost;
class clsRowData;
class clsRowSet;
class clsTableInfo;

// Base of row sets: the object id and the record-store key. (A row keeps
// the same two of its own, in fewer bytes.)
class clsZorvanId {
public:
    std::int32_t GetId() const { return id_; }
    std::uint64_t GetStoreKey() const { return storeKey_; }
    void SetStoreKey(std::uint64_t key) { storeKey_ = key; }

protected:
    std::int32_t id_ = -1;
    std::uint64_t storeKey_ = 0;
};

using FieldList = quilbase::clsPCollection<clsField>;

class clsRow {
public:
    enum Flags : std::uint32_t {
        kDeleted = 0x1,
        kModified = 0x2,
        kMarked = 0x4,
        kOnFile = 0x8,
    };
    // Record bytes.
    static constexpr char kTagLive = 'T';
    static constexpr char kTagDeleted = 'E';
    static constexpr char kTagNoId = 'U';
    static constexpr unsigned char kHeightMark = 0xB0;
    static constexpr unsigned char kEndMark = 0xAA;

    // Rows live in the cell heap (Cellheap.h), beside their cells.
    ZORVAN_CELLHEAP_OPERATORS

    explicit clsRow(clsRowSet* owner);
    clsRow(const clsRow&) = delete;
    clsRow& operator=(const clsRow&) = delete;

    virtual clsField* GetField(int col) const = 0;
    // Has no use; always raises "clsRowData: Error in GetField".
    virtual clsField* GetFieldEx(std::intptr_t x) const = 0;
    virtual ~clsRow();
    virtual void Clear() = 0;
    // The cells of other into this row's columns from firstCol on (a formula
    // cell into a formula column stays a formula cell, now of this row). With
    // copyId the row takes other's id and the archive's object-id counter
    // passes it.
    virtual bool CopyFrom(const clsRow* other, int firstCol, bool copyId) = 0;

    virtual bool IsModified() const { return (flags_ & kModified) != 0; }
    // Also moves the owner's cell stamp: every cell write passes here.
    virtual void SetModified();
    virtual void ClearModified() { flags_ &= ~kModified; }
    virtual bool IsDeleted() const { return (flags_ & kDeleted) != 0; }
    virtual void MarkDeleted() { flags_ |= kDeleted | kModified; }
    virtual void Undelete() { flags_ = (flags_ & ~kDeleted) | kModified; }
    virtual bool IsMarked() const { return (flags_ & kMarked) != 0; }
    virtual void SetMarked() { flags_ |= kMarked | kModified; }
    virtual void ClearMarked() { flags_ = (flags_ & ~kMarked) | kModified; }
    // Whether no file holds the row (invariant 1).
    bool IsUnwritten() const { return (flags_ & kOnFile) == 0; }
    // A file holds it now.
    void NoteWritten() { flags_ |= kOnFile; }
    // The row as the file it was just read from holds it: ClearModified
    // and NoteWritten in one.
    void NoteRead() { flags_ = static_cast<std::uint16_t>((flags_ & ~kModified) | kOnFile); }

    // The where test of a select: a negative operand c is constant -c-1.
    virtual bool TestCondition(int colA, int colB, int flags, const FieldList* constants) const;
    // Sets a column (or a new one, with create) from an expression evaluated
    // by the archive's current session; quote stores the expression's text
    // as it is. col, or -1 when there is no cell.
    virtual int EvaluateField(clsTableHost* archive, clsRowSet* rowSet,
                              const quilbase::clsString& name, char letter,
                              const quilbase::clsString& expression, bool create, bool quote,
                              int col) = 0;
    virtual clsRowSet* GetOwner() const = 0;
    virtual clsRowSet* GetDataOwner() const = 0;
    virtual clsRowData* GetRowData() = 0;
    virtual int CompareField(int col, const clsRow* otherRow, int otherCol) const;
    virtual int CompareFieldValue(int col, const clsField* value) const;
    virtual bool MatchTexts(const quilbase::clsCStrings& texts) const;

    virtual bool ReadFromFile(int keyA, int keyB, quilbase::clsFile& file, bool hasStatus) = 0;
    // The cells' buffer forms one after the other; false when one does not
    // fit in the bytes given.
    virtual bool ReadFromBuffer(int keyA, int keyB, const quilbase::clsString& src) = 0;
    virtual bool SetFromLine(const quilbase::clsString& line, bool trim,
                             const quilbase::clsString& lineBreak, bool useMap,
                             const quilbase::clsCInts* colMap, int autoIncCol) = 0;
    virtual bool WriteToFile(int keyA, int keyB, quilbase::clsFile& file,
                             bool writeDeleted) const = 0;
    virtual bool GetLine(quilbase::clsString& out, bool trim, int mode,
                         const quilbase::clsString& lineBreak) const = 0;
    virtual bool WriteToBuffer(quilbase::clsString& out, int keyA, int keyB) const = 0;
    // The row's record in the archive's record store, keyed by its store
    // key: varint 2, the owner's store key (64-bit varint), then the buffer
    // form. Both work on the data row, so a reference forwards. The record
    // store is the archive's: the archive defines both (archive/Rowstore.cpp).
    bool WriteToStore(quildase::clsDase& store);
    // False without an owner, without a record, or when the tag or the
    // owner's key differ; the cells are read from the buffer form's cells.
    bool ReadFromStore(quildase::clsDase& store);

    virtual void SetString(int col, const quilbase::clsString& text, int idx) = 0;
    virtual void SetInt(int col, int value, int idx) = 0;
    virtual void SetChar(int col, char value, int idx) = 0;
    virtual void SetBool(int col, bool value, int idx) = 0;
    virtual void SetInt64(int col, std::uint64_t value, int idx) = 0;
    virtual void SetDouble(int col, double value, int idx) = 0;
    virtual void SetCurrency(int col, const quilbase::clsCurrency& value, int idx) = 0;
    virtual void SetDateTime(int col, const quilbase::clsDateTime& value, int idx) = 0;

    // A new variant the caller owns, or null.
    virtual quilbase::clsVariant* GetVariant(int col, int idx) const;
    virtual quilbase::clsString GetString(int col, int idx) const;
    virtual int GetInt(int col, int idx) const;
    virtual char GetChar(int col, int idx) const;
    virtual bool GetBool(int col, int idx) const;
    virtual std::uint64_t GetUInt64(int col, int idx) const;
    virtual long double GetDouble(int col, int idx) const;
    virtual quilbase::clsCurrency GetCurrency(int col, int idx) const;
    virtual quilbase::clsDateTime GetDateTime(int col, int idx) const;

    // The row takes the cell; -1 (the cell stays the caller's) when the row
    // cannot grow.
    virtual int AddField(clsField* field) = 0;
    virtual bool RemoveField(int col) = 0;
    virtual void SetValues(const quilbase::clsCStrings& texts,
                           const quilbase::clsCInts& skipCols) = 0;
    virtual int GetValues(quilbase::clsCStrings& texts) const = 0;
    virtual int GetColCount() const = 0;
    virtual int GetFieldCount() const = 0;
    virtual int GetColWidth(int col) const = 0;
    virtual int SetColWidth(int col, int width) = 0;
    virtual int GetHeight() const { return Height(); }
    virtual void SetHeight(int h) { StoreHeight(h); }
    // Where cell i's slice starts in a packed buffer of count cells (i =
    // count: where the last ends); -1 when the offset table does not fit.
    virtual int GetPackedOffset(const quilbase::clsString& buffer, int i, int count) const = 0;
    virtual bool ReadPacked(const quilbase::clsString& buffer) = 0;
    virtual int BuildFields(const clsTableInfo& definition) = 0;
    virtual bool TrimTexts() = 0;
    virtual bool ExchangeFields(int i, int j) = 0;
    virtual bool MoveField(int from, int to) = 0;
    virtual std::uint32_t GetWordMask(int col) const = 0;
    // The cell of column col, to read while view lives: GetField's cell, or
    // for a value a data row keeps compact (Clsrowcells.h, invariant 8) the
    // cell of that value built in view, which leaves the row as it is. Null
    // for a missing cell. A write to the cell of a compact value reaches
    // nothing.
    virtual const clsField* ViewField(int col, CompactCell& view) const;

    std::int32_t GetId() const { return id_; }
    void SetId(std::int32_t id);
    // The key of the row's record in the archive's record store; 0 without
    // one (kept outside the row: invariant 5). SetStoreKey raises
    // std::bad_alloc, the row as it was, when the map cannot grow.
    std::uint64_t GetStoreKey() const;
    void SetStoreKey(std::uint64_t key);
    // Moves on whenever any row's id changes after it was made.
    static std::uint64_t IdEpoch();
    // Moves it on for ids set without it (ReadHeldRecord): once for a
    // table's rows read from its block.
    static void NoteIdsChanged();
    // The cell's value count; -1 when it is missing.
    int GetValueCount(int col) const;
    std::uint32_t GetFlags() const { return flags_ & kShownFlags; }
    // The row's blob id, 0 until set (kept outside the row: invariant 5).
    // SetBlobId raises std::bad_alloc, the row as it was, when the map
    // cannot grow.
    clsBlobID GetBlobId() const;
    void SetBlobId(const clsBlobID& id);

protected:
    // The flags that say which values the row keeps outside (invariant 5).
    enum Outside : std::uint16_t {
        kStoreKeyOutside = 0x100,
        kBlobIdOutside = 0x200,
        kHeightOutside = 0x400,
    };
    static constexpr std::uint16_t kShownFlags = kDeleted | kModified | kMarked;

    int Height() const { return (flags_ & kHeightOutside) ? OutsideHeight() : height_; }
    void StoreHeight(int h) {
        if (!(flags_ & kHeightOutside) && h >= INT16_MIN && h <= INT16_MAX)
            height_ = static_cast<std::int16_t>(h);
        else
            StoreHeightOutside(h);
    }

    // The id, flags and height in one word: a loaded archive holds a row
    // object for each of its rows, and every byte is paid that many times.
    // A height beyond 16 bits is kept outside (invariant 5).
    std::int32_t id_ = -1;
    std::uint16_t flags_ = 0;
    std::int16_t height_ = 0;
    clsRowSet* owner_;

private:
    // Where the map's entry of a row keeps the value of one Outside flag.
    static std::size_t OutsideSlot(std::uint16_t which);
    // The value of one of the Outside flags the map keeps for the row; 0
    // when the row has none.
    std::uint64_t OutsideValue(std::uint16_t which) const;
    // Keeps value (0: none) as the row's value of one of the Outside flags.
    void SetOutsideValue(std::uint16_t which, std::uint64_t value);
    int OutsideHeight() const;
    void StoreHeightOutside(int h);
};

class clsRowData : public clsRow {
public:
    // With build, the cells of the owner's definition.
    clsRowData(clsRowSet* owner, bool build);
    ~clsRowData() override;

    // Appends a new empty cell of the letter and answers it; a formula cell
    // ('=') keeps this row and the formula text.
    clsField* CreateField(char letter, const quilbase::clsString& formulaText);

    clsField* GetField(int col) const override { return cells_.Get(col); }
    clsField* GetFieldEx(std::intptr_t x) const override;
    void Clear() override;
    bool CopyFrom(const clsRow* other, int firstCol, bool copyId) override;
    // For a row made without cells: the cells, flags included, that building
    // the owner's cells and then CopyFrom(left, 0) and CopyFrom(right, split)
    // would leave (a null side is not copied), without making the cells
    // those copies replace. The owner's columns hold no formula ('=').
    // Each side comes as its row's cells read beforehand: entry c what the
    // row's GetField(c) answers, for c below the row's GetFieldCount()
    // (count), or null for a side that is not copied, a deleted row's side
    // too; deleted, whether either row given was deleted. A join reads
    // every row's cells in one pass and builds its rows from them.
    void BuildJoined(const clsField* const* left, int leftCount, const clsField* const* right,
                     int rightCount, int split, bool deleted);
    int EvaluateField(clsTableHost* archive, clsRowSet* rowSet, const quilbase::clsString& name,
                      char letter, const quilbase::clsString& expression, bool create, bool quote,
                      int col) override;
    clsRowSet* GetOwner() const override { return owner_; }
    clsRowSet* GetDataOwner() const override { return owner_; }
    clsRowData* GetRowData() override { return this; }

    bool ReadFromFile(int keyA, int keyB, quilbase::clsFile& file, bool hasStatus) override;
    // ReadFromFile under the key 0 of a record that lies whole and well
    // formed in the bytes the file holds ahead, unscrambled (a batch's,
    // Rowbatch.h): the same row and answer, the file moved as far, but for
    // the epoch of ids, which a row read there leaves to its caller
    // (NoteIdsChanged). A row laid out as its table's rows are reads its
    // cells from there by their classes, without the file. With unbuilt,
    // a row made without cells (clsRowSet::CreateRow(false)) has them built
    // as they are read, each with its value, laid out by unbuilt (the
    // layout of its table's letters, none of them '='): the row and answer
    // are those of cells built first and read after.
    bool ReadHeldRecord(quilbase::clsFile& file, bool hasStatus,
                        const RowCellLayout* unbuilt = nullptr);
    // The block of the row's cells when layout lays them out
    // (clsRowCells::BlockLaidOutBy); null otherwise.
    const char* BlockLaidOutBy(const RowCellLayout& layout) const {
        return cells_.BlockLaidOutBy(layout);
    }
    // The value of column col's cell when it is exactly a plain integer
    // cell, as IntKeyOf (Rowsetindex.h) finds it; false otherwise. Inline:
    // a load asks it of every row.
    bool PlainIntAt(int col, int& value) const {
        const RowCellLayout* layout = nullptr;
        const clsField* cell = nullptr;
        if ((layout = cells_.CompactLayout())) {
            const auto at = static_cast<std::size_t>(col);
            if (col < 0 || at >= layout->classes.size() ||
                layout->classes[at] != static_cast<std::uint8_t>(FieldKind::Int))
                return false;
            value = LoadCompact<int>(cells_.CompactRead(at));
            return true;
        }
        if (const char* block = cells_.LaidOutBlock(layout)) {
            // A block's cell is of the class its layout names.
            const auto at = static_cast<std::size_t>(col);
            if (col < 0 || at >= layout->classes.size() ||
                layout->classes[at] != static_cast<std::uint8_t>(FieldKind::Int))
                return false;
            cell = reinterpret_cast<const clsField*>(block + layout->offsets[at]);
        } else {
            cell = cells_.Get(col);
            if (!cell || typeid(*cell) != typeid(clsTField<int>)) return false;
        }
        value = static_cast<const clsTField<int>*>(cell)->Held();
        return true;
    }
    // The value of column col when it is a plain value of T (int, double,
    // or clsString, given as a view of the row's own bytes, which lasts
    // until the row changes): a compact value of T's kind or a cell of
    // exactly clsTField<T>; false otherwise. A compact row builds no cells
    // for it. Inline: a join reads every value of its sides' rows so.
    template <class T, class Value> bool PlainAt(int col, Value& value) const {
        FieldKind kind{};
        if (const char* at = CompactValue(col, kind)) {
            if (kind != kKindOf<T>) return false;
            if constexpr (std::is_same_v<T, quilbase::clsString>)
                value = CompactText::View(at);
            else
                value = LoadCompact<T>(at);
            return true;
        }
        return PlainCellValue<T>(cells_.IsCompact() ? nullptr : cells_.Get(col), value);
    }
    // Where PlainIntAt(col) reads its value when the row's cells lie in a
    // block, compact or laid out; null otherwise. A caller reading the
    // values of many rows asks for that memory a few rows ahead.
    const void* PlainIntPlace(int col) const {
        const RowCellLayout* layout = nullptr;
        const auto at = static_cast<std::size_t>(col);
        // A compact row's value lies where its block's mask says: the block,
        // whose first bytes hold the mask and the first values.
        if ((layout = cells_.CompactLayout()))
            return at < layout->compactAt.size() ? cells_.CompactBlockStart() : nullptr;
        if (const char* block = cells_.LaidOutBlock(layout))
            return at < layout->offsets.size() ? block + layout->offsets[at] : nullptr;
        return nullptr;
    }
    bool ReadFromBuffer(int keyA, int keyB, const quilbase::clsString& src) override;
    bool SetFromLine(const quilbase::clsString& line, bool trim,
                     const quilbase::clsString& lineBreak, bool useMap,
                     const quilbase::clsCInts* colMap, int autoIncCol) override;
    bool WriteToFile(int keyA, int keyB, quilbase::clsFile& file, bool writeDeleted) const override;
    bool GetLine(quilbase::clsString& out, bool trim, int mode,
                 const quilbase::clsString& lineBreak) const override;
    bool WriteToBuffer(quilbase::clsString& out, int keyA, int keyB) const override;

    void SetString(int col, const quilbase::clsString& text, int idx) override;
    void SetInt(int col, int value, int idx) override;
    void SetChar(int col, char value, int idx) override;
    void SetBool(int col, bool value, int idx) override;
    void SetInt64(int col, std::uint64_t value, int idx) override;
    void SetDouble(int col, double value, int idx) override;
    void SetCurrency(int col, const quilbase::clsCurrency& value, int idx) override;
    void SetDateTime(int col, const quilbase::clsDateTime& value, int idx) override;
    // A compact text or integer read without its cell.
    quilbase::clsString GetString(int col, int idx) const override;
    int GetInt(int col, int idx) const override;

    int AddField(clsField* field) override;
    bool RemoveField(int col) override;
    void SetValues(const quilbase::clsCStrings& texts, const quilbase::clsCInts& skipCols) override;
    int GetValues(quilbase::clsCStrings& texts) const override;
    int GetColCount() const override { return GetFieldCount(); }
    int GetFieldCount() const override { return cells_.Count(); }
    int GetColWidth(int col) const override;
    int SetColWidth(int col, int width) override;
    int GetPackedOffset(const quilbase::clsString& buffer, int i, int count) const override;
    bool ReadPacked(const quilbase::clsString& buffer) override;
    int BuildFields(const clsTableInfo& definition) override;
    bool TrimTexts() override;
    bool ExchangeFields(int i, int j) override;
    bool MoveField(int from, int to) override;
    std::uint32_t GetWordMask(int col) const override;
    const clsField* ViewField(int col, CompactCell& view) const override;
    bool TestCondition(int colA, int colB, int flags, const FieldList* constants) const override;
    int CompareField(int col, const clsRow* otherRow, int otherCol) const override;
    int CompareFieldValue(int col, const clsField* value) const override;
    // Whether the row keeps its values compact (Clsrowcells.h, invariant 8)
    // rather than in cells; for tests and measurements.
    bool KeepsValuesCompact() const { return cells_.IsCompact(); }
    // The layout of the row's compact values; null when it keeps cells.
    const RowCellLayout* CompactLayout() const { return cells_.CompactLayout(); }
    // A compact row of layout that keeps every column's value: where they
    // begin (clsRowCells::WholeCompactValues); null otherwise.
    const char* WholeCompactValues(const RowCellLayout& layout) const {
        return cells_.CompactLayout() == &layout ? cells_.WholeCompactValues() : nullptr;
    }
    // A compact row: visit(col, value) for each column in order, value as
    // clsRowCells::CompactRead answers it (clsRowCells::VisitCompact).
    template <class Visit> void VisitCompact(Visit&& visit) const {
        cells_.VisitCompact(std::forward<Visit>(visit));
    }
    // Column col takes value as a cell of exactly clsTField<T> takes it
    // (AssignHeld), or as its compact value of T's kind (a text as a
    // std::string_view); false, nothing taken, for a column of another class
    // or a missing cell. The row's flags stay as they are. Inline: a join
    // puts every value of its rows so.
    template <class T, class Value> bool PutHeld(int col, const Value& value) {
        FieldKind kind{};
        if (const char* at = CompactValue(col, kind)) {
            if (kind != kKindOf<T>) return false;
            // A value the row holds already is not written: an empty one
            // then takes no room (Clsrowcells.h, invariant 9).
            const auto place = static_cast<std::size_t>(col);
            if constexpr (std::is_same_v<T, quilbase::clsString>) {
                if (CompactText::View(at) != std::string_view(value))
                    CompactText::Assign(cells_.CompactWrite(place, at), value);
            } else if (!HoldsCompact<T>(at, value)) {
                StoreCompact<T>(cells_.CompactWrite(place, at), value);
            }
            return true;
        }
        clsField* cell = cells_.IsCompact() ? nullptr : cells_.Get(col);
        if (!cell || typeid(*cell) != typeid(clsTField<T>)) return false;
        static_cast<clsTField<T>*>(cell)->AssignHeld(value);
        return true;
    }
    // Column col's cell, or its compact value, reads its buffer form from
    // the length bytes at src as its ReadFromBuffer reads it: the bytes
    // used, -1 for a damaged form or a missing cell. The row's flags stay
    // as they are.
    int ReadCellBuffer(int col, const char* src, int length);

private:
    // Whether column col has a cell (a compact value too).
    bool HasCell(int col) const {
        return cells_.IsCompact() ? col >= 0 && col < cells_.Count() : cells_.Get(col) != nullptr;
    }
    // Runs change(clsField&) on column col's cell, or on the cell of its
    // compact value, which is then stored back (Compactcells.h); nothing,
    // and false, for a missing cell. The row's flags are the caller's.
    template <class Change> bool ChangeCell(int col, Change&& change);
    // A setter's ChangeCell, after marking the row modified (nothing for a
    // missing cell, row untouched).
    template <class Change> void SetCell(int col, Change&& change);
    // Compact: column col's value (clsRowCells::CompactRead), its kind in
    // kind; null for a row that is not compact or a column it has not. A
    // write goes through cells_.CompactWrite. Inline: the scans and joins
    // ask it of every row.
    const char* CompactValue(int col, FieldKind& kind) const {
        const RowCellLayout* layout = cells_.CompactLayout();
        if (!layout || col < 0 || static_cast<std::size_t>(col) >= layout->classes.size())
            return nullptr;
        const auto at = static_cast<std::size_t>(col);
        kind = static_cast<FieldKind>(layout->classes[at]);
        return cells_.CompactRead(at);
    }
    // theirs' value into column col's cell, or its compact value, when both
    // are of one plain class (CopyFieldValue); false, nothing copied,
    // otherwise or for a missing cell. The row's flags stay as they are.
    bool CopyValue(int col, const clsField& theirs);
    // Column col takes theirs: its value copied into the cell there when both
    // are of one plain class, else a new cell in its place.
    void CopyCell(int col, const clsField& theirs);
    // The row record from source (Byte: the next byte, -1 at the end;
    // VarInt: the next varint, false when cut off), its cells' values by
    // cells(); ReadFromFile and ReadHeldRecord read it so. With kEpoch
    // false the id read leaves the epoch of ids as it is.
    template <bool kEpoch, class Source, class Cells>
    bool ReadRecord(Source& source, bool hasStatus, Cells&& cells);

    // One block holds the cells BuildFields makes (Clsrowcells.h).
    clsRowCells cells_;
};

class clsRowReference : public clsRow {
public:
    // Raises "Error in clsRowReference" for a null data row.
    clsRowReference(clsRowSet* owner, clsRowData* dataRow);
    ~clsRowReference() override;

    // The data row's column for one of this row's columns.
    int MapColumn(int col) const;

    clsField* GetField(int col) const override;
    clsField* GetFieldEx(std::intptr_t x) const override;
    // Forgets the data row.
    void Clear() override;
    bool CopyFrom(const clsRow* other, int firstCol, bool copyId) override;

    bool IsModified() const override;
    void SetModified() override;
    void ClearModified() override;
    bool IsDeleted() const override;
    void MarkDeleted() override;
    void Undelete() override;
    bool IsMarked() const override;
    void SetMarked() override;
    void ClearMarked() override;

    int EvaluateField(clsTableHost* archive, clsRowSet* rowSet, const quilbase::clsString& name,
                      char letter, const quilbase::clsString& expression, bool create, bool quote,
                      int col) override;
    clsRowSet* GetOwner() const override { return owner_; }
    clsRowSet* GetDataOwner() const override;
    clsRowData* GetRowData() override { return data_; }

    bool ReadFromFile(int keyA, int keyB, quilbase::clsFile& file, bool hasStatus) override;
    bool ReadFromBuffer(int keyA, int keyB, const quilbase::clsString& src) override;
    bool SetFromLine(const quilbase::clsString& line, bool trim,
                     const quilbase::clsString& lineBreak, bool useMap,
                     const quilbase::clsCInts* colMap, int autoIncCol) override;
    bool WriteToFile(int keyA, int keyB, quilbase::clsFile& file, bool writeDeleted) const override;
    bool GetLine(quilbase::clsString& out, bool trim, int mode,
                 const quilbase::clsString& lineBreak) const override;
    bool WriteToBuffer(quilbase::clsString& out, int keyA, int keyB) const override;

    void SetString(int col, const quilbase::clsString& text, int idx) override;
    void SetInt(int col, int value, int idx) override;
    void SetChar(int col, char value, int idx) override;
    void SetBool(int col, bool value, int idx) override;
    void SetInt64(int col, std::uint64_t value, int idx) override;
    void SetDouble(int col, double value, int idx) override;
    void SetCurrency(int col, const quilbase::clsCurrency& value, int idx) override;
    void SetDateTime(int col, const quilbase::clsDateTime& value, int idx) override;

    int AddField(clsField* field) override;
    bool RemoveField(int col) override;
    void SetValues(const quilbase::clsCStrings& texts, const quilbase::clsCInts& skipCols) override;
    int GetValues(quilbase::clsCStrings& texts) const override;
    int GetColCount() const override;
    int GetFieldCount() const override;
    int GetColWidth(int col) const override;
    int SetColWidth(int col, int width) override;
    int GetHeight() const override;
    void SetHeight(int h) override;
    int GetPackedOffset(const quilbase::clsString& buffer, int i, int count) const override;
    bool ReadPacked(const quilbase::clsString& buffer) override;
    int BuildFields(const clsTableInfo& definition) override;
    bool TrimTexts() override;
    bool ExchangeFields(int i, int j) override;
    bool MoveField(int from, int to) override;
    std::uint32_t GetWordMask(int col) const override;
    const clsField* ViewField(int col, CompactCell& view) const override;

private:
    clsRowData* data_;
};

} // namespace zorvan
