// Clsfile: clsFile, the thin wrapper of a stdio stream through which the
// archive and table engines read and write their binary files, the records
// those files are made of, and the small whole-file routines.
//
// Every binary format of the system counts with the varint:
//
//   byte   bits 0-6           bit 7
//   0      value bits 0-6     1 when another byte follows
//   1      value bits 7-13    1 when another byte follows
//   ...    (a 32-bit value takes at most 5 bytes, a 64-bit one 10)
//
//   0 -> 00   127 -> 7F   128 -> 80 01   300 -> AC 02   -1 -> FF FF FF FF 0F
//
// A signed 32-bit value is written as its two's-complement pattern; there is
// no sign folding. The records (no padding anywhere):
//
//   record          layout
//   number          01 | varint n
//   counted string  varint n | n bytes
//   keyed string    counted string whose n bytes passed the keyed transform
//   keyed integer   4 bytes, int32 little-endian, passed the keyed transform
//   date            keyed string of the 8 packed bytes; the empty date is 00
//   older date      keyed integer holding a day number (read only)
//
// The keyed transform is ScrambleBytes / UnscrambleBytes under the 64-bit
// key the caller passes as two halves; a key of 0 leaves the bytes as they are.
//
// Invariants:
//   1. Every path reaches the operating system through OsPath().
//   2. Every length read from a file is checked against the bytes that
//      remain: a reader never allocates more than the file still holds and
//      answers false when the file ends before the record does.
//   3. Nothing throws. Failures show in the result and in the stream's error
//      indicator, which IsOk() reports; end of file is not an error.
//   4. The record counter lives as long as the object; Open and Close keep it.
//   5. The older date form is a property of the file being read: Open
//      starts every file in the current form, the archive engine's load
//      switches it after reading the file's format version, and only
//      ReadDateTime reads it. Two files read on two threads never share it.
//   6. A clsFile is used by one thread at a time (its end mark and counter
//      are plain members), so its stream is read and written without stdio's
//      per-call locking.
//   7. In block mode (UseBlocks) the bytes between the stream and the caller
//      pass through one buffer of the object's own, and every operation
//      answers as it would without it: Tell, Seek, Remaining and Eof count
//      the bytes the caller took, not those the buffer holds. The buffer
//      holds either bytes read ahead or bytes still to write, never both;
//      written bytes reach the stream when it fills, and at Flush, Seek, a
//      read and Close.
//   8. In block mode a keyed value (WriteKeyed, WriteString) is put in the
//      buffer as it is and its stretch noted; the noted stretches are
//      scrambled together (ScrambleSpans) before the buffer goes to the
//      stream, or when kPendingSpans of them wait. The bytes that reach the
//      file are those of one ScrambleBytes per value.
//   9. HeldAhead shows the buffer's untaken bytes without moving anything:
//      the position, the end mark and the bytes held stay as they were, so
//      bytes changed there are those the next reads take, until a read
//      needs more than the buffer holds and the buffer is filled again.
#pragma once

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Scrambler.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

class OsSyncBehind;

namespace quilbase {

class clsFile {
public:
    clsFile();
    // With a path: the file inquiry (Stat); with a mode too: Open(path, mode),
    // which then takes the whole path as the name text.
    explicit clsFile(const clsString& path, const char* mode = nullptr);
    clsFile(const clsFile&) = delete;
    clsFile& operator=(const clsFile&) = delete;
    virtual ~clsFile();

    // --- Opening and closing -------------------------------------------------
    // Closes first; the name text becomes the path; mode is a C open mode.
    bool Open(const clsString& path, const char* mode);
    // Forgets the stream (closing it when owned) and clears the kind flags, so
    // a file constructed with a mode has them cleared by Open.
    // False when closing an owned stream failed (buffered bytes were lost).
    bool Close();
    // A stream is open and its error indicator is clear. Asked without the
    // stream's lock, as every other call here (invariant 6): a record
    // reader asks after every text.
    bool IsOk() const { return handle_ && !ferror_unlocked(handle_); }
    // The last read met the end of the file (true without a stream).
    bool Eof() const;
    // Writes out what the stream buffers; false when this or an earlier write
    // failed, or without a stream.
    bool Flush();
    // The stream. In block mode bytes written since the last Flush are not in
    // it yet: flush before working on the stream itself (an fsync).
    std::FILE* Handle() const { return handle_; }

