#include "table/Rowbatch.h"

#include "QuilBase/Clsfile.h"
#include "table/Clsfieldcollection.h"
#include "table/Clsrow.h"
#include "table/Fieldtypes.h"

#include <algorithm>

namespace zorvan {

namespace {

// A varint as clsFile::ReadVarInt takes it (bits beyond the 32nd dropped,
// any number of bytes); false when it runs past end.
bool LayVarInt(const unsigned char* base, std::uint32_t& at, std::uint32_t end, int& value) {
    std::uint32_t sum = 0;
    int shift = 0;
    for (;;) {
        if (at >= end) return false;
        const unsigned char c = base[at++];
        if (shift < 32) {
            sum |= static_cast<std::uint32_t>(c & 0x7F) << shift;
            shift += 7;
        }
        if ((c & 0x80) == 0) break;
    }
    value = static_cast<int>(sum);
    return true;
}

} // namespace

clsRowBatch::clsRowBatch(const quilbase::clsString& letters, int keyA, int keyB, bool hasStatus,
                         bool olderDates)
    : key_(quilbase::ScrambleKey(static_cast<std::uint32_t>(keyA),
                                 static_cast<std::uint32_t>(keyB))),
      hasStatus_(hasStatus) {
    columns_.reserve(static_cast<std::size_t>(letters.Length()));
    for (int i = 0; i < letters.Length(); ++i) {
        // A formula and an unlisted letter are texts (Fieldtypes.h).
        const FieldType* type = letters[i] == kFormulaLetter ? nullptr : FindFieldType(letters[i]);
        int width = type ? type->fileWidth : 0;
        // The older date form is a keyed day number (clsFile::ReadDateTime).
        if (type && type->kind == FieldKind::DateTime && olderDates) width = 4;
        columns_.push_back({width, IsArrayLetter(letters[i])});
    }
}

bool clsRowBatch::LayValue(const unsigned char* base, std::uint32_t& at, std::uint32_t end,
                           int width) {
    int n = width;
    if (n == 0 && (!LayVarInt(base, at, end, n) || n < 0)) return false;
    if (n > static_cast<std::int64_t>(end) - at) return false;
    if (n > 0) spans_.push_back({at, static_cast<std::uint32_t>(n), key_});
    at += static_cast<std::uint32_t>(n);
    return true;
}

bool clsRowBatch::Lay(const unsigned char* base, std::uint32_t& at, std::uint32_t end) {
    const std::size_t spansBefore = spans_.size();
    std::uint32_t p = at;
    const auto fail = [&] {
        spans_.resize(spansBefore);
        return false;
    };
    if (p >= end) return fail();
    const unsigned char tag = base[p++];
    int value = 0;
    if (tag == clsRow::kTagLive || tag == clsRow::kTagDeleted) {
        if (!LayVarInt(base, p, end, value)) return fail();
        if (tag == clsRow::kTagDeleted) {
            // A deleted record ends with its id.
            at = p;
            return true;
        }
    } else if (tag != clsRow::kTagNoId) {
        return fail();
    }
    if (hasStatus_ && p++ >= end) return fail();
    for (const Column& column : columns_) {
        if (!column.array) {
            if (!LayValue(base, p, end, column.width)) return fail();
            continue;
        }
        int count = 0;
        if (!LayVarInt(base, p, end, count) || count < 0 ||
            count > clsFieldCollection<int>::kMaxElements)
            return fail();
        for (int i = 0; i < count; ++i)
            if (!LayValue(base, p, end, column.width)) return fail();
    }
    if (p >= end) return fail();
    unsigned char last = base[p++];
    if (last == clsRow::kHeightMark) {
        if (!LayVarInt(base, p, end, value) || p >= end) return fail();
        last = base[p++];
    }
    if (last != clsRow::kEndMark) return fail();
    at = p;
    return true;
}

int clsRowBatch::Prepare(quilbase::clsFile& file, int most) {
    spans_.clear();
    base_ = nullptr;
    if (key_ == 0 || most < 1) return 0;
    const std::span<unsigned char> ahead = file.ReadAhead(kWindowBytes);
    if (ahead.empty()) return 0;
    const auto end = static_cast<std::uint32_t>(ahead.size());
    std::uint32_t at = 0;
    int records = 0;
    while (records < std::min(most, kMostRecords) && Lay(ahead.data(), at, end))
        ++records;
    if (records == 0) return 0;
    base_ = ahead.data();
    quilbase::UnscrambleSpans(base_, spans_.data(), static_cast<int>(spans_.size()));
    return records;
}

void clsRowBatch::Restore() {
    if (base_) quilbase::ScrambleSpans(base_, spans_.data(), static_cast<int>(spans_.size()));
    spans_.clear();
    base_ = nullptr;
}

} // namespace zorvan
