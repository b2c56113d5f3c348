#include "QuilBase/Clsfile.h"

#include "QuilBase/Paths.h"
#include "QuilBase/Scrambler.h"
#include "win/Winfile.h"
#include "win/Winpath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace quilbase {

namespace {

constexpr int kMaxVarIntBytes = 10;

// The varint bytes of value into out; answers their count (1..10).
int EncodeVarUInt(std::uint64_t value, unsigned char* out) {
    int n = 0;
    do {
        unsigned char group = value & 0x7F;
        value >>= 7;
        if (value != 0) group |= 0x80;
        out[n++] = group;
    } while (value != 0);
    return n;
}

struct VarIntRead {
    std::uint64_t value = 0;
    int end = 0;           // position after the last byte read
    bool complete = false; // a byte with the high bit clear ended it
};

// Groups beyond 64 bits add nothing; the scan stops at the end of the bytes.
VarIntRead DecodeVarUInt(const unsigned char* bytes, int pos, int length) {
    VarIntRead r;
    int shift = 0;
    while (pos < length) {
        unsigned char b = bytes[pos++];
        if (shift < 64) r.value |= std::uint64_t{b & 0x7Fu} << shift;
        if (shift < 64) shift += 7;
        if ((b & 0x80) == 0) {
            r.complete = true;
            break;
        }
    }
    r.end = pos;
    return r;
}

// Reads when nothing says how much a stream holds (a pipe) grow by this much
// at first, then by doubling, so memory follows the bytes that really came.
constexpr int kFirstChunk = 64 * 1024;

// The bytes of one record on their way to the file: on the stack for the
// usual small record, on the heap (null when refused) for a long one.
class RecordBuffer {
public:
    explicit RecordBuffer(int size) {
        if (size > kInline) {
            heap_ = new (std::nothrow) unsigned char[static_cast<std::size_t>(size)];
            data_ = heap_;
        }
    }
    RecordBuffer(const RecordBuffer&) = delete;
    RecordBuffer& operator=(const RecordBuffer&) = delete;
    ~RecordBuffer() { delete[] heap_; }
    unsigned char* Data() { return data_; }

private:
    static constexpr int kInline = 256;
    unsigned char inline_[kInline];
    unsigned char* heap_ = nullptr;
    unsigned char* data_ = inline_;
};

// Bytes the stream holds read ahead of its position (0 when it cannot tell).
std::int64_t BufferedAhead(std::FILE* stream) {
#if defined(__GLIBC__)
    if (stream->_IO_read_ptr && stream->_IO_read_end > stream->_IO_read_ptr)
        return stream->_IO_read_end - stream->_IO_read_ptr;
#else
    (void)stream;
#endif
    return 0;
}

} // namespace

// --- Varints in a text ------------------------------------------------------

clsString& clsString::AppendVarGeneral(std::uint64_t value) {
    unsigned char bytes[kMaxVarIntBytes];
    int n = EncodeVarUInt(value, bytes);
    return Append(reinterpret_cast<const char*>(bytes), n);
}

std::uint64_t clsString::ReadVarGeneral(int& pos) const {
    if (pos < 0 || pos >= Length()) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_);
    // Counts and lengths are mostly one byte.
    if (bytes[pos] < 0x80) return bytes[pos++];
    VarIntRead r = DecodeVarUInt(bytes, pos, length_);
    pos = r.end;
    return r.value;
}

bool clsString::ReadVarUInt64(int& pos, std::uint64_t& value) const {
    if (pos < 0 || pos >= Length()) return false;
    if (const auto first = static_cast<unsigned char>(buffer_[pos]); first < 0x80) {
        ++pos;
        value = first;
        return true;
    }
    VarIntRead r = DecodeVarUInt(reinterpret_cast<const unsigned char*>(buffer_), pos, length_);
    if (!r.complete) return false;
    pos = r.end;
    value = r.value;
    return true;
}

// --- String records -----------------------------------------------------------

