/*
 * Unpacks a package file into a folder. Extract checks the magic and walks the entries; for each
 * accepted name ExtractEntry locks the package, reads the header, and takes the data chunk by
 * chunk through reading, unscrambling, decoding, summing and writing. The PackageEntry carries the
 * offset and key in and the header back out, and from that header Extract works out where the next
 * entry begins. Reads give explicit offsets, so no file position is shared between the steps.
 */
#include "frame/core/Clspackage.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Paths.h"
#include "win/Winfile.h"
#include "win/Winkernel.h"
#include "win/Winpath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::ReadLe32;
using quilbase::WriteLe32;

namespace {

constexpr char kMagic[8] = {'Q', 'U', 'I', 'L', '0', '0', '0', '1'};
// As ExtractEntry uses them: the first says header word 6 holds the sum of the decoded bytes, the
// second that the chunks are scrambled, the third that header word 4 gives no extra header to
// skip.
constexpr std::uint32_t kFlagChecksum = 1;
constexpr std::uint32_t kFlagScrambled = 2;
constexpr std::uint32_t kFlagNoExtra = 8;
constexpr int kHeaderBytes = 32;
// The compressor may write a little past the decoded size it reports.
constexpr int kStoredSlack = 64;

// When the size cannot be had the answer is -1, and Extract then skips its comparisons with the
// end of the file.
std::int64_t FileSize(int file) {
    struct stat st = {};
    return fstat(file, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool WriteAll(int file, const unsigned char* bytes, int n) {
    while (n > 0) {
        // A write may take fewer bytes than offered, so the loop goes on from where it stopped; a
        // signal just repeats the call.
        ssize_t done = write(file, bytes, static_cast<std::size_t>(n));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= static_cast<int>(done);
    }
    return true;
}

// The number a run of key digits stands for (base 10, "A" to "F" worth 10
// to 15), cut to 32 bits.
std::uint32_t KeyNumber(const clsString& digest, int start, int count) {
    // "A1" gives 10 * 10 + 1 = 101, not the hexadecimal 161. Eight digits reach at most
    // 166,666,665, so the cut loses nothing for the lengths SetKey passes.
    return static_cast<std::uint32_t>(
        quilbase::SubString(digest, start, count).ToUInt64(10, false));
}

// The output file and the package lock of one entry, given back on every way out.
class EntryFiles {
public:
    explicit EntryFiles(int package) : package_(package) {}
    ~EntryFiles() {
        CloseOutput();
        if (locked_) clsPackage::UnlockPackage(package_);
    }
    EntryFiles(const EntryFiles&) = delete;
    EntryFiles& operator=(const EntryFiles&) = delete;

    void CloseOutput() {
        if (output >= 0) close(output);
        // Marks the file as closed, so that the destructor does not close the same descriptor
        // again after an early CloseOutput.
        output = -1;
    }

    int output = -1;
    bool locked_ = false;

private:
    int package_;
};

} // namespace

// --- Names and keys ---

bool clsPackage::UnsafeName(const clsString& name) {
    std::string_view text = name.View();
    if (text.empty()) return true;
    if (quilbase::IsPathSeparator(text[0])) return true;
    if (text.size() >= 2 && text[1] == ':') return true;
    // Two dots are refused anywhere, even inside a name such as "a..b". The zero byte is refused
    // below because a C path would end there and name another file.
    if (text.find("..") != std::string_view::npos) return true;
    return text.find('\0') != std::string_view::npos;
}

// The three numbers come from overlapping runs of the digest: digits 0 to 7, 8 to 15, and 4 to 11
// with the bits inverted. Empty text leaves the key at its defaults.
void clsPackage::SetKey(PackageKey& key, const clsString& keyText) {
    key = PackageKey{};
    if (keyText.IsEmpty()) return;
    const clsString digest = quilbase::Md5Digest(keyText);
    key.a = KeyNumber(digest, 0, 8);
    key.b = KeyNumber(digest, 8, 8);
    key.c = ~KeyNumber(digest, 4, 8);
}

std::uint32_t clsPackage::ChunkKey(const PackageKey& key) {
    // Unsigned arithmetic, so the subtraction wraps. With a = 1, b = 6, c = 10 and a constant of
    // 3: 6 ^ 3 = 5, 10 - 5 = 5, 5 ^ 1 = 4. A result of 0 makes ExtractEntry leave the chunks as
    // stored.
    return (key.c - (key.b ^ quilbase::GetPackageSettings().chunkKeyConstant)) ^ key.a;
}

// --- Chunk codes ---

int clsPackage::RleDecode(const unsigned char* stored, int storedSize, unsigned char* output,
                          int capacity) {
    // Expands runs and returns the decoded length, or 0 when an operand is cut off or the output
    // would overflow. The bytes 41 AF 05 DD 02 give 41, five zeros and D5, seven bytes in all; DD
    // 06 20 gives six times 20.
    if (!stored || !output || storedSize <= 0 || capacity <= 0) return 0;
    int out = 0;
    auto put = [&](unsigned char value, int count) {
        // Tested against the room left before anything is written; written as a subtraction, the
        // test cannot overflow.
        if (count > capacity - out) return false;
        std::memset(output + out, value, static_cast<std::size_t>(count));
        out += count;
        return true;
    };
    int i = 0;
    while (i < storedSize) {
        const unsigned char b = stored[i++];
        bool ok = true;
        switch (b) {
        case 0xAB:
            ok = put(0x00, 2);
            break;
        case 0xD5:
            ok = put(0xFF, 2);
            break;
        case 0xAF: {
            if (i >= storedSize) return 0; // the operand would lie past the chunk
            const unsigned char c = stored[i++];
            // AF with operand 0 is how a literal DD is stored. Operands 1 and 2 produce nothing,
            // and the same goes for F3 with an operand below 3.
            if (c == 0)
                ok = put(0xDD, 1);
            else if (c >= 3)
                ok = put(0x00, c);
            break;
        }
        case 0xF3: {
            if (i >= storedSize) return 0;
            const unsigned char c = stored[i++];
            if (c >= 3) ok = put(0xFF, c);
            break;
        }
        case 0xDD: {
            if (i >= storedSize) return 0;
            const unsigned char c = stored[i++];
            static constexpr unsigned char kEscaped[4] = {0xAB, 0xAF, 0xD5, 0xF3};
            // The five code bytes cannot stand for themselves. Operands 0 to 3 after DD pick one
            // of the other four as a literal; from 4 up the operand is a repeat count for the byte
            // that follows.
            if (c < 4) {
                ok = put(kEscaped[c], 1);
            } else {
                if (i >= storedSize) return 0;
                ok = put(stored[i++], c);
            }
            break;
        }
        default:
            ok = put(b, 1);
            break;
        }
        if (!ok) return 0;
    }
    return out;
}

// Returns the unpacked length, or 0 for a block that is malformed or too large. The stated length
// sits at byte 8 when the block starts with 2, or with 1 and seven zeros, and at byte 4 otherwise,
// hence the two minimum sizes. The real length is checked again before the copy.
int clsPackage::LzDecode(const unsigned char* stored, int storedSize, unsigned char* output,
                         int capacity) {
    if (!stored || !output || storedSize < 8 || capacity <= 0) return 0;
    // The unpacked length the block states, read as the unpacker reads it,
    // so that a block claiming more than one chunk allocates nothing.
    bool longHeader = stored[0] == 2;
    if (stored[0] == 1) {
        longHeader = true;
        for (int i = 1; i < 8; ++i)
            if (stored[i] != 0) longHeader = false;
    }
    if (longHeader && storedSize < 16) return 0;
    const std::uint32_t stated = ReadLe32(stored + (longHeader ? 8 : 4));
    if (stated > static_cast<std::uint32_t>(capacity)) return 0;
    // One unpacker per thread: its buffer grows once and then serves every chunk.
    thread_local quilbase::clsCompressLZ unpacker(0);
    if (!unpacker.Unpack(stored, storedSize)) return 0;
    const int size = unpacker.ResultLength();
    if (size <= 0 || size > capacity) return 0;
    std::memcpy(output, unpacker.Result(), static_cast<std::size_t>(size));
    return size;
}

// Works in place, word by word, and each step depends on the words before it, so a block must be
// done from its start in one go. The strict comparison leaves the last one to four bytes
// untouched: of 8 bytes only the first word changes, of 9 the first two.
void clsPackage::UnscrambleBlock(unsigned char* bytes, int length, std::uint32_t key) {
    if (!bytes) return;
    const std::uint32_t mask = quilbase::GetPackageSettings().unscrambleMask;
    std::uint32_t a = key;
    std::uint32_t b = key;
    for (int i = 0; 4 * (i + 1) < length; ++i) {
        const std::uint32_t o = 4u * static_cast<std::uint32_t>(i + 1);
        unsigned char* at = bytes + 4 * i;
        std::uint32_t w = ReadLe32(at);
        // On the first word a and b both equal the key. With key 0x10 and stored word 0x15 the
        // result is 0x15 ^ 4 ^ 0x10 = 0x01; then b becomes 0x11 and a, rotated left by one, 0x20.
        w ^= o ^ ((o & a & b & mask) != 0 ? a : b);
        WriteLe32(at, w);
        b += w;
        a = a << 1 | a >> 31;
    }
}

// Wraps at 32 bits. Being a plain sum, it can be taken chunk by chunk and added up to the sum of
// the whole entry.
std::uint32_t clsPackage::ByteSum(const unsigned char* bytes, int n) {
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += bytes[i];
    return sum;
}

// --- Files ---

int clsPackage::OpenPackageFile(const clsString& path, int mode) {
    const std::string osPath = OsPath(path.View());
    // Mode 2 creates or empties the file and fails if the last part of the path is a symbolic
    // link. Mode 0 opens for reading, and any other mode is refused with -1.
    if (mode == 2)
        return open(osPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (mode == 0) {
        int file = open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (file >= 0) posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
        return file;
    }
    return -1;
}

void clsPackage::ClosePackageFile(int file) {
    if (file < 0) return;
    UnlockPackage(file);
    close(file);
}

// Waits between attempts but not before the first: three tries sleep twice. With no tries it fails
// at once.
bool clsPackage::LockPackage(int file, int tries) {
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0) Sleep(kLockIntervalMs);
        // Shared: the package is open for reading, and readers do not
        // disturb one another; a writer's lock on the byte keeps us out.
        if (OsLockRange(file, 0, 1, false)) return true;
    }
    return false;
}

void clsPackage::UnlockPackage(int file) {
    if (file >= 0) OsUnlockRange(file, 0, 1);
}

// An offset of -1 asks for the current position; other values are taken from the start of the
// file.
std::int64_t clsPackage::SeekFile(int file, std::int64_t offset) {
    if (file < 0) return -1;
    off_t at =
        offset == -1 ? lseek(file, 0, SEEK_CUR) : lseek(file, static_cast<off_t>(offset), SEEK_SET);
    return at < 0 ? -1 : static_cast<std::int64_t>(at);
}

// Reads at an offset without moving the file position. A result below n means the file ended or
// the read failed, so callers compare it with the size they need.
int clsPackage::ReadAt(int file, std::int64_t offset, void* buffer, int n) {
    if (file < 0 || offset < 0 || n <= 0 || !buffer) return 0;
    int got = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (got < n) {
        ssize_t done = pread(file, bytes + got, static_cast<std::size_t>(n - got),
                             static_cast<off_t>(offset + got));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        got += static_cast<int>(done);
    }
    return got;
}

// --- Entries ---

std::int64_t clsPackage::ExtractEntry(int packageFile, const clsString& outputPath,
                                      PackageEntry& entry, int lockTries) {
    // Cleared first and set once the header is in. This flag, not the return value, tells Extract
    // whether Length can be used: an early 0 may mean no output file, no lock or a short read.
    entry.headerRead = false;
    EntryFiles files(packageFile);
    files.output = OpenPackageFile(outputPath, 2);
    if (files.output < 0) return 0;
    const std::uint32_t key = ChunkKey(entry.key);

    if (!LockPackage(packageFile, lockTries)) return 0;
    files.locked_ = true;

    unsigned char raw[kHeaderBytes];
    if (ReadAt(packageFile, entry.offset, raw, kHeaderBytes) != kHeaderBytes) return 0;
    for (int i = 0; i < 8; ++i)
        entry.header[i] = static_cast<std::int32_t>(ReadLe32(raw + 4 * i));
    entry.headerRead = true;

    const std::uint32_t flags = entry.Flags();
    const std::uint32_t check = static_cast<std::uint32_t>(entry.header[1]);
    const std::uint32_t e = static_cast<std::uint32_t>(entry.offset);
    // The header states its own position, compared by its low 32 bits, either plainly or XORed
    // with a setting and one higher. A mismatch means that this is not an entry header.
    if (check != e && (check ^ quilbase::GetPackageSettings().positionCheckXor) != e + 1) return 0;

    const std::int64_t length = entry.Length();
    std::int64_t position = entry.offset + kHeaderBytes;
    std::int64_t consumed = kHeaderBytes;
    bool corrupt = false;
    if ((flags & kFlagNoExtra) == 0) {
        // Header word 4 counts itself: 20 means 16 more bytes, so the data starts 32 + 16 = 48
        // bytes after the entry's offset. Both counters advance, as the entry's length includes
        // this part.
        const std::int64_t extra = std::int64_t{entry.header[4]} - 4;
        if (extra < 0) corrupt = true; // an extra header cannot lie before itself
        position += std::max<std::int64_t>(extra, 0);
        consumed += std::max<std::int64_t>(extra, 0);
    }
    const bool chunked = entry.header[5] != 0;
    // An entry without the checksum flag is treated as scrambled even if the scrambled flag is
    // missing.
    const bool unscramble =
        key != 0 && ((flags & kFlagScrambled) != 0 || (flags & kFlagChecksum) == 0);

    // One buffer for the stored chunk, one for the decoded chunk.
    std::unique_ptr<unsigned char[]> stored(new unsigned char[kChunkLimit + kStoredSlack]);
    std::unique_ptr<unsigned char[]> decoded(new unsigned char[kChunkLimit]);
    std::uint32_t sum = 0;
    std::int64_t written = 0;
    while (!corrupt && length != 0 && consumed < length) {
        int method = 0;
        std::int64_t size = 0;
        if (chunked) {
            unsigned char prefix[4];
            if (ReadAt(packageFile, position, prefix, 4) != 4) break;
            position += 4;
            const std::uint32_t word = ReadLe32(prefix);
            // The top byte is the method, the rest the stored size: 0x02000400 means method 2 and
            // 1024 bytes.
            method = static_cast<int>(word >> 24);
            size = word & 0xFFFFFFu;
        } else {
            size = std::min<std::int64_t>(length - consumed, kChunkLimit);
        }
        // Must come before the read, since the buffers hold no more than one chunk. A size of zero
        // ends the data as well.
        if (size <= 0 || size > kChunkLimit) break;
        const int n = static_cast<int>(size);
        if (ReadAt(packageFile, position, stored.get(), n) != n) break;
        position += n;
        // Has to precede decoding, because the packed form is what was scrambled.
        if (unscramble) UnscrambleBlock(stored.get(), n, key);
        consumed += size + 4;

        const unsigned char* out = stored.get();
        int outSize = n;
        // Method 1 is the run-length code and 2 the LZ code; any other number has its bytes copied
        // as they are.
        if (method == 1) {
            outSize = RleDecode(stored.get(), n, decoded.get(), kChunkLimit);
            out = decoded.get();
        } else if (method == 2) {
            outSize = LzDecode(stored.get(), n, decoded.get(), kChunkLimit);
            out = decoded.get();
        }
        if (outSize <= 0) break;
        sum += ByteSum(out, outSize);
        if (!WriteAll(files.output, out, outSize)) break;
        written += outSize;
    }

    // Also reached when the loop stopped early, so a cut entry with this flag normally fails here
    // and its partial file is removed. Without the flag, what was written stays and its length is
    // returned.
    if ((flags & kFlagChecksum) != 0 && sum != static_cast<std::uint32_t>(entry.header[6])) {
        files.CloseOutput();
        OsDeleteFile(outputPath.View());
        return -1;
    }
    return written;
}

// --- The walk ---

int clsPackage::Extract(const clsString& packagePath, const clsString& folder,
                        const clsString& keyText, clsCStrings* extracted) {
    // Returns -2 when the package cannot be opened, -1 when it is no package, and otherwise the
    // position where the walk ended.
    const int package = OpenPackageFile(packagePath, 0);
    if (package < 0) return -2;
    struct Closer {
        int file;
        ~Closer() { ClosePackageFile(file); }
    } closer{package};

    // The walk answers every fault of the package with where it stopped; it
    // raises only when no memory is left, and that goes on to the caller.
    char magic[8];
    if (ReadAt(package, 0, magic, 8) != 8 || std::memcmp(magic, kMagic, 8) != 0) return -1;
    const std::int64_t fileSize = FileSize(package);

    PackageKey key;
    SetKey(key, keyText);
    // The first entry follows the magic. A five-letter name puts its length at 8, the name at 12
    // and the header at 17; with an entry length of 132 the next entry starts at 149.
    std::int64_t p = 8;
    for (;;) {
        unsigned char word[4];
        if (ReadAt(package, p, word, 4) != 4) break;
        const std::int32_t n = static_cast<std::int32_t>(ReadLe32(word));
        p += 4;
        if (n < 1) break;
        if (n > kMaxNameLength) {
            // Skipped unread; one that ends beyond the file ends the walk
            // where it begins (invariant 3).
            if (fileSize >= 0 && p + n <= fileSize) p += n;
            break;
        }
        char name[kMaxNameLength];
        if (ReadAt(package, p, name, n) != n) {
            p -= 4; // the walk ends where the cut entry began
            break;
        }
        p += n;
        const clsString entryName(std::string_view(name, static_cast<std::size_t>(n)));

        PackageEntry entry;
        entry.offset = p;
        entry.key = key;
        if (UnsafeName(entryName)) {
            // Not written; its header still tells where the next entry is.
            unsigned char raw[kHeaderBytes];
            if (ReadAt(package, p, raw, kHeaderBytes) != kHeaderBytes) break;
            entry.header[3] = static_cast<std::int32_t>(ReadLe32(raw + 12));
        } else {
            const clsString output = quilbase::JoinPath(folder, entryName);
            // Listed before extraction, so the list also holds outputs that fail or are deleted
            // again.
            if (extracted) extracted->AddValue(output, 1);
            ExtractEntry(package, output, entry, kLockTries);
            // Without a header the next entry cannot be found. A failed checksum does not stop the
            // walk, since the header was read by then.
            if (!entry.headerRead) break;
        }
        const std::int64_t length = entry.Length();
        // A negative length would send the walk backwards, and one beyond the file has nothing to
        // land on; both end it at this header.
        if (length < 0 || (fileSize >= 0 && p + length > fileSize)) break;
        p += length;
    }
    // The position is 64 bits wide, so one past the int range is reported as INT_MAX instead of
    // turning negative.
    return p > INT_MAX ? INT_MAX : static_cast<int>(p);
}
