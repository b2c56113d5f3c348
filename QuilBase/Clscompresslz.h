// Clscompresslz: compression blocks, the one compressed form of the system.
//
// A block is a byte run packed with zlib behind a 16-byte header that names
// the method and the unpacked length. The remote archive packs its packets
// into blocks, the package reader and the record store unpack them, and any
// clsString can be packed or unpacked in place (clsString::Compress and
// clsString::Decompress).
//
// Block header written by Pack:
//
//   | offset | width | content                                        |
//   |--------|-------|------------------------------------------------|
//   | 0      | 1     | method: 2 = zlib                               |
//   | 1      | 7     | zero                                           |
//   | 8      | 4     | unpacked length, 32-bit little-endian          |
//   | 12     | 4     | zero                                           |
//   | 16     | rest  | zlib stream (RFC 1950) as compress2 writes it  |
//
// Older blocks, read only (method 1): with bytes 1..7 zero the header above;
// otherwise an 8-byte header whose bytes 4..7 hold the unpacked length, the
// zlib stream starting at offset 8. Method 0, other methods and ZIP files
// ("PK") are refused.
//
// Invariants:
//   1. Nothing throws: every failure sets the result length to 0 and answers
//      false.
//   2. The result is the first ResultLength() bytes of the output buffer; it
//      stays valid until the next operation or the object's destruction.
//   3. The output buffer only grows; a stream of similar blocks allocates
//      once.
//   4. Unpack never allocates for a header's word alone: a stated unpacked
//      length above UnpackLimit() (or the caller's limit), or above what
//      deflate can produce from the payload (1032 bytes per payload byte,
//      plus 64), is refused before any allocation. The length zlib reports is
//      the result length: up to 64 bytes more than the block states, never
//      more than the limit.
//   5. An object keeps zlib's packing and unpacking states from its first
//      Pack and Unpack and resets them for the next: kept for a stream of
//      blocks (a socket's frames), it builds no new state per block. The
//      blocks are byte for byte those of a new object.
//   6. A block whose stream is one final stored block with nothing after it
//      (as PackStored makes it for up to 65535 bytes) is unpacked by a copy
//      and its checksum, with the answer inflate gives for it; every other
//      stream goes through inflate.
#pragma once

#include "QuilBase/Basesettings.h" // UnpackLimit(), the largest unpacked length

#include <cstdint>
#include <functional>

namespace quilbase {

// An owned byte array and its capacity.
class clsBuffer {
public:
    clsBuffer() = default;
    virtual ~clsBuffer();
    clsBuffer(const clsBuffer&) = delete;
    clsBuffer& operator=(const clsBuffer&) = delete;

    // Keeps the array when it holds n bytes already; otherwise replaces it by
    // exactly n bytes (the old content is not kept). False, with no array,
    // when the allocation fails.
    bool Reserve(std::uint32_t n);
    // Frees the array when it holds more than keep bytes.
    void Shrink(std::uint32_t keep);

    unsigned char* Data() { return data_; }
    const unsigned char* Data() const { return data_; }
    std::uint32_t Capacity() const { return capacity_; }

private:
    unsigned char* data_ = nullptr;
    std::uint32_t capacity_ = 0;
};

// Level, output buffer and the length of the last result; subclasses pack and
// unpack with their method.
class clsCompress {
public:
    explicit clsCompress(int level) : level_(level) {}
    virtual ~clsCompress() = default;
    clsCompress(const clsCompress&) = delete;
    clsCompress& operator=(const clsCompress&) = delete;

    virtual bool Pack(const void* data, std::int32_t length) = 0;
    virtual bool Unpack(const void* data, std::int32_t length) = 0;

    int Level() const { return level_; }
    // Frees the output buffer when it holds more than keep bytes; the result
    // is gone.
    void Shrink(std::uint32_t keep);
    const unsigned char* Result() const { return buffer_.Data(); }
    std::int32_t ResultLength() const { return resultLength_; }

protected:
    int level_;
    std::int32_t resultLength_ = 0;
    clsBuffer buffer_;
};

class clsCompressLZ : public clsCompress {
public:
    explicit clsCompressLZ(int level) : clsCompress(level) {}
    ~clsCompressLZ() override;

    // On success the result is the whole block (16 + payload bytes).
    bool Pack(const void* data, std::int32_t length) override;
    // As Pack, the bytes kept as they are inside the zlib stream (stored
    // blocks): every unpacker reads the block as it reads a packed one, and
    // making it takes a copy and a checksum instead of deflate's search and
    // tables, which cost a few bytes far more than packing them saves.
    bool PackStored(const void* data, std::int32_t length);
    // On success the result is the unpacked bytes.
    bool Unpack(const void* data, std::int32_t length) override;
    // As Unpack, refusing a stated length above limit as well.
    bool Unpack(const void* data, std::int32_t length, std::uint32_t limit);
    // As Unpack with the limit, into memory of the caller's: room(n) answers
    // n writable bytes, or null to refuse. The result is the first
    // ResultLength() bytes there; Result() is not it.
    bool UnpackTo(const void* data, std::int32_t length, std::uint32_t limit,
                  const std::function<unsigned char*(std::uint32_t)>& room);

private:
    struct Streams;
    bool MakeStreams();

    Streams* streams_ = nullptr;
};

} // namespace quilbase
