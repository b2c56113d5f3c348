// Zipreader: the entries of a ZIP file, for tests that read back the
// workbooks (.xlsx) the program writes.
//
// Read through the central directory, each entry's data at its local header:
//
//   | record                  | signature  | fields read (offset: width)      |
//   |-------------------------|------------|----------------------------------|
//   | end of central directory| 0x06054b50 | 10: 2 entries, 16: 4 dir offset  |
//   | central directory entry | 0x02014b50 | 10: 2 method, 20: 4 packed size, |
//   |                         |            | 24: 4 size, 28: 2 name length,   |
//   |                         |            | 30: 2 extra, 32: 2 comment,      |
//   |                         |            | 42: 4 local header offset,       |
//   |                         |            | 46: name                         |
//   | local header            | 0x04034b50 | 26: 2 name length, 28: 2 extra,  |
//   |                         |            | 30 + both: the data              |
//
// Integers are little-endian. Methods 0 (stored) and 8 (raw deflate) are read.
//
// Invariants:
//   1. Malformed input gives false, never a read outside the bytes.
//   2. An entry whose unpacked size differs from its directory entry is
//      malformed.
#pragma once

#include <map>
#include <string>

namespace testsupport {

// Every entry of the ZIP bytes by name; false when the bytes are no ZIP
// file this reader understands.
bool ReadZipEntries(const std::string& zip, std::map<std::string, std::string>& entries);

} // namespace testsupport
