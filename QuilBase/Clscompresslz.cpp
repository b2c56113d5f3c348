#include "QuilBase/Clscompresslz.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <zlib.h>

namespace quilbase {

namespace {

constexpr unsigned char kMethodStored = 0;
constexpr unsigned char kMethodOldZlib = 1;
constexpr unsigned char kMethodZlib = 2;
constexpr std::uint32_t kHeaderSize = 16;
constexpr std::uint32_t kOldHeaderSize = 8;
constexpr std::uint32_t kUnpackSlack = 64;
// deflate cannot expand data by more than 1032:1 (a maximal run of
// repetitions of one byte), so a larger stated length is a lie.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// Results are addressed with 32-bit signed lengths.
constexpr std::uint64_t kMaxResult = std::numeric_limits<std::int32_t>::max();

static_assert(kMaxUnpackLimit == kMaxResult - kUnpackSlack);

bool AllZero(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// The zlib stream PackStored makes of up to 65535 bytes, and nothing after
// it: header 78 01, one final stored block (01, length and its complement,
// little-endian, the bytes), the bytes' Adler-32, most significant byte
// first. Answers the bytes' length when the stream is exactly that and its
// checksum holds, else -1 (inflate then reads it, or refuses it).
std::int64_t StoredStreamLength(const unsigned char* z, std::uint32_t size) {
    constexpr std::uint32_t kFrame = 2 + 5 + 4;
    if (size < kFrame || z[0] != 0x78 || z[1] != 0x01 || z[2] != 0x01) return -1;
    const std::uint32_t n = z[3] | static_cast<std::uint32_t>(z[4]) << 8;
    const std::uint32_t complement = z[5] | static_cast<std::uint32_t>(z[6]) << 8;
    if ((n ^ 0xFFFFu) != complement || size != kFrame + n) return -1;
    const unsigned char* check = z + 7 + n;
    const std::uint32_t stated = static_cast<std::uint32_t>(check[0]) << 24 |
                                 static_cast<std::uint32_t>(check[1]) << 16 |
                                 static_cast<std::uint32_t>(check[2]) << 8 | check[3];
    if (adler32(adler32(0, nullptr, 0), z + 7, n) != stated) return -1;
    return n;
}

} // namespace

clsBuffer::~clsBuffer() {
    delete[] data_;
}

void clsBuffer::Shrink(std::uint32_t keep) {
    if (capacity_ <= keep) return;
    delete[] data_;
    data_ = nullptr;
    capacity_ = 0;
}

void clsCompress::Shrink(std::uint32_t keep) {
    if (buffer_.Capacity() <= keep) return;
    buffer_.Shrink(keep);
    resultLength_ = 0;
}

// zlib's states: made at first use, reset for every later block. A reset
// keeps the windows and tables, so a stream of blocks allocates nothing.
struct clsCompressLZ::Streams {
    z_stream deflater{};
    z_stream inflater{};
    int deflateLevel = -1; // -1: no deflate state yet
    bool inflating = false;

