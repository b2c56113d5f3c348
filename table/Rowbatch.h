// Rowbatch: clsRowBatch, the row records of a table block unscrambled a
// batch at a time before the rows read them.
//
// Each keyed value of a record is one chain of dependent steps
// (UnscrambleBytes, the state fed byte by byte). The values of many records
// are independent chains, each under a fresh state, which UnscrambleRuns
// steps side by side as the save's ScrambleSpans does (the batch notes
// where each value lies and how long it is in lists the rounds read as they
// stand). Their lengths are known before any of them is unscrambled:
// counts, lengths, tags and marks stand in the record unkeyed, so a walk
// over the records the file holds read ahead (the row record of Clsrow.h,
// the cell forms of Fieldtypes.h) finds every value's bytes. The batch unscrambles them in the file's
// buffer, and the rows then read those records with the key 0, which takes
// the bytes as they stand.
//
//   column letter              keyed bytes of one value
//   B C F H I L S U            the type's fixed width, after no count
//   T, '=' (formula text)      varint n, then n bytes
//   D                          varint n, then n bytes; before format 26 a
//                              fixed 4 (clsFile::OlderDateForm)
//   lower case (array)         varint count, then count values as above
//
// Invariants:
//   1. A prepared record's values are unscrambled as the row's own read
//      would unscramble them, span for span: the same bytes, the same keys.
//   2. Only whole records lying in the bytes read ahead, well formed as far
//      as their tags, counts, lengths and marks go, are prepared; the first
//      one that is not ends the batch. When it is the first of the batch,
//      Prepare answers 0 and the caller reads that record with the key, as
//      the rows always did, which judges it and reads the file on.
//   3. Until Taken, the batch's bytes can be given back: Restore scrambles
//      them again, so after a row refuses a value the unread bytes are
//      those of the file and whatever reads or scans them next finds what it
//      always found. Destroying a batch not taken restores it.
//   4. A key of 0, or a file that holds nothing read ahead (no block mode),
//      prepares nothing.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scrambler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quilbase {
class clsFile;
}

namespace zorvan {

class clsRowBatch {
public:
    // The columns from the letters the rows' cells are built from; olderDates:
    // the file keeps dates as keyed day numbers (clsFile::OlderDateForm).
    clsRowBatch(const quilbase::clsString& letters, int keyA, int keyB, bool hasStatus,
                bool olderDates);
    ~clsRowBatch() { Restore(); }
    clsRowBatch(const clsRowBatch&) = delete;
    clsRowBatch& operator=(const clsRowBatch&) = delete;

    // Up to most whole records from the file's position on, their values
    // unscrambled where the file holds them; how many (0: read the next
    // record with the key). A batch not taken is restored first.
    int Prepare(quilbase::clsFile& file, int most);
    // The rows have read the whole batch: its bytes are the file's no more.
    void Taken() {
        noted_ = 0;
        singles_ = 0;
        base_ = nullptr;
    }
    // The batch's values scrambled back, as the file holds them (invariant 3).
    void Restore();

    // A batch ends after the record that brings its values to this many:
    // enough that the lanes seldom stand idle, few enough that the records'
    // bytes are still at hand when the rows read them.
    static constexpr std::size_t kSpansPerBatch = 2048;
    // The values of more than one byte one batch notes at most, and the
    // values of one byte: a record that would bring more of either (a long
    // array) is not laid out.
    static constexpr std::size_t kMostSpans = 2 * kSpansPerBatch;

private:
    // A column's value as it lies in a record: width keyed bytes, or (width
    // 0) a varint n and n keyed bytes; an array is a varint count of them.
    struct Column {
        int width;
        bool array;
    };
    // The record at at, its values noted and at moved past it; false when it
    // does not lie whole and well formed before end (nothing noted then).
    bool Lay(const unsigned char*& at, const unsigned char* end);

    std::vector<Column> columns_;
    std::uint64_t key_;
    bool hasStatus_;
    // The values noted, as the transform takes them.
    quilbase::ScrambleRunList Runs() const {
        return {runs_.get(),
                runs_.get() + kMostSpans,
                static_cast<int>(noted_),
                runs_.get() + 2 * kMostSpans,
                static_cast<int>(singles_),
                key_};
    }

    // The batch's values: where the file holds them and their runs from
    // there, kMostSpans offsets, as many lengths, and as many places of
    // single bytes (made at the first batch).
    unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint32_t[]> runs_;
    std::size_t noted_ = 0;
    std::size_t singles_ = 0;
};

} // namespace zorvan