bool clsString::ReadFrom(clsFile& file, int n) {
    FreeBuffer();
    if (n < 0) return false;
    if (n == 0) return file.IsOk();
    // The length came from the file: allocate only for bytes that are there.
    std::int64_t remaining = file.Remaining(n);
    int size = remaining >= 0 ? static_cast<int>(std::min<std::int64_t>(n, remaining))
                              : std::min(n, kFirstChunk);
    int got = 0;
    while (got < size) {
        if (!Reserve(size, {.exact = true})) {
            FreeBuffer();
            return false;
        }
        got += file.Read(buffer_ + got, size - got);
        length_ = got;
        // A measured file was read in one go; a stream of unknown length grows.
        if (got < size || remaining >= 0) break;
        size = static_cast<int>(std::min<std::int64_t>(n, std::int64_t{size} * 2));
    }
    if (got == 0) {
        FreeBuffer();
        return false;
    }
    std::memset(buffer_ + got, 0, static_cast<std::size_t>(capacity_ - got) + 1);
    return got == n && file.IsOk();
}

bool clsString::ReadCounted(clsFile& file) {
    FreeBuffer();
    int n = 0;
    // A length cut off by the end of the file is a damaged record, not an empty one.
    if (!file.ReadVarInt(n)) return false;
    return ReadFrom(file, n);
}

int clsString::WriteTo(clsFile& file, bool withLength) const {
    int written = 0;
    if (withLength) {
        written = file.WriteVarInt(Length());
        if (written == 0) return 0;
    }
    if (!IsEmpty() && file.WriteBytes(buffer_, length_)) written += length_;
    return written;
}

// --- clsFile ------------------------------------------------------------------

clsFile::clsFile() = default;

clsFile::clsFile(const clsString& path, const char* mode) {
    if (path.IsEmpty()) return;
    Stat(path);
    if (mode) Open(path, mode);
}

clsFile::~clsFile() {
    Close();
}

bool clsFile::Open(const clsString& path, const char* mode) {
    Close();
    ownsHandle_ = 1;
    olderDateForm_ = false;
    name_ = path;
    if (path.IsEmpty() || !mode) return false;
    handle_ = std::fopen(OsPath(path.View()).c_str(), mode);
    return IsOk();
}

bool clsFile::Close() {
    bool ok = true;
    if (handle_ && block_ && writing_) ok = Push();
    // The thread syncing on the side uses the stream's descriptor.
    if (syncBehind_) ok = syncBehind_->Finish() && ok;
    syncBehind_.reset();
    if (handle_ && ownsHandle_) ok = std::fclose(handle_) == 0 && ok;
    handle_ = nullptr;
    knownEnd_ = -1;
    block_.reset();
    pending_.reset();
    pendingCount_ = 0;
    blockSize_ = 0;
    blockAt_ = 0;
    readNext_ = readEnd_ = writeNext_ = writeEnd_ = nullptr;
    reading_ = writing_ = writeThrough_ = blockEof_ = false;
    unsyncedBytes_ = 0;
    isDirectory_ = isFile_ = isOther_ = 0;
    return ok;
}

bool clsFile::Eof() const {
    if (block_) return blockEof_;
    return !handle_ || std::feof(handle_);
}

bool clsFile::Flush() {
    if (handle_ && block_ && writing_ && !Push()) return false;
    return handle_ && std::fflush(handle_) == 0 && !std::ferror(handle_);
}

bool clsFile::Sync() {
    if (!Flush()) return false;
    // The sync here runs beside the one on the side, if any, which covers
    // less; a failure there is the file's even when this one succeeds.
    if (syncBehind_) syncBehind_->Stop();
    const bool synced = OsSyncStream(handle_);
    const int reason = errno;
    const bool behind = !syncBehind_ || syncBehind_->Finish();
    if (!synced) errno = reason;
    return synced && behind;
}

std::int64_t clsFile::Tell() const {
    if (!handle_) return -1;
    if (!block_) return std::int64_t{std::ftell(handle_)};
    if (reading_) return blockAt_ + (readNext_ - block_.get());
    if (writing_) return blockAt_ + (writeNext_ - block_.get());
    return blockAt_;
}