    ~Streams() {
        if (deflateLevel >= 0) deflateEnd(&deflater);
        if (inflating) inflateEnd(&inflater);
    }
};

clsCompressLZ::~clsCompressLZ() {
    delete streams_;
}

bool clsCompressLZ::MakeStreams() {
    if (!streams_) streams_ = new (std::nothrow) Streams;
    return streams_ != nullptr;
}

bool clsBuffer::Reserve(std::uint32_t n) {
    if (data_ && n <= capacity_) return true;
    delete[] data_;
    data_ = new (std::nothrow) unsigned char[n];
    capacity_ = data_ ? n : 0;
    return data_ != nullptr;
}

bool clsCompressLZ::Pack(const void* data, std::int32_t length) {
    resultLength_ = 0;
    if (!data || length < 0) return false;
    // Room for incompressible input; computed wide so large inputs do not wrap.
    const std::uint64_t room = static_cast<std::uint64_t>(length) * 105 / 100 + 32;
    if (room + kHeaderSize > kMaxResult) return false;
    if (!buffer_.Reserve(static_cast<std::uint32_t>(room + kHeaderSize))) return false;

    unsigned char* out = buffer_.Data();
    std::memset(out, 0, kHeaderSize);
    out[0] = kMethodZlib;
    WriteLe32(out + 8, static_cast<std::uint32_t>(length));

    const int level = level_ >= 9 ? 9 : (level_ <= 0 ? 0 : level_);
    if (!MakeStreams()) return false;
    // The stream compress2 writes: deflateInit's defaults, one Z_FINISH.
    z_stream& z = streams_->deflater;
    if (streams_->deflateLevel != level) {
        if (streams_->deflateLevel >= 0) deflateEnd(&z);
        z = z_stream{};
        streams_->deflateLevel = -1;
        if (deflateInit(&z, level) != Z_OK) return false;
        streams_->deflateLevel = level;
    } else if (deflateReset(&z) != Z_OK) {
        return false;
    }
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    z.avail_in = static_cast<uInt>(length);
    z.next_out = out + kHeaderSize;
    z.avail_out = static_cast<uInt>(buffer_.Capacity() - kHeaderSize);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    resultLength_ = static_cast<std::int32_t>(kHeaderSize + z.total_out);
    return true;
}

bool clsCompressLZ::PackStored(const void* data, std::int32_t length) {
    resultLength_ = 0;
    if (!data || length < 0) return false;
    // zlib's header (deflate, 32 KiB window, no dictionary, fastest), stored
    // blocks of at most 65535 bytes each behind their 5-byte headers, then
    // the Adler-32 of the bytes, most significant byte first.
    constexpr std::uint32_t kStoredBlock = 65535;
    const auto size = static_cast<std::uint32_t>(length);
    const std::uint64_t blocks = size == 0 ? 1 : (std::uint64_t{size} + kStoredBlock - 1) / kStoredBlock;
    const std::uint64_t total = kHeaderSize + 2 + blocks * 5 + size + 4;
    if (total > kMaxResult) return false;
    if (!buffer_.Reserve(static_cast<std::uint32_t>(total))) return false;

    unsigned char* out = buffer_.Data();
    std::memset(out, 0, kHeaderSize);
    out[0] = kMethodZlib;
    WriteLe32(out + 8, size);
    unsigned char* at = out + kHeaderSize;
    *at++ = 0x78;
    *at++ = 0x01;
    const auto* in = static_cast<const unsigned char*>(data);
    std::uint32_t left = size;
    do {
        const std::uint32_t n = std::min(left, kStoredBlock);
        left -= n;
        *at++ = left == 0 ? 1 : 0; // the last block is final
        at[0] = static_cast<unsigned char>(n);
        at[1] = static_cast<unsigned char>(n >> 8);
        at[2] = static_cast<unsigned char>(~n);
        at[3] = static_cast<unsigned char>(~n >> 8);
        at += 4;
        if (n > 0) std::memcpy(at, in, n);
        at += n;
        in += n;
    } while (left > 0);
    const auto check = static_cast<std::uint32_t>(
        adler32(adler32(0, nullptr, 0), static_cast<const Bytef*>(data), size));
    for (int shift = 24; shift >= 0; shift -= 8)
        *at++ = static_cast<unsigned char>(check >> shift);
    resultLength_ = static_cast<std::int32_t>(total);
    return true;
}

bool clsCompressLZ::Unpack(const void* data, std::int32_t length) {
    return Unpack(data, length, UnpackLimit());
}

bool clsCompressLZ::Unpack(const void* data, std::int32_t length, std::uint32_t limit) {
    return UnpackTo(data, length, limit, [this](std::uint32_t n) -> unsigned char* {
        return buffer_.Reserve(n) ? buffer_.Data() : nullptr;
    });
}

bool clsCompressLZ::UnpackTo(const void* data, std::int32_t length, std::uint32_t limit,
                             const std::function<unsigned char*(std::uint32_t)>& room) {
    resultLength_ = 0;
    if (!data || length < 1) return false;
    const auto* in = static_cast<const unsigned char*>(data);
    const auto size = static_cast<std::uint32_t>(length);
    if (size >= 2 && in[0] == 'P' && in[1] == 'K') return false;
    if (in[0] != kMethodOldZlib && in[0] != kMethodZlib) return false;
    static_assert(kMethodStored == 0, "method 0 is refused with every other unknown method");

    // Method 1 with a non-zero word in bytes 1..7 is the old 8-byte header.
    const bool oldHeader = in[0] == kMethodOldZlib && size >= kOldHeaderSize && !AllZero(in + 1, 7);
    const std::uint32_t header = oldHeader ? kOldHeaderSize : kHeaderSize;
    if (size < header) return false;
    const std::uint32_t stated = ReadLe32(in + (oldHeader ? 4 : 8));
    const std::uint32_t payload = size - header;

    // Hostile or damaged headers must not make us allocate what they claim.
    const std::uint32_t cap = std::min(UnpackLimit(), limit);
    if (stated > cap) return false;
    if (stated > kMaxDeflateRatio * payload + kUnpackSlack) return false;
    // A block may unpack to a little more than it states, never past the cap.
    const std::uint32_t outRoom = std::min(stated + kUnpackSlack, cap);
    unsigned char* out = outRoom > 0 ? room(outRoom) : nullptr;
    if (outRoom > 0 && !out) return false;
    // A short packet's stream, as PackStored makes it, is copied out: what
    // inflate would answer for it, without its state and its passes.
    if (const std::int64_t n = StoredStreamLength(in + header, payload); n >= 0 && n <= outRoom) {
        if (n > 0) std::memcpy(out, in + header + 7, static_cast<std::size_t>(n));
        resultLength_ = static_cast<std::int32_t>(n);
        return true;
    }
    if (!MakeStreams()) return false;

    // What uncompress does, on a kept state: the whole stream must end
    // within the payload and the room.
    z_stream& z = streams_->inflater;
    if (!streams_->inflating) {
        z = z_stream{};
        if (inflateInit(&z) != Z_OK) return false;
        streams_->inflating = true;
    } else if (inflateReset(&z) != Z_OK) {
        return false;
    }
    unsigned char none = 0;
    z.next_in = const_cast<Bytef*>(in + header);
    z.avail_in = payload;
    z.next_out = out ? out : &none;
    z.avail_out = outRoom;
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    resultLength_ = static_cast<std::int32_t>(z.total_out);
    return true;
}

clsString& clsString::Compress(clsCompress& packer, bool onlyIfSmaller) {
    if (!packer.Pack(Buffer(), Length())) return *this;
    if (!onlyIfSmaller || packer.ResultLength() < Length())
        SetBytes(packer.Result(), packer.ResultLength());
    return *this;
}

clsString& clsString::Compress(bool onlyIfSmaller, int level) {
    clsCompressLZ packer(level);
    return Compress(packer, onlyIfSmaller);
}

bool clsString::Decompress(clsCompress& unpacker) {
    if (!unpacker.Unpack(Buffer(), Length())) return false;
    SetBytes(unpacker.Result(), unpacker.ResultLength());
    return true;
}

bool clsString::Decompress(clsCompressLZ& unpacker, const void* block, int length,
                           std::uint32_t limit) {
    const bool unpacked = unpacker.UnpackTo(block, length, limit, [this](std::uint32_t n) {
        // Exactly the room: the bytes are written once, straight here.
        Clear();
        return Reserve(static_cast<int>(n), {.keep = false, .exact = true})
                   ? reinterpret_cast<unsigned char*>(buffer_)
                   : nullptr;
    });
    if (!unpacked) {
        Clear();
        return false;
    }
    if (!buffer_ && !Reserve(0, false)) return false;
    length_ = unpacker.ResultLength();
    buffer_[length_] = 0;
    buffer_[length_ + 1] = 0;
    return true;
}

bool clsString::Decompress() {
    clsCompressLZ unpacker(9);
    return Decompress(unpacker);
}

} // namespace quilbase
