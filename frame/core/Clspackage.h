// Clspackage: clsPackage, the reader of package files, the system's own
// container of named files (the remote-assistance tool arrives as one).
//
// A package is read, never written here. Its layout (integers 32-bit
// little-endian, offsets from the start of the file):
//
//   | part          | size            | content                              |
//   |---------------|-----------------|--------------------------------------|
//   | magic         | 8               | "QUIL0001"                           |
//   | per entry:    |                 |                                      |
//   |   name length | 4               | n; < 1 ends the package; > 256 too   |
//   |   name        | n               | relative file name, "/" separates    |
//   |   header (E)  | 8 x 4           | words below                          |
//   |   extra       | word 4 - 4      | only when flag 8 is clear; skipped   |
//   |   data        | to E + word 3   | chunks                               |
//
//   | word | content                                                       |
//   |------|---------------------------------------------------------------|
//   | 0    | flags: 1 verify the checksum, 2 scrambled, 8 no extra header  |
//   | 1    | position check: E, or (E + 1) XOR the position constant       |
//   | 3    | entry length: from E to the end of the entry's data           |
//   | 4    | extra size (the extra header is 4 bytes shorter)              |
//   | 5    | non-zero: each chunk has a 4-byte prefix                      |
//   | 6    | checksum: 32-bit sum of the decoded bytes                     |
//   | 2, 7 | not read                                                      |
//
// A chunk prefix holds the stored size (low 24 bits, 1 to 1 MiB) and the
// method (top 8 bits: 1 run-length, 2 compression block, else stored).
// Without prefixes the data is read in stored chunks of up to 1 MiB. The
// walk counts 4 bytes more than it reads for every chunk of both kinds.
// Chunks are unscrambled (UnscrambleBlock) when the chunk key is not 0 and
// the entry is scrambled or carries no checksum.
//
// Invariants:
//   1. Nothing is read outside the package file and no buffer is passed: a
//      chunk of either form is at most 1 MiB stored and 1 MiB decoded; work
//      memory is two buffers per entry, whatever the entry's size.
//   2. Nothing is written outside the target folder: a name that is
//      absolute, has a drive prefix ("C:"), contains ".." or a NUL byte is
//      skipped (not extracted, not listed) and the walk goes on after it; the
//      last part of an output path is never followed as a symbolic link.
//      Subfolders are not created: an entry whose folder is missing ends the
//      walk.
//   3. The walk never moves backwards nor past the end of the file: an entry
//      length that is negative or reaches beyond the file ends the walk after
//      that entry, at its header's offset; a name longer than 256 bytes ends
//      it after the name, or where the name begins when it reaches beyond
//      the file.
//   4. A corrupt chunk ends its entry with what was written so far; with the
//      checksum flag the file then fails its checksum and is deleted.
//   5. The package's first byte is locked (shared) around each entry, so a
//      writer holding that byte keeps the reader out; the reader tries three
//      times, 100 ms apart, then skips the entry and ends the walk.
//   6. The three constants (chunk key, position check, unscrambler mask) are
//      the base library's package settings.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>

// The three numbers a key text gives (SetKey).
struct PackageKey {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
};

// One entry of the walk: where its header is and the key it is read with;
// ExtractEntry fills in the header.
struct PackageEntry {
    std::int64_t offset = 0; // E
    PackageKey key;
    bool headerRead = false;
    std::int32_t header[8] = {};

    std::uint32_t Flags() const { return static_cast<std::uint32_t>(header[0]); }
    std::int32_t Length() const { return header[3]; }
};

class clsPackage {
public:
    static constexpr int kChunkLimit = 0x100000; // 1 MiB, stored and decoded
    static constexpr int kMaxNameLength = 256;
    static constexpr int kLockTries = 3;
    static constexpr int kLockIntervalMs = 100;

    // Extracts every entry into folder; extracted (when given) gets each
    // output path. Answers the offset the walk reached; -1 wrong magic; -2
    // the package cannot be opened. Raises only when no memory is left.
    static int Extract(const quilbase::clsString& packagePath, const quilbase::clsString& folder,
                       const quilbase::clsString& keyText, quilbase::clsCStrings* extracted);
    // The key numbers of a key text; all 0 for the empty text.
    static void SetKey(PackageKey& key, const quilbase::clsString& keyText);
    // K = (C - (B XOR chunk key constant)) XOR A.
    static std::uint32_t ChunkKey(const PackageKey& key);

    // Extracts the entry at entry.offset of the open package into outputPath.
    // Answers the bytes written; -1 when the output was deleted after a
    // checksum mismatch; 0 when the entry was skipped. entry.headerRead tells
    // whether the walk may go on.
    static std::int64_t ExtractEntry(int packageFile, const quilbase::clsString& outputPath,
                                     PackageEntry& entry, int lockTries);

    // Decoded size, or 0 when the output would pass capacity or an escape
    // lacks its operand at the end of the input.
    static int RleDecode(const unsigned char* stored, int storedSize, unsigned char* output,
                         int capacity);
    // Unpacked size of one compression block, or 0 when it does not unpack or
    // states (or unpacks to) more than capacity; a stated length beyond
    // capacity is refused before unpacking.
    static int LzDecode(const unsigned char* stored, int storedSize, unsigned char* output,
                        int capacity);
    // In place; the last whole word and trailing bytes stay unchanged.
    static void UnscrambleBlock(unsigned char* bytes, int length, std::uint32_t key);

    // File operations over descriptors. Mode 0 opens an existing file for
    // reading; mode 2 creates or truncates one for writing. -1 on failure.
    static int OpenPackageFile(const quilbase::clsString& path, int mode);
    // Unlocks and closes; -1 is ignored.
    static void ClosePackageFile(int file);
    static bool LockPackage(int file, int tries);
    static void UnlockPackage(int file);
    // Moves to offset, or reports the position for -1; -1 on failure.
    static std::int64_t SeekFile(int file, std::int64_t offset);
    // Reads up to n bytes at offset; the bytes read, 0 on failure.
    static int ReadAt(int file, std::int64_t offset, void* buffer, int n);
    static std::uint32_t ByteSum(const unsigned char* bytes, int n);
    // A name the reader refuses to write (invariant 2).
    static bool UnsafeName(const quilbase::clsString& name);
};