bool clsFile::Seek(std::int64_t pos) {
    if (pos < 0) return true;
    if (!handle_ || pos > LONG_MAX) return false;
    if (!block_) return std::fseek(handle_, static_cast<long>(pos), SEEK_SET) == 0;
    // A place among the bytes held is reached without the stream: the scan
    // past a damaged table block steps one byte at a time.
    if (reading_ && pos >= blockAt_ && pos <= blockAt_ + (readEnd_ - block_.get())) {
        readNext_ = block_.get() + (pos - blockAt_);
        blockEof_ = false;
        return true;
    }
    if (writing_ && !Push()) return false;
    readNext_ = readEnd_ = writeNext_ = writeEnd_ = nullptr;
    reading_ = writing_ = blockEof_ = false;
    if (std::fseek(handle_, static_cast<long>(pos), SEEK_SET) == 0) {
        blockAt_ = pos;
        return true;
    }
    const long at = std::ftell(handle_);
    blockAt_ = at < 0 ? 0 : at;
    return false;
}

bool clsFile::SeekEnd() {
    if (!handle_) return false;
    if (!block_) return std::fseek(handle_, 0, SEEK_END) == 0;
    if (writing_ && !Push()) return false;
    readNext_ = readEnd_ = writeNext_ = writeEnd_ = nullptr;
    reading_ = writing_ = blockEof_ = false;
    const bool moved = std::fseek(handle_, 0, SEEK_END) == 0;
    const long at = std::ftell(handle_);
    blockAt_ = at < 0 ? 0 : at;
    return moved;
}

bool clsFile::Rewind() {
    if (block_) return handle_ && Seek(0);
    return handle_ && std::fseek(handle_, 0, SEEK_SET) == 0;
}

// --- Block mode -------------------------------------------------------------------

bool clsFile::UseBlocks(int bytes) {
    if (!handle_) return false;
    if (block_) return true;
    const int size = std::max(bytes, 4096);
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]);
    std::unique_ptr<ScrambleSpan[]> pending(new (std::nothrow) ScrambleSpan[kPendingSpans]);
    if (!block || !pending) return false;
    // The stream's own buffer would only copy the blocks once more: without
    // it a block is one call to the operating system. Turning it off is
    // allowed only before the stream's first operation, so it comes first.
    if (std::setvbuf(handle_, nullptr, _IONBF, 0) != 0) return false;
    const long at = std::ftell(handle_);
    if (at < 0) return false;
    block_ = std::move(block);
    pending_ = std::move(pending);
    pendingCount_ = 0;
    blockSize_ = size;
    blockAt_ = at;
    return true;
}

bool clsFile::ToReading() {
    if (reading_) return true;
    if (writing_ && !Push()) return false;
    writing_ = false;
    writeNext_ = writeEnd_ = nullptr;
    reading_ = true;
    readNext_ = readEnd_ = block_.get();
    return true;
}

bool clsFile::ToWriting() {
    if (writing_) return true;
    if (reading_) {
        // The stream stands after the bytes read ahead: back to the caller's place.
        const std::int64_t at = Tell();
        reading_ = false;
        readNext_ = readEnd_ = nullptr;
        if (std::fseek(handle_, static_cast<long>(at), SEEK_SET) != 0) return false;
        blockAt_ = at;
    }
    writing_ = true;
    writeNext_ = block_.get();
    writeEnd_ = block_.get() + blockSize_;
    return true;
}

bool clsFile::Fill() {
    blockAt_ += readEnd_ - block_.get();
    const std::size_t got =
        fread_unlocked(block_.get(), 1, static_cast<std::size_t>(blockSize_), handle_);
    readNext_ = block_.get();
    readEnd_ = block_.get() + got;
    return got > 0;
}

bool clsFile::Push() {
    ScramblePending();
    const auto waiting = static_cast<std::size_t>(writeNext_ - block_.get());
    writeNext_ = block_.get();
    if (waiting == 0) return !std::ferror(handle_);
    const bool ok = fwrite_unlocked(block_.get(), 1, waiting, handle_) == waiting;
    if (ok && writeThrough_)
        OsStartWriteBack(handle_, blockAt_, static_cast<std::int64_t>(waiting));
    blockAt_ += static_cast<std::int64_t>(waiting);
    return ok;
}