    // --- Block mode ----------------------------------------------------------
    // Reads and writes go through a buffer of `bytes` bytes (at least 4 KB)
    // of this object's own: the file is read and written in blocks of that
    // size, straight to and from the operating system, and records are taken
    // from and put into memory without a call into the stream each. Called
    // right after Open, before a byte moves; Close (so the next Open too)
    // leaves it. False without a stream or when the buffer cannot be had; the
    // file then goes on without it.
    bool UseBlocks(int bytes);
    bool InBlockMode() const { return block_ != nullptr; }
    // Block mode, reading: the bytes read ahead that no read has taken yet,
    // the next ones a read takes, as they stand (nothing is read for it).
    // The caller may change them in place; later reads take them as changed
    // (invariant 9). Empty otherwise.
    std::span<unsigned char> HeldAhead() {
        return {readNext_, static_cast<std::size_t>(readEnd_ - readNext_)};
    }
    // The first n of those bytes taken, as a read of them would take them
    // (n at most as many as HeldAhead shows): a reader that walked them in
    // place moves the file past them.
    void TakeHeld(std::size_t n) { readNext_ += n; }
    // For a new file that is synced when written whole: in block mode every
    // block written goes on to the disk at once, without waiting for it, and
    // every kSyncBehindBytes of full blocks have the file synced on a thread
    // of its own (OsSyncBehind), so the disk works while the next blocks are
    // made and the final sync (Sync) waits only for the last of them. Called
    // after Open; Close leaves it.
    void WriteBlocksThrough() { writeThrough_ = true; }
    // The bytes of full blocks between two syncs on the side. A sync there
    // waits for the file's pages one by one, its thread woken at each on the
    // processor the writer may share with it: one sync for a few blocks
    // costs the writer less than one a block, and still leaves the final
    // sync only the last few.
    static constexpr std::int64_t kSyncBehindBytes = std::int64_t{8} << 20;
    // Writes out what waits, waits for the syncs made on the side and syncs
    // the file's bytes (fdatasync, as OsSyncStream); false when any of it
    // failed, a sync on the side too (errno says why).
    bool Sync();

    // --- Position ------------------------------------------------------------
    std::int64_t Tell() const;
    // A negative position does nothing and answers true.
    bool Seek(std::int64_t pos);
    bool SeekEnd();
    bool Rewind();
    // Bytes between the position and the end; -1 when the stream cannot tell
    // (none open, a pipe). With wanted >= 0 the end measured last time answers
    // when it shows that many bytes remain, so record readers measure the file
    // once, not at every record; otherwise the end is measured now. With
    // wanted > 0 and at least that many bytes read ahead into the stream's
    // buffer, the answer is the count of those (at least wanted, at most what
    // remains), found without asking the stream for its position.
    std::int64_t Remaining(std::int64_t wanted = -1);

    // --- Bytes ---------------------------------------------------------------
    bool PutChar(int c) {
        if (writeNext_ == writeEnd_) return PutCharSlow(c);
        *writeNext_++ = static_cast<unsigned char>(c);
        return true;
    }
    // The byte 0..255, or -1 at the end of the file or without a stream.
    int GetChar() { return readNext_ != readEnd_ ? *readNext_++ : GetCharSlow(); }
    // Bytes read (0 without a stream or for n <= 0). Bytes the block holds
    // already are copied here, without a call.
    int Read(void* buffer, int n) {
        if (n > 0 && buffer && readEnd_ - readNext_ >= n) {
            std::memcpy(buffer, readNext_, static_cast<std::size_t>(n));
            readNext_ += n;
            return n;
        }
        return ReadSlow(buffer, n);
    }
    // True when all n bytes were written (so false for n <= 0).
    bool WriteBytes(const void* buffer, int n);
    // The text's bytes, no length; an empty text writes nothing and is false.
    bool WriteText(const clsString& text);

