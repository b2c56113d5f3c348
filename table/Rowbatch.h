// Rowbatch: the row records of a table block taken a batch at a time, their
// keyed values unscrambled together before the rows read them.
//
// One value's bytes are a chain of dependent steps (UnscrambleBytes); the
// values of several records, each under its own fresh state, are independent
// chains that UnscrambleSpans steps side by side. To get there the batch
// walks the records in the bytes the file holds read ahead (the row record
// form of Clsrow.h, the cell forms of Fieldtypes.h), notes where each keyed
// value lies, and unscrambles them all in place; the rows then read those
// records with the key 0, which takes the bytes as they are.
//
// Invariants:
//   1. A prepared record's values are unscrambled exactly as the row's own
//      read would unscramble them: lengths and counts are never keyed, so
//      the walk finds the same values the read takes, and the bytes are
//      those of one UnscrambleBytes per value.
//   2. Only whole records, well formed as far as their lengths go, within
//      the bytes read ahead are prepared. A record that is not (cut off by
//      the window, a bad tag, a negative length, no end mark) ends the
//      batch; when it is the first, Prepare answers 0 and the caller reads
//      it with the key, as the rows always did.
//   3. Restore scrambles the batch's values back, so after a row read fails
//      (a value its type refuses) the bytes still untaken are those of the
//      file, and whatever scans them next finds what it always found.
//   4. A key of 0 prepares nothing: there is nothing to unscramble.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scrambler.h"

#include <cstdint>
#include <vector>

namespace quilbase {
class clsFile;
}

namespace zorvan {

class clsRowBatch {
public:
    // The columns from the table's type letters; olderDates: the file keeps
    // dates as keyed day numbers (clsFile::OlderDateForm).
    clsRowBatch(const quilbase::clsString& letters, int keyA, int keyB, bool hasStatus,
                bool olderDates);

    // Up to most whole records from the file's position on, their values
    // unscrambled in the file's buffer; how many (0: read the next record
    // with the key). Block mode only (clsFile::ReadAhead); without it, 0.
    int Prepare(quilbase::clsFile& file, int most);
    // The values of the last batch scrambled back (invariant 3).
    void Restore();

    // The records one batch takes at most, and the bytes ahead it looks at.
    static constexpr int kMostRecords = 128;
    static constexpr int kWindowBytes = 64 * 1024;

private:
    // How a column's value lies in a record: width keyed bytes, or (width 0)
    // a varint count and that many keyed bytes; an array is a varint count
    // of elements, each in that form.
    struct Column {
        int width;
        bool array;
    };
    // One record from at, its values' spans added; at moves past it. False
    // (spans as they were) when it does not lie whole and well formed
    // before end.
    bool Lay(const unsigned char* base, std::uint32_t& at, std::uint32_t end);
    // One value from at in the column's form.
    bool LayValue(const unsigned char* base, std::uint32_t& at, std::uint32_t end, int width);

    std::vector<Column> columns_;
    std::uint64_t key_;
    bool hasStatus_;
    unsigned char* base_ = nullptr;
    std::vector<quilbase::ScrambleSpan> spans_;
};

} // namespace zorvan