void clsFile::ScrambleLater(unsigned char* at, int n, std::uint64_t key) {
    if (pendingCount_ == kPendingSpans) ScramblePending();
    pending_[pendingCount_++] = {static_cast<std::uint32_t>(at - block_.get()),
                                 static_cast<std::uint32_t>(n), key};
}

void clsFile::ScramblePending() {
    if (pendingCount_ == 0) return;
    // Every noted stretch lies in the bytes written to the block so far.
    ScrambleSpans(block_.get(), static_cast<std::size_t>(writeNext_ - block_.get()), pending_.get(),
                  pendingCount_);
    pendingCount_ = 0;
}

unsigned char* clsFile::WriteRoom(int n) {
    if (!handle_ || !block_ || n > blockSize_ || !ToWriting()) return nullptr;
    if (writeEnd_ - writeNext_ < n) {
        if (!Push()) return nullptr;
        // A full block went out: every few, synced on the side while the
        // next are made.
        if (writeThrough_ && (unsyncedBytes_ += blockSize_) >= kSyncBehindBytes) {
            unsyncedBytes_ = 0;
            if (!syncBehind_) syncBehind_.reset(new (std::nothrow) OsSyncBehind);
            if (syncBehind_) syncBehind_->Ask(fileno(handle_));
        }
    }
    return writeNext_;
}

std::int64_t clsFile::MeasureEnd() {
    // The stream's own place, which in block mode is after the bytes read ahead.
    const long pos = std::ftell(handle_);
    if (pos < 0) return -1;
    // The seeks clear the stream's end-of-file indicator; block mode's own
    // answers the same.
    blockEof_ = false;
    long end = -1;
    if (std::fseek(handle_, 0, SEEK_END) == 0) end = std::ftell(handle_);
    if (std::fseek(handle_, pos, SEEK_SET) != 0) return -1;
    return end;
}

std::int64_t clsFile::Remaining(std::int64_t wanted) {
    if (!handle_) return -1;
    // The bytes read ahead are in the file: a short record found there needs
    // no position from the stream, which costs a call per record.
    if (wanted > 0) {
        const std::int64_t ahead =
            block_ ? (reading_ ? readEnd_ - readNext_ : 0) : BufferedAhead(handle_);
        if (ahead >= wanted) return ahead;
    }
    if (block_ && writing_ && !Push()) return -1;
    const std::int64_t pos = block_ ? Tell() : std::int64_t{std::ftell(handle_)};
    if (pos < 0) return -1;
    if (knownEnd_ < 0 || wanted < 0 || knownEnd_ - pos < wanted) {
        knownEnd_ = MeasureEnd();
        if (knownEnd_ < 0) return -1;
    }
    return std::max<std::int64_t>(knownEnd_ - pos, 0);
}

bool clsFile::PutCharSlow(int c) {
    if (!handle_) return false;
    if (!block_) return fputc_unlocked(c, handle_) != EOF;
    unsigned char* room = WriteRoom(1);
    if (!room) return false;
    *room = static_cast<unsigned char>(c);
    writeNext_ = room + 1;
    return true;
}

int clsFile::GetCharSlow() {
    if (!handle_) return -1;
    if (!block_) return getc_unlocked(handle_);
    if (!ToReading()) return -1;
    if (readNext_ == readEnd_ && !Fill()) {
        blockEof_ = true;
        return -1;
    }
    return *readNext_++;
}

int clsFile::ReadSlow(void* buffer, int n) {
    if (!handle_ || !buffer || n <= 0) return 0;
    if (!block_)
        return static_cast<int>(fread_unlocked(buffer, 1, static_cast<std::size_t>(n), handle_));
    if (!ToReading()) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    int got = 0;
    while (got < n) {
        if (readNext_ == readEnd_) {
            if (n - got >= blockSize_) {
                // A long record goes from the stream straight to its place.
                blockAt_ += readEnd_ - block_.get();
                readNext_ = readEnd_ = block_.get();
                const std::size_t direct =
                    fread_unlocked(out + got, 1, static_cast<std::size_t>(n - got), handle_);
                blockAt_ += static_cast<std::int64_t>(direct);
                got += static_cast<int>(direct);
                if (got < n) blockEof_ = true;
                break;
            }
            if (!Fill()) {
                blockEof_ = true;
                break;
            }
        }
        const int take = static_cast<int>(std::min<std::ptrdiff_t>(readEnd_ - readNext_, n - got));
        std::memcpy(out + got, readNext_, static_cast<std::size_t>(take));
        readNext_ += take;
        got += take;
    }
    return got;
}

