/*
 * Walks the row records a file already holds in memory, notes where every keyed value lies, and
 * unscrambles those values together in place. The constructor turns column letters into value
 * widths; Prepare calls Lay record by record to fill the shared offset lists, then hands them to
 * the transform. The same lists let Restore scramble the bytes back, so they must stay unchanged
 * until Taken or Restore clears them.
 */
#include "table/Rowbatch.h"

#include "QuilBase/Clsfile.h"
#include "table/Clsfieldcollection.h"
#include "table/Clsrow.h"
#include "table/Fieldtypes.h"

namespace zorvan {

using quilbase::TakeVarInt;

clsRowBatch::clsRowBatch(const quilbase::clsString& letters, int keyA, int keyB, bool hasStatus,
                         bool olderDates)
    : key_(quilbase::ScrambleKey(static_cast<std::uint32_t>(keyA),
                                 static_cast<std::uint32_t>(keyB))),
      hasStatus_(hasStatus) {
    columns_.reserve(static_cast<std::size_t>(letters.Length()));
    for (int i = 0; i < letters.Length(); ++i) {
        // A formula and an unlisted letter are texts (Fieldtypes.h).
        const FieldType* type = letters[i] == kFormulaLetter ? nullptr : FindFieldType(letters[i]);
        // Width 0 tells Lay that a varint length stands before the value, so formulas and unlisted
        // letters are walked like text.
        int width = type ? type->fileWidth : 0;
        // The older date form is a keyed day number (clsFile::ReadDateTime).
        if (type && type->kind == FieldKind::DateTime && olderDates) width = 4;
        columns_.push_back({width, IsArrayLetter(letters[i])});
    }
}

bool clsRowBatch::Lay(const unsigned char*& at, const unsigned char* end) {
    const unsigned char* p = at;
    // Counting goes on in local copies, and the members and at are set only on success. A record
    // refused halfway thus leaves the batch as it was, and its stray list entries lie beyond the
    // counts.
    std::size_t noted = noted_;
    std::size_t singles = singles_;
    std::uint32_t* const offsets = runs_.get();
    std::uint32_t* const lengths = offsets + kMostSpans;
    std::uint32_t* const singlesAt = lengths + kMostSpans;
    // A varint, its usual one byte without a call.
    const auto varint = [&](int& value) {
        if (p != end && *p < 0x80) {
            value = *p++;
            return true;
        }
        return TakeVarInt(p, end, value);
    };
    // One value: width keyed bytes, or a varint n and n keyed bytes. A
    // record of more values than a few batches' worth (a long array) is read
    // with the key.
    const auto value = [&](int width) {
        int n = width;
        if (n == 0 && (!varint(n) || n < 0)) return false;
        // Compared with the bytes left before p moves, so a false length cannot carry p past end.
        if (n > end - p) return false;
        if (n == 1) {
            if (singles == kMostSpans) return false;
            singlesAt[singles++] = static_cast<std::uint32_t>(p - base_);
        } else if (n > 0) {
            if (noted == kMostSpans) return false;
            // For a record at base_ holding tag, one-byte id, length 3 and three text bytes, with
            // no status, offset 3 and length 3 are noted.
            offsets[noted] = static_cast<std::uint32_t>(p - base_);
            lengths[noted++] = static_cast<std::uint32_t>(n);
        }
        p += n;
        return true;
    };
    if (p == end) return false;
    const unsigned char tag = *p++;
    int number = 0;
    if (tag == clsRow::kTagLive || tag == clsRow::kTagDeleted) {
        if (!varint(number)) return false;
        if (tag == clsRow::kTagDeleted) {
            // A deleted row's record ends with its id.
            at = p;
            return true;
        }
    } else if (tag != clsRow::kTagNoId) {
        return false;
    }
    if (hasStatus_ && p++ == end) return false;
    for (const Column& column : columns_) {
        if (!column.array) {
            if (!value(column.width)) return false;
            continue;
        }
        int count = 0;
        if (!varint(count) || count < 0 || count > clsFieldCollection<int>::kMaxElements)
            return false;
        for (int i = 0; i < count; ++i)
            if (!value(column.width)) return false;
    }
    if (p == end) return false;
    unsigned char last = *p++;
    if (last == clsRow::kHeightMark) {
        if (!varint(number) || p == end) return false;
        last = *p++;
    }
    if (last != clsRow::kEndMark) return false;
    at = p;
    noted_ = noted;
    singles_ = singles;
    return true;
}

int clsRowBatch::Prepare(quilbase::clsFile& file, int most) {
    // Must come first: it needs the old base_ and lists, which are overwritten below.
    Restore();
    if (key_ == 0 || most < 1) return 0;
    const std::span<unsigned char> held = file.HeldAhead();
    if (held.empty()) return 0;
    base_ = held.data();
    size_ = held.size();
    if (!runs_) runs_ = std::make_unique_for_overwrite<std::uint32_t[]>(3 * kMostSpans);
    const unsigned char* p = base_;
    const unsigned char* const end = base_ + size_;
    int records = 0;
    // The limit is tested between records: at 2047 values one more whole record is still taken, so
    // the total may pass 2048.
    while (records < most && noted_ + singles_ < kSpansPerBatch && Lay(p, end))
        ++records;
    if (records == 0) {
        Taken();
        return 0;
    }
    quilbase::UnscrambleRuns(base_, size_, Runs());
    return records;
}

void clsRowBatch::Restore() {
    // After Taken base_ is null, so a second call, or the destructor's, scrambles nothing twice.
    if (base_ && noted_ + singles_ > 0) quilbase::ScrambleRuns(base_, size_, Runs());
    Taken();
}

} // namespace zorvan
