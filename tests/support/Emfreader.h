// Emfreader: reads an EMF file back record by record, as a check of what a
// writer produced: the header's fields, every record's type, size and
// place, and the texts of the EXTTEXTOUTW records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct EmfRecordInfo {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::size_t offset = 0;
};

struct EmfContents {
    // Empty when every record was readable: sizes at least 8, multiples of
    // 4, inside the file, and the file ends with an EOF record.
    std::string error;
    std::int32_t bounds[4] = {};
    std::int32_t frame[4] = {};
    std::uint32_t signature = 0;
    std::uint32_t version = 0;
    std::uint32_t bytes = 0;
    std::uint32_t records = 0;
    std::uint16_t handles = 0;
    std::uint32_t descriptionChars = 0;
    std::uint32_t descriptionOffset = 0;
    std::int32_t devicePixels[2] = {};
    std::int32_t deviceMillimetres[2] = {};
    std::int32_t deviceMicrometres[2] = {};
    // UTF-16 code units below 256 as bytes, others as '?'; NULs kept.
    std::string description;
    std::vector<EmfRecordInfo> list;
    // Text of each EXTTEXTOUTW record, in order (converted as description).
    std::vector<std::string> texts;
};

EmfContents ReadEmf(const std::string& bytes);

} // namespace testsupport