    // --- Varints and numbers -------------------------------------------------
    // Bytes written, 0 on failure or without a stream. In block mode a varint
    // goes into the buffer without a call when the room for the longest is
    // there: the save writes one for every row.
    int WriteVarInt(int value) {
        if (writeEnd_ - writeNext_ < kMaxIntVarIntBytes) return WriteVarIntSlow(value);
        auto v = static_cast<std::uint32_t>(value);
        int n = 0;
        for (; v >= 0x80; v >>= 7)
            writeNext_[n++] = static_cast<unsigned char>(v | 0x80);
        writeNext_[n++] = static_cast<unsigned char>(v);
        writeNext_ += n;
        return n;
    }
    // 0 at the end of the file, also when it cuts a varint off.
    int ReadVarInt();
    // The same, checked: false when there is no stream or the file ends before
    // the varint does (value 0). Bytes beyond the fifth are read and add nothing.
    // A one-byte varint the block holds (most counts and lengths) is taken
    // without a call.
    bool ReadVarInt(int& value) {
        if (readNext_ != readEnd_ && *readNext_ < 0x80) {
            value = *readNext_++;
            return true;
        }
        return ReadVarIntSlow(value);
    }
    // A number record; false when any byte of it could not be written.
    bool WriteNumber(int n);
    // Record counter + 1, then its number record.
    bool WriteNextNumber();
    std::int32_t RecordCounter() const { return recordCounter_; }

    // --- Keyed records ---------------------------------------------------------
    // width bytes of a fixed-size value (little-endian), passed through the
    // keyed transform; a read is false when the file ends first. Bytes the
    // block holds are taken without a call, and under the key 0 (the rows of
    // a batch already unscrambled, Rowbatch.h) without one to the transform.
    bool ReadKeyed(std::uint32_t keyLow, std::uint32_t keyHigh, void* buffer, int width) {
        if (width > 0 && buffer && readEnd_ - readNext_ >= width) {
            std::memcpy(buffer, readNext_, static_cast<std::size_t>(width));
            readNext_ += width;
            if ((keyLow | keyHigh) != 0)
                UnscrambleBytes(ScrambleKey(keyLow, keyHigh), buffer, width);
            return true;
        }
        return ReadKeyedSlow(keyLow, keyHigh, buffer, width);
    }
    // In block mode a value that fits in the buffer is put there without a
    // call (invariant 8).
    bool WriteKeyed(std::uint32_t keyLow, std::uint32_t keyHigh, const void* buffer, int width) {
        if (width > 0 && buffer && writeEnd_ - writeNext_ >= width &&
            pendingCount_ < kPendingSpans) {
            std::memcpy(writeNext_, buffer, static_cast<std::size_t>(width));
            NoteKeyed(writeNext_, width, ScrambleKey(keyLow, keyHigh));
            writeNext_ += width;
            return true;
        }
        return WriteKeyedSlow(keyLow, keyHigh, buffer, width);
    }
    // In block mode, room in the buffer for a keyed value of width bytes,
    // noted as WriteKeyed notes its bytes (invariant 8): the caller puts the
    // value's width bytes there before anything else is written. Null, and
    // nothing noted, when the buffer or the notes have no room for it, or
    // outside block mode: WriteKeyed then. A value laid out in place this
    // way is not copied, nor read back at once as a whole.
    unsigned char* KeyedRoom(std::uint32_t keyLow, std::uint32_t keyHigh, int width) {
        if (width < 1 || writeEnd_ - writeNext_ < width || pendingCount_ >= kPendingSpans)
            return nullptr;
        unsigned char* room = writeNext_;
        NoteKeyed(room, width, ScrambleKey(keyLow, keyHigh));
        writeNext_ += width;
        return room;
    }
    // A keyed integer; out is unchanged when 4 bytes cannot be read.
    bool ReadInt(std::uint32_t keyLow, std::uint32_t keyHigh, int& out);
    // A keyed string; false (with whatever bytes there were) when the record
    // is damaged or cut off, and an empty text without a stream.
    bool ReadString(std::uint32_t keyLow, std::uint32_t keyHigh, clsString& out);
    // True when the whole record was written; the text itself is unchanged.
    bool WriteString(std::uint32_t keyLow, std::uint32_t keyHigh, const clsString& text) {
        return WriteStringBytes(keyLow, keyHigh, text.View());
    }
    // The same record from the text's bytes wherever they lie. A short text
    // in block mode goes into the buffer without a call.
    bool WriteStringBytes(std::uint32_t keyLow, std::uint32_t keyHigh, std::string_view text) {
        const auto n = static_cast<std::ptrdiff_t>(text.size());
        if (n < 0x80 && writeEnd_ - writeNext_ > n && pendingCount_ < kPendingSpans) {
            *writeNext_ = static_cast<unsigned char>(n); // the one-byte varint
            if (n > 0) {
                // A field's text is short: no string instruction, no call.
                clsString::MoveBytes(reinterpret_cast<char*>(writeNext_) + 1, text.data(),
                                     static_cast<int>(n));
                NoteKeyed(writeNext_ + 1, static_cast<int>(n), ScrambleKey(keyLow, keyHigh));
            }
            writeNext_ += n + 1;
            return true;
        }
        return WriteStringSlow(keyLow, keyHigh, text);
    }
    // A date record in the form OlderDateForm() selects.
    bool ReadDateTime(std::uint32_t keyLow, std::uint32_t keyHigh, clsDateTime& out);
    // Set, ReadDateTime reads the older date form (a keyed day number). The
    // archive engine sets it for files of a format version below 26 before it
    // reads their rows; Open clears it.
    void SetOlderDateForm(bool older) { olderDateForm_ = older; }
    bool OlderDateForm() const { return olderDateForm_; }
    // Always the current form: PackedText's bytes, without the text; none
    // for the empty date.
    bool WriteDateTime(std::uint32_t keyLow, std::uint32_t keyHigh, const clsDateTime& value) {
        const auto* packed = reinterpret_cast<const char*>(value.Bytes());
        return WriteStringBytes(keyLow, keyHigh,
                                std::string_view(packed, value.HasNoDate() ? 0 : 8));
    }

