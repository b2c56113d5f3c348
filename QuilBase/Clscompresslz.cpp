#include "QuilBase/Clscompresslz.h"

#include "QuilBase/Clsstring.h"

#include <cstring>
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

std::uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteLe32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

bool AllZero(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

} // namespace

clsBuffer::~clsBuffer() {
    delete[] data_;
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

    int level = level_ >= 9 ? 9 : (level_ <= 0 ? 0 : level_);
    uLongf packed = buffer_.Capacity() - kHeaderSize;
    if (compress2(out + kHeaderSize, &packed, static_cast<const Bytef*>(data),
                  static_cast<uLong>(length), level) != Z_OK)
        return false;
    resultLength_ = static_cast<std::int32_t>(kHeaderSize + packed);
    return true;
}

bool clsCompressLZ::Unpack(const void* data, std::int32_t length) {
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
    if (stated > UnpackLimit()) return false;
    if (stated > kMaxDeflateRatio * payload + kUnpackSlack) return false;
    if (!buffer_.Reserve(stated + kUnpackSlack)) return false;

    uLongf unpacked = buffer_.Capacity();
    if (uncompress(buffer_.Data(), &unpacked, in + header, payload) != Z_OK) return false;
    resultLength_ = static_cast<std::int32_t>(unpacked);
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

bool clsString::Decompress() {
    clsCompressLZ unpacker(9);
    return Decompress(unpacker);
}

} // namespace quilbase
