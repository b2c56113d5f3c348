/*
 * Walks the bytes of an EMF file from record to record, each size leading to the next, and
 * collects records and texts on the way. The header's fields are read only once the walk has
 * reached the end and the first record proved to be a header, so after an earlier error they stay
 * zero.
 */
#include "tests/support/Emfreader.h"

#include <cstring>

namespace testsupport {

namespace {

template <class T> T At(const std::string& bytes, std::size_t offset) {
    T value{};
    // A value that would run past the end stays zero; memcpy serves because the offset need not be
    // aligned for T.
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::string Narrow(const std::string& bytes, std::size_t offset, std::size_t chars) {
    std::string out;
    // The end of the bytes also stops the loop: with 10 bytes, offset 6 and chars 5, two units are
    // read.
    for (std::size_t i = 0; i < chars && offset + 2 * i + 1 < bytes.size(); ++i) {
        const auto unit = At<std::uint16_t>(bytes, offset + 2 * i);
        out.push_back(unit < 256 ? static_cast<char>(unit) : '?');
    }
    return out;
}

constexpr std::uint32_t kHeader = 1, kEof = 14, kTextOutW = 84;

} // namespace

EmfContents ReadEmf(const std::string& bytes) {
    EmfContents e;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size()) {
            e.error = "record header past the end at " + std::to_string(at);
            return e;
        }
        EmfRecordInfo r{At<std::uint32_t>(bytes, at), At<std::uint32_t>(bytes, at + 4), at};
        // A size below 8 is refused before it is used to advance; a size of 0 would keep the loop
        // at the same place.
        if (r.size < 8 || r.size % 4 != 0 || at + r.size > bytes.size()) {
            e.error = "bad record size " + std::to_string(r.size) + " at " + std::to_string(at);
            return e;
        }
        e.list.push_back(r);
        if (r.type == kTextOutW) {
            const auto chars = At<std::uint32_t>(bytes, at + 44);
            const auto offset = At<std::uint32_t>(bytes, at + 48);
            // The text's offset counts from its record: 76 in a record at 108 reads from 184.
            e.texts.push_back(Narrow(bytes, at + offset, chars));
        }
        at += r.size;
    }
    if (e.list.empty() || e.list.front().type != kHeader) {
        e.error = "no header";
        return e;
    }
    // No return here: a missing EOF is reported, yet the header is still read.
    if (e.list.back().type != kEof) e.error = "no EOF record at the end";
    for (int i = 0; i < 4; ++i) {
        e.bounds[i] = At<std::int32_t>(bytes, 8 + 4 * i);
        e.frame[i] = At<std::int32_t>(bytes, 24 + 4 * i);
    }
    e.signature = At<std::uint32_t>(bytes, 40);
    e.version = At<std::uint32_t>(bytes, 44);
    e.bytes = At<std::uint32_t>(bytes, 48);
    e.records = At<std::uint32_t>(bytes, 52);
    e.handles = At<std::uint16_t>(bytes, 56);
    e.descriptionChars = At<std::uint32_t>(bytes, 60);
    e.descriptionOffset = At<std::uint32_t>(bytes, 64);
    e.devicePixels[0] = At<std::int32_t>(bytes, 72);
    e.devicePixels[1] = At<std::int32_t>(bytes, 76);
    e.deviceMillimetres[0] = At<std::int32_t>(bytes, 80);
    e.deviceMillimetres[1] = At<std::int32_t>(bytes, 84);
    e.deviceMicrometres[0] = At<std::int32_t>(bytes, 100);
    e.deviceMicrometres[1] = At<std::int32_t>(bytes, 104);
    e.description = Narrow(bytes, e.descriptionOffset, e.descriptionChars);
    return e;
}

} // namespace testsupport
