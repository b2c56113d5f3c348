// Streams: TStream and its memory and file forms.
//
// Invariants:
//   1. Read and Write move Position by the bytes they report; a short count is
//      not an error; ReadBuffer and WriteBuffer throw EReadError and
//      EWriteError when the whole count cannot be moved.
//   2. Seek never moves before 0; a TMemoryStream may be positioned past its
//      end, and a write there fills the gap with zero bytes.
//   3. TFileStream opens its path through OsPath(); failures throw
//      EFCreateError or EFOpenError naming the file and the system's reason
//      in the program's words (SysErrorMessage).
#pragma once

#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Classes.h"

#include <cstdint>
#include <string>
#include <vector>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t size) = 0;

    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);
    // Copies count bytes from source's position; count 0 copies all of source
    // from its start. Answers the bytes copied.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
    void SetSize(std::int64_t size) override;

    // The bytes; valid until the size changes.
    void* Memory() { return data_.data(); }
    void Clear();
    void LoadFromStream(TStream* source);
    void SaveToStream(TStream* dest);
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);

private:
    std::vector<unsigned char> data_;
    std::int64_t position_ = 0;
};

// The bytes from the stream's position to its end; EReadError beyond 2 GB.
std::string ReadToEnd(TStream* stream);

constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyNone = 0x0040;
constexpr unsigned fmCreate = 0xFF00;

class TFileStream : public TStream {
public:
    // fmCreate creates or truncates for reading and writing; otherwise the low
    // bits choose the access. Share bits are accepted and not enforced.
    TFileStream(const AnsiString& fileName, unsigned mode);
    ~TFileStream() override;

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t size) override;
    const AnsiString& FileName() const { return fileName_; }

private:
    AnsiString fileName_;
    int fd_ = -1;
};