    // --- The file inquiry --------------------------------------------------------
    // Folder and name (with extension) from the path, then the path's status:
    // the date stamp (local time of the last change) and the size when it is a
    // folder or a file, empty and 0 otherwise. True when it is either.
    bool Stat(const clsString& path);
    const clsString& Directory() const { return directory_; }
    const clsString& Name() const { return name_; }
    const clsDateTime& DateStamp() const { return dateStamp_; }
    std::int64_t Size() const { return size_; }
    bool IsDirectory() const { return isDirectory_ != 0; }
    bool IsFile() const { return isFile_ != 0; }

private:
    bool PutCharSlow(int c);
    int WriteVarIntSlow(int value);
    int GetCharSlow();
    int ReadSlow(void* buffer, int n);
    bool ReadVarIntSlow(int& value);
    bool ReadKeyedSlow(std::uint32_t keyLow, std::uint32_t keyHigh, void* buffer, int width);
    // Block mode: the buffer turned to the direction asked; false when
    // written bytes could not be pushed or the stream not placed.
    bool ToReading();
    bool ToWriting();
    // Block mode: the next bytes after those held, read into the buffer;
    // false at the end of the file (or an error).
    bool Fill();
    // Block mode: the bytes waiting in the buffer written to the stream.
    bool Push();
    // Block mode: room for n bytes at the write position (pushing what waits
    // when needed), or null when n does not fit in the buffer at all.
    unsigned char* WriteRoom(int n);
    // Block mode: the n bytes at at, in the buffer, to be scrambled under key
    // before the buffer is pushed (invariant 8).
    void ScrambleLater(unsigned char* at, int n, std::uint64_t key);
    // Block mode: every noted stretch scrambled.
    void ScramblePending();
    // Block mode: the n bytes at at, in the buffer, noted to be scrambled
    // under key (a key of 0 leaves them as they are); a free note is there.
    void NoteKeyed(unsigned char* at, int n, std::uint64_t key) {
        if (key != 0)
            pending_[pendingCount_++] = {static_cast<std::uint32_t>(at - block_.get()),
                                         static_cast<std::uint32_t>(n), key};
    }
    bool WriteKeyedSlow(std::uint32_t keyLow, std::uint32_t keyHigh, const void* buffer, int width);
    bool WriteStringSlow(std::uint32_t keyLow, std::uint32_t keyHigh, std::string_view text);
    std::int64_t MeasureEnd();

