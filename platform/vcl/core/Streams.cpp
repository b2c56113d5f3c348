/*
 * Moves bytes between callers, a growable memory buffer and a POSIX file descriptor through one
 * interface of Read, Write and Seek. The base class builds its size query, all-or-nothing
 * transfers and chunked copy on those virtuals, so the stream position is the state they share and
 * advance. Loading or saving a memory stream by file name opens a file stream for the length of
 * the call and hands it to the stream-to-stream form.
 */
#include "platform/vcl/core/Streams.h"

#include "platform/vcl/core/Sysutils.h"
#include "win/Winpath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Finds the size by seeking to the end, then puts the position back, so a caller between two reads
// notices nothing.
std::int64_t TStream::Size() {
    std::int64_t here = Seek(0, soCurrent);
    std::int64_t end = Seek(0, soEnd);
    Seek(here, soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, int count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// Each round moves at most 65536 bytes: 150000 bytes go as 65536, 65536 and 18928. ReadBuffer and
// WriteBuffer throw on a short transfer, so a normal return means the whole count arrived; after a
// throw, the chunks already written stay in this stream.
std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    if (!source) return 0;
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    std::vector<char> chunk(65536);
    std::int64_t left = count;
    while (left > 0) {
        int n =
            static_cast<int>(std::min<std::int64_t>(left, static_cast<std::int64_t>(chunk.size())));
        source->ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= n;
    }
    return count;
}

std::string ReadToEnd(TStream* stream) {
    std::int64_t size = stream->Size() - stream->Position();
    if (size <= 0) return std::string();
    // ReadBuffer takes an int count, and 0x7FFFFFFF is the largest value the cast below can hold.
    if (size > 0x7FFFFFFF) throw EReadError("Stream too large to read at once");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream->ReadBuffer(bytes.data(), static_cast<int>(size));
    return bytes;
}

int TMemoryStream::Read(void* buffer, int count) {
    std::int64_t size = Size();
    // Seek may have left the position past the end, where size - position_ would be negative; that
    // counts as end of data.
    if (count <= 0 || position_ >= size) return 0;
    int n = static_cast<int>(std::min<std::int64_t>(count, size - position_));
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

int TMemoryStream::Write(const void* buffer, int count) {
    if (count <= 0) return 0;
    std::int64_t end = position_ + count;
    // Growing comes before data() is taken, as resize may move the bytes. It also zero-fills any
    // gap: with 4 bytes held and position 10, writing 2 bytes makes the size 12 and leaves bytes 4
    // to 9 zero.
    if (end > Size()) data_.resize(static_cast<std::size_t>(end));
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
    // A target before the start is clamped to 0, while one past the end is kept as it is; the
    // buffer grows only when something is written there.
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
    data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
    if (position_ > Size()) position_ = Size();
}

void TMemoryStream::Clear() {
    data_.clear();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* source) {
    // Clearing comes before the null check, so a null source leaves this stream empty.
    Clear();
    if (!source) return;
    source->SetPosition(0);
    SetSize(source->Size());
    for (std::size_t done = 0; done < data_.size();) {
        // Pieces of at most 1 << 30 bytes keep each count within int, however large the buffer is.
        int n = static_cast<int>(std::min<std::size_t>(data_.size() - done, 1 << 30));
        source->ReadBuffer(data_.data() + done, n);
        done += static_cast<std::size_t>(n);
    }
}

// Writes the whole buffer from its first byte, wherever position_ stands, and leaves position_
// unchanged.
void TMemoryStream::SaveToStream(TStream* dest) {
    if (!dest) return;
    for (std::size_t done = 0; done < data_.size();) {
        int n = static_cast<int>(std::min<std::size_t>(data_.size() - done, 1 << 30));
        dest->WriteBuffer(data_.data() + done, n);
        done += static_cast<std::size_t>(n);
    }
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToFile(const AnsiString& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

TFileStream::TFileStream(const AnsiString& fileName, unsigned mode) : fileName_(fileName) {
    std::string path = OsPath(fileName.View());
    // Tested before the access bits: the low bits of fmCreate are 0 and would otherwise read as
    // fmOpenRead.
    if ((mode & 0xFF00) == fmCreate) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            // The reason is fetched before the message is put together, since later calls may
            // change errno.
            const AnsiString why = SysErrorMessage(errno);
            throw EFCreateError("Non riesco a creare il file " + fileName + ": " + why);
        }
        return;
    }
    // The mask drops the share bits: fmOpenRead | fmShareDenyWrite is 0x20, and 0x20 & 3 is 0,
    // which gives O_RDONLY.
    int access = (mode & 3) == fmOpenWrite       ? O_WRONLY
                 : (mode & 3) == fmOpenReadWrite ? O_RDWR
                                                 : O_RDONLY;
    fd_ = open(path.c_str(), access | O_CLOEXEC);
    if (fd_ < 0) {
        // SysErrorMessage words ENOENT as a missing folder, which fits creating a file; here the
        // file itself may be what is missing.
        const AnsiString why = errno == ENOENT ? AnsiString("non esiste") : SysErrorMessage(errno);
        throw EFOpenError("Non riesco ad aprire il file " + fileName + ": " + why);
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) close(fd_);
}

// Retries when a signal interrupts the call. Other errors answer 0, just like end of file, so
// ReadBuffer is what turns them into an exception.
int TFileStream::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    ssize_t n;
    while ((n = read(fd_, buffer, static_cast<std::size_t>(count))) < 0 && errno == EINTR) {
    }
    return n < 0 ? 0 : static_cast<int>(n);
}

// The system may accept fewer bytes than asked, so the loop continues from done. On an error it
// answers what was written so far, and WriteBuffer throws on that short count.
int TFileStream::Write(const void* buffer, int count) {
    int done = 0;
    while (done < count) {
        ssize_t n = write(fd_, static_cast<const char*>(buffer) + done,
                          static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    off_t at = lseek(fd_, static_cast<off_t>(offset), whence);
    // A refused seek, such as one before the start, leaves the offset where it was, and that
    // offset is the answer; the memory form moves to 0 instead.
    if (at < 0) at = lseek(fd_, 0, SEEK_CUR);
    return at;
}

void TFileStream::SetSize(std::int64_t size) {
    if (ftruncate(fd_, static_cast<off_t>(std::max<std::int64_t>(0, size))) != 0)
        throw EWriteError("Cannot set the size of \"" + fileName_ + "\"");
    // ftruncate does not move the offset: after cutting a file to 100 bytes with the offset at
    // 250, this brings it back to 100.
    if (Position() > size) SetPosition(size);
}