bool clsFile::WriteBytes(const void* buffer, int n) {
    if (!handle_ || !buffer || n <= 0) return false;
    if (!block_) return fwrite_unlocked(buffer, static_cast<std::size_t>(n), 1, handle_) == 1;
    if (unsigned char* room = WriteRoom(n)) {
        std::memcpy(room, buffer, static_cast<std::size_t>(n));
        writeNext_ = room + n;
        return true;
    }
    // Longer than the buffer: what waits goes first, then the bytes themselves.
    if (!ToWriting() || !Push()) return false;
    const bool ok = fwrite_unlocked(buffer, static_cast<std::size_t>(n), 1, handle_) == 1;
    blockAt_ += n;
    return ok;
}

bool clsFile::WriteText(const clsString& text) {
    return WriteBytes(text.c_str(), text.Length());
}

int clsFile::WriteVarIntSlow(int value) {
    unsigned char bytes[kMaxVarIntBytes];
    int n = EncodeVarUInt(static_cast<std::uint32_t>(value), bytes);
    return WriteBytes(bytes, n) ? n : 0;
}

int clsFile::ReadVarInt() {
    int value = 0;
    ReadVarInt(value);
    return value;
}

bool clsFile::ReadVarIntSlow(int& value) {
    value = 0;
    if (!handle_) return false;
    // A varint the block holds whole, at once; else byte by byte, which
    // fills the block again where it ends.
    const unsigned char* after = readNext_;
    if (after != readEnd_ && TakeVarInt(after, readEnd_, value)) {
        readNext_ += after - readNext_;
        return true;
    }
    std::uint32_t sum = 0;
    int shift = 0;
    for (;;) {
        const int c = GetChar();
        if (c == EOF) return false;
        if (shift < 32) {
            sum |= static_cast<std::uint32_t>(c & 0x7F) << shift;
            shift += 7;
        }
        if ((c & 0x80) == 0) break;
    }
    value = static_cast<int>(sum);
    return true;
}

bool clsFile::WriteNumber(int n) {
    if (!PutChar(0x01)) return false;
    return WriteVarInt(n) != 0 && IsOk();
}

bool clsFile::WriteNextNumber() {
    ++recordCounter_;
    return WriteNumber(recordCounter_);
}

// --- Keyed records ---------------------------------------------------------------

bool clsFile::ReadKeyedSlow(std::uint32_t keyLow, std::uint32_t keyHigh, void* buffer, int width) {
    if (width <= 0 || Read(buffer, width) != width) return false;
    UnscrambleBytes(ScrambleKey(keyLow, keyHigh), buffer, width);
    return true;
}

bool clsFile::WriteKeyedSlow(std::uint32_t keyLow, std::uint32_t keyHigh, const void* buffer,
                             int width) {
    if (!buffer || width <= 0) return false;
    // In block mode the value is transformed where it will be written from.
    if (unsigned char* room = block_ ? WriteRoom(width) : nullptr) {
        std::memcpy(room, buffer, static_cast<std::size_t>(width));
        ScrambleLater(room, width, ScrambleKey(keyLow, keyHigh));
        writeNext_ = room + width;
        return true;
    }
    RecordBuffer bytes(width);
    if (!bytes.Data()) return false;
    std::memcpy(bytes.Data(), buffer, static_cast<std::size_t>(width));
    ScrambleBytes(ScrambleKey(keyLow, keyHigh), bytes.Data(), width);
    return WriteBytes(bytes.Data(), width);
}

bool clsFile::ReadInt(std::uint32_t keyLow, std::uint32_t keyHigh, int& out) {
    unsigned char b[4];
    if (!ReadKeyed(keyLow, keyHigh, b, 4)) return false;
    out = static_cast<int>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                           std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
    return true;
}

