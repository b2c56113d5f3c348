/*
 * Unpacks a ZIP held in memory into a map from name to content. ReadZipEntries finds the end
 * record from the back, walks the central directory from the offset given there, and follows each
 * entry to its local header, whose data is copied or goes through Inflate. A failure part way
 * leaves the entries read so far in the map.
 */
#include "tests/support/Zipreader.h"

#include <cstdint>
#include <zlib.h>

namespace testsupport {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;

// Little-endian integer of width bytes at pos; false when it is not inside.
bool ReadLe(const std::string& bytes, std::size_t pos, int width, std::uint32_t& value) {
    // Subtracting only once pos is known to be inside keeps the unsigned difference from wrapping.
    if (pos > bytes.size() || bytes.size() - pos < static_cast<std::size_t>(width)) return false;
    value = 0;
    // Highest byte first: 50 4b 05 06 becomes 0x06054b50.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(i)]);
    return true;
}

bool Inflate(const std::string& packed, std::size_t size, std::string& out) {
    out.assign(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate, without a zlib header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    // A longer stream fills the output before its end; a shorter one ends with total_out below
    // size.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole;
}

} // namespace

bool ReadZipEntries(const std::string& zip, std::map<std::string, std::string>& entries) {
    entries.clear();
    if (zip.size() < kEndSize) return false;
    // The end record is the last one with its signature (a comment may follow it).
    std::size_t end = zip.size() - kEndSize + 1;
    std::uint32_t word = 0;
    // The first look is at size - 22, the last place a whole record fits.
    do {
        --end;
    } while (end > 0 && !(ReadLe(zip, end, 4, word) && word == kEndSignature));
    if (!ReadLe(zip, end, 4, word) || word != kEndSignature) return false;
    std::uint32_t count = 0;
    std::uint32_t pos = 0;
    if (!ReadLe(zip, end + 10, 2, count) || !ReadLe(zip, end + 16, 4, pos)) return false;
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint32_t method, packedSize, size, nameLength, extra, comment, local;
        if (!ReadLe(zip, pos, 4, word) || word != kEntrySignature ||
            !ReadLe(zip, pos + 10, 2, method) || !ReadLe(zip, pos + 20, 4, packedSize) ||
            !ReadLe(zip, pos + 24, 4, size) || !ReadLe(zip, pos + 28, 2, nameLength) ||
            !ReadLe(zip, pos + 30, 2, extra) || !ReadLe(zip, pos + 32, 2, comment) ||
            !ReadLe(zip, pos + 42, 4, local) || zip.size() - (pos + 46) < nameLength)
            return false;
        const std::string name = zip.substr(pos + 46, nameLength);
        pos += 46 + nameLength + extra + comment;
        std::uint32_t localName, localExtra;
        if (!ReadLe(zip, local, 4, word) || word != kLocalSignature ||
            !ReadLe(zip, local + 26, 2, localName) || !ReadLe(zip, local + 28, 2, localExtra))
            return false;
        // The local header's own lengths are used because its extra field can differ from the
        // directory's.
        const std::size_t data = std::size_t{local} + 30 + localName + localExtra;
        if (data > zip.size() || zip.size() - data < packedSize) return false;
        const std::string packed = zip.substr(data, packedSize);
        std::string content;
        // A stored entry with unequal sizes falls through to the refusal, its method not being 8.
        if (method == 0 && packedSize == size)
            content = packed;
        else if (method != 8 || !Inflate(packed, size, content))
            return false;
        entries[name] = std::move(content);
    }
    return true;
}

} // namespace testsupport