    std::FILE* handle_ = nullptr;
    unsigned char ownsHandle_ = 1;
    std::int32_t recordCounter_ = 0;
    clsString directory_;
    clsString name_;
    clsDateTime dateStamp_;
    std::int64_t size_ = 0;
    unsigned char isDirectory_ = 0;
    unsigned char isFile_ = 0;
    unsigned char isOther_ = 0; // a third kind that nothing sets any more
    bool olderDateForm_ = false;
    // End of the file as last measured by Remaining(); -1 when not measured.
    std::int64_t knownEnd_ = -1;
    // Block mode: the buffer, its size and the file offset of its first byte.
    // Reading, [readNext_, readEnd_) are the bytes held and still untaken;
    // writing, [block_, writeNext_) wait and [writeNext_, writeEnd_) are free.
    // Both pairs are null when the buffer is turned the other way or there is
    // none, which sends GetChar and PutChar to their slow paths.
    std::unique_ptr<unsigned char[]> block_;
    int blockSize_ = 0;
    std::int64_t blockAt_ = 0;
    unsigned char* readNext_ = nullptr;
    unsigned char* readEnd_ = nullptr;
    unsigned char* writeNext_ = nullptr;
    unsigned char* writeEnd_ = nullptr;
    bool reading_ = false;
    bool writing_ = false;
    // Block mode: each block written is sent on to the disk.
    bool writeThrough_ = false;
    // The syncs on the side of a file written through; made at its first
    // sync, and the bytes of full blocks written since the last one asked.
    std::unique_ptr<OsSyncBehind> syncBehind_;
    std::int64_t unsyncedBytes_ = 0;
    // Block mode: a read wanted bytes beyond the end of the file.
    bool blockEof_ = false;
    // Block mode: the stretches of the buffer still to scramble. ScrambleSpans
    // runs sixteen of them side by side and leaves lanes idle as it runs out,
    // so it is handed many at once (the notes take 16 KiB).
    static constexpr int kPendingSpans = 1024;
    // The longest varint of an int: 32 bits in groups of 7.
    static constexpr int kMaxIntVarIntBytes = 5;
    std::unique_ptr<ScrambleSpan[]> pending_;
    int pendingCount_ = 0;
};

// The varint at p as clsFile::ReadVarInt takes it (any number of bytes, the
// bits beyond the 32nd adding nothing), p moved past it; false, p as it
// was, when end cuts it off.
inline bool TakeVarInt(const unsigned char*& p, const unsigned char* end, int& value) {
    std::uint32_t sum = 0;
    int shift = 0;
    for (const unsigned char* q = p; q != end;) {
        const unsigned char c = *q++;
        if (shift < 32) {
            sum |= std::uint32_t{c & 0x7Fu} << shift;
            shift += 7;
        }
        if (c < 0x80) {
            p = q;
            value = static_cast<int>(sum);
            return true;
        }
    }
    return false;
}

// --- Whole-file routines ----------------------------------------------------
// The path opens as an input stream and is not a folder.
bool FileCanRead(const clsString& path);
// Size in bytes; -1 when the path cannot be opened or is a folder.
std::int64_t FileSize(const clsString& path);
// Deletes a file (never a folder); true when it was deleted.
bool RemoveFile(const clsString& path);
// Renames; fails when `to` already exists, as the callers expect.
bool RenameFile(const clsString& from, const clsString& to);

} // namespace quilbase