bool clsFile::ReadString(std::uint32_t keyLow, std::uint32_t keyHigh, clsString& out) {
    bool ok = out.ReadCounted(*this);
    out.Unscramble(ScrambleKey(keyLow, keyHigh));
    return ok;
}

bool clsFile::WriteStringSlow(std::uint32_t keyLow, std::uint32_t keyHigh, std::string_view text) {
    // The length and the transformed bytes go out as one write; the text
    // itself is never touched.
    if (text.size() > static_cast<std::size_t>(INT_MAX - kMaxVarIntBytes)) return false;
    const int n = static_cast<int>(text.size());
    if (unsigned char* room = block_ ? WriteRoom(kMaxVarIntBytes + n) : nullptr) {
        const int head = EncodeVarUInt(static_cast<std::uint32_t>(n), room);
        if (n > 0) {
            std::memcpy(room + head, text.data(), static_cast<std::size_t>(n));
            ScrambleLater(room + head, n, ScrambleKey(keyLow, keyHigh));
        }
        writeNext_ = room + head + n;
        return true;
    }
    RecordBuffer record(kMaxVarIntBytes + n);
    if (!record.Data()) return false;
    const int head = EncodeVarUInt(static_cast<std::uint32_t>(n), record.Data());
    if (n > 0) {
        std::memcpy(record.Data() + head, text.data(), static_cast<std::size_t>(n));
        ScrambleBytes(ScrambleKey(keyLow, keyHigh), record.Data() + head, n);
    }
    return WriteBytes(record.Data(), head + n);
}

bool clsFile::ReadDateTime(std::uint32_t keyLow, std::uint32_t keyHigh, clsDateTime& out) {
    if (olderDateForm_) {
        int day = 0;
        bool ok = ReadInt(keyLow, keyHigh, day);
        out.SetDayNumber(ok ? day : 0);
        return ok;
    }
    // A keyed string, as ReadString reads it; the usual one, of at most the
    // 8 packed bytes, on the stack.
    int n = 0;
    const bool counted = ReadVarInt(n);
    if (counted && n > 0 && n <= 8) {
        unsigned char bytes[8] = {};
        const int got = Read(bytes, n);
        UnscrambleBytes(ScrambleKey(keyLow, keyHigh), bytes, got);
        out.SetPacked(bytes);
        return got == n && IsOk();
    }
    clsString packed;
    const bool ok = counted && packed.ReadFrom(*this, n);
    packed.Unscramble(ScrambleKey(keyLow, keyHigh));
    out.SetPackedText(packed);
    return ok;
}

// --- The file inquiry ---------------------------------------------------------------

bool clsFile::Stat(const clsString& path) {
    directory_ = ExtractFileDir(path);
    name_ = ExtractFileName(path, true, false);
    OsFileInfo info;
    OsStat(path.View(), info);
    isDirectory_ = info.isDirectory;
    isFile_ = info.isFile;
    isOther_ = 0;
    if (!isDirectory_ && !isFile_) {
        dateStamp_.Clear();
        size_ = 0;
        return false;
    }
    dateStamp_.SetFromTime(info.modified);
    size_ = info.size;
    return true;
}

// --- Whole-file routines --------------------------------------------------------

bool FileCanRead(const clsString& path) {
    OsFileInfo info;
    if (path.IsEmpty() || (OsStat(path.View(), info) && info.isDirectory)) return false;
    std::FILE* f = std::fopen(OsPath(path.View()).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::int64_t FileSize(const clsString& path) {
    if (path.IsEmpty()) return -1;
    OsFileInfo info;
    if (OsStat(path.View(), info) && info.isDirectory) return -1;
    clsFile file;
    if (!file.Open(path, "rb") || !file.SeekEnd()) return -1;
    return file.Tell();
}

bool RemoveFile(const clsString& path) {
    return !path.IsEmpty() && OsDeleteFile(path.View());
}

bool RenameFile(const clsString& from, const clsString& to) {
    return !from.IsEmpty() && !to.IsEmpty() && OsRenameNoReplace(from.View(), to.View());
}

} // namespace quilbase
