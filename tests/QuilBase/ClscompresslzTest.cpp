#include "QuilBase/Clscompresslz.h"

#include "QuilBase/Clsstring.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

using namespace quilbase;

namespace {

std::string Bytes(const clsCompress& c) {
    return std::string(reinterpret_cast<const char*>(c.Result()),
                       static_cast<std::size_t>(c.ResultLength()));
}

std::string Packed(const std::string& data, int level = 9) {
    clsCompressLZ packer(level);
    EXPECT_TRUE(packer.Pack(data.data(), static_cast<std::int32_t>(data.size())));
    return Bytes(packer);
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen() & 0xFF);
    return s;
}

void PutLe32(std::string& block, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        block[at + i] = static_cast<char>(v >> (8 * i));
}

bool Unpacks(clsCompressLZ& unpacker, const std::string& block) {
    bool ok = unpacker.Unpack(block.data(), static_cast<std::int32_t>(block.size()));
    if (!ok) {
        EXPECT_EQ(unpacker.ResultLength(), 0);
    }
    return ok;
}

// Restores the library-wide unpack limit after a test that changes it.
struct LimitGuard {
    std::uint32_t saved = UnpackLimit();
    ~LimitGuard() { SetUnpackLimit(saved); }
};

} // namespace

TEST(Clscompresslz, BlockHeaderAndRoundTrip) {
    const std::string inputs[] = {
        std::string(),
        "a",
        std::string("binary\0with\0nuls", 16),
        std::string(10000, 'x') + "tail",
        RandomBytes(100000, 7),
    };
    clsCompressLZ packer(9), unpacker(9); // one object each, reused across blocks
    for (const auto& in : inputs) {
        ASSERT_TRUE(packer.Pack(in.data(), static_cast<std::int32_t>(in.size())));
        std::string block = Bytes(packer);
        ASSERT_GE(block.size(), 16u + 6u); // header + smallest zlib stream
        std::string header = block.substr(0, 16);
        std::string want("\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
        PutLe32(want, 8, static_cast<std::uint32_t>(in.size()));
        EXPECT_EQ(header, want) << in.size();
        EXPECT_EQ(static_cast<unsigned char>(block[16]) & 0x0F, 8) << "zlib header: deflate";

        ASSERT_TRUE(Unpacks(unpacker, block)) << in.size();
        EXPECT_EQ(Bytes(unpacker), in);
    }
}

// Stored blocks hold at most 65535 bytes: the sizes around one and two of
// them, and the empty input, which still needs its one final block.
TEST(Clscompresslz, StoredBlocksUnpackAsPackedOnesDo) {
    const std::string inputs[] = {
        std::string(),
        "a",
        std::string("binary\0with\0nuls", 16),
        RandomBytes(65535, 3),
        RandomBytes(65536, 4),
        RandomBytes(2 * 65535 + 1, 5),
    };
    clsCompressLZ packer(9), unpacker(9);
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.size());
        ASSERT_TRUE(packer.PackStored(in.data(), static_cast<std::int32_t>(in.size())));
        const std::string block = Bytes(packer);
        const std::size_t blocks = in.empty() ? 1 : (in.size() + 65534) / 65535;
        EXPECT_EQ(block.size(), 16 + 2 + 5 * blocks + in.size() + 4);
        std::string want("\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
        PutLe32(want, 8, static_cast<std::uint32_t>(in.size()));
        EXPECT_EQ(block.substr(0, 16), want);

        ASSERT_TRUE(Unpacks(unpacker, block));
        EXPECT_EQ(Bytes(unpacker), in);
        // zlib alone reads the stream too, its checksum included.
        std::string out(in.size() + 1, '\0');
        uLongf outLength = static_cast<uLongf>(out.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outLength,
                             reinterpret_cast<const Bytef*>(block.data() + 16),
                             static_cast<uLong>(block.size() - 16)),
                  Z_OK);
        EXPECT_EQ(out.substr(0, outLength), in);
    }
    // A damaged byte of the data fails the checksum.
    ASSERT_TRUE(packer.PackStored("abcdef", 6));
    std::string damaged = Bytes(packer);
    damaged[16 + 2 + 5 + 2] ^= 1;
    EXPECT_FALSE(Unpacks(unpacker, damaged));
}

// A short packet's stored stream is read without inflate; whatever its bytes,
// the answer is inflate's: every byte of the stream changed, the stream cut
// or lengthened by one byte, each is taken or refused as zlib takes it.
TEST(Clscompresslz, AStoredStreamIsAnsweredAsInflateAnswersItWhateverItsBytes) {
    const std::string packet = "a short packet of a few words and numbers 12345";
    clsCompressLZ packer(9), unpacker(9);
    ASSERT_TRUE(packer.PackStored(packet.data(), static_cast<std::int32_t>(packet.size())));
    const std::string block = Bytes(packer);
    // zlib on a fresh stream, with the room Unpack gives: the stated length
    // and 64 bytes more.
    const auto inflated = [&](const std::string& variant, std::string& out) {
        z_stream z{};
        if (inflateInit(&z) != Z_OK) return false;
        out.assign(packet.size() + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(variant.data() + 16));
        z.avail_in = static_cast<uInt>(variant.size() - 16);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        const bool ended = inflate(&z, Z_FINISH) == Z_STREAM_END;
        out.resize(ended ? z.total_out : 0);
        inflateEnd(&z);
        return ended;
    };
    std::vector<std::string> variants = {block, block.substr(0, block.size() - 1), block + "x"};
    for (std::size_t at = 16; at < block.size(); ++at) {
        for (const int bit : {0x01, 0x80}) {
            std::string changed = block;
            changed[at] = static_cast<char>(changed[at] ^ bit);
            variants.push_back(changed);
        }
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        std::string want;
        const bool zlibTakes = inflated(variants[i], want);
        ASSERT_EQ(Unpacks(unpacker, variants[i]), zlibTakes);
        if (zlibTakes) {
            EXPECT_EQ(Bytes(unpacker), want);
        }
    }
    ASSERT_TRUE(Unpacks(unpacker, block));
    EXPECT_EQ(Bytes(unpacker), packet);
}

TEST(Clscompresslz, LevelsAreClampedToZeroAndNine) {
    const std::string text = std::string(5000, 'q') + RandomBytes(3000, 3);
    EXPECT_EQ(Packed(text, 12), Packed(text, 9));
    EXPECT_EQ(Packed(text, -1), Packed(text, 0)); // not zlib's default level
    EXPECT_NE(Packed(text, 0), Packed(text, 6));
    EXPECT_GT(Packed(text, 0).size(), text.size()); // stored deflate blocks
    clsCompressLZ unpacker(9);
    ASSERT_TRUE(Unpacks(unpacker, Packed(text, 0)));
    EXPECT_EQ(Bytes(unpacker), text);
}

TEST(Clscompresslz, NoDataFails) {
    clsCompressLZ c(9);
    EXPECT_FALSE(c.Pack(nullptr, 0));
    EXPECT_FALSE(c.Pack("abc", -1));
    EXPECT_FALSE(c.Unpack(nullptr, 20));
    EXPECT_FALSE(c.Unpack("abc", -5));
    EXPECT_EQ(c.ResultLength(), 0);
}

TEST(Clscompresslz, OlderBlockFormsAreRead) {
    const std::string text = "older forms of the block " + std::string(300, 'o');
    const std::string block = Packed(text);
    const std::string stream = block.substr(16);
    clsCompressLZ unpacker(9);

    std::string method1 = block; // 16-byte header, method 1
    method1[0] = 1;
    ASSERT_TRUE(Unpacks(unpacker, method1));
    EXPECT_EQ(Bytes(unpacker), text);

    std::string short8("\x01\0\0\0\0\0\0\0", 8); // 8-byte header, length at 4
    PutLe32(short8, 4, static_cast<std::uint32_t>(text.size()));
    ASSERT_TRUE(Unpacks(unpacker, short8 + stream));
    EXPECT_EQ(Bytes(unpacker), text);
}

TEST(Clscompresslz, DamagedAndHostileBlocksAreRefused) {
    const std::string text = RandomBytes(2000, 11) + std::string(2000, 'z');
    const std::string good = Packed(text);
    auto with = [&](std::size_t at, char byte) {
        std::string b = good;
        b[at] = byte;
        return b;
    };
    auto stating = [&](std::uint32_t length) {
        std::string b = good;
        PutLe32(b, 8, length);
        return b;
    };
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;

    struct Case {
        const char* what;
        std::string block;
    } cases[] = {
        {"zip file", "PK\x03\x04" + good.substr(4)},
        {"method 0", with(0, 0)},
        {"method 3", with(0, 3)},
        {"ten bytes of method 2", good.substr(0, 10)},
        {"header only", good.substr(0, 16)},
        {"cut inside the stream", good.substr(0, good.size() - 40)},
        {"damaged stream", flipped},
        {"stated length 4 GiB", stating(0xFFFFFFFFu)},
        {"stated length above the limit", stating(UnpackLimit() + 1)},
        // Below the limit, but beyond what deflate can make of this payload.
        {"stated length beyond deflate's ratio",
         stating(static_cast<std::uint32_t>(1032 * (good.size() - 16) + 65))},
        {"old header with a huge length",
         std::string("\x01\x00\x00\x00\xFF\xFF\xFF\x7F", 8) + good.substr(16)},
        {"one byte", std::string(1, '\x02')},
    };
    clsCompressLZ unpacker(9);
    for (const auto& c : cases)
        EXPECT_FALSE(Unpacks(unpacker, c.block)) << c.what;

    // The same object still works afterwards.
    ASSERT_TRUE(Unpacks(unpacker, good));
    EXPECT_EQ(Bytes(unpacker), text);
}

TEST(Clscompresslz, OutputIsBoundByStatedLengthPlusSlack) {
    const std::string text(1000, 'k');
    std::string block = Packed(text);
    PutLe32(block, 8, 990); // room 1054: enough, own length reported
    clsCompressLZ fresh(9);
    ASSERT_TRUE(Unpacks(fresh, block));
    EXPECT_EQ(fresh.ResultLength(), 1000);

    PutLe32(block, 8, 900); // room 964: too small for a fresh buffer
    clsCompressLZ other(9);
    EXPECT_FALSE(Unpacks(other, block));
    // An object that grew earlier answers as a new one: the room is the
    // block's, not what the object's buffer happens to hold.
    EXPECT_FALSE(Unpacks(fresh, block));
}

// The slack past the stated length never carries a result past a limit: a
// block that states the limit but holds a few bytes more is refused.
TEST(Clscompresslz, NoResultPassesTheLimitEvenWithinTheSlack) {
    LimitGuard guard;
    const std::string text(5000, 'L');
    std::string understated = Packed(text);
    PutLe32(understated, 8, 4990);
    const auto size = static_cast<std::int32_t>(understated.size());
    struct Row {
        const char* what;
        std::uint32_t callerLimit;
        std::uint32_t libraryLimit;
        bool unpacks;
    };
    const Row rows[] = {
        {"limits far above", 1u << 20, 1u << 20, true},
        {"the caller's limit at the stated length", 4990, 1u << 20, false},
        {"the library's limit at the stated length", 1u << 20, 4990, false},
        {"a limit at the true length", 5000, 5000, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUnpackLimit(row.libraryLimit);
        clsCompressLZ unpacker(9);
        EXPECT_EQ(unpacker.Unpack(understated.data(), size, row.callerLimit), row.unpacks);
        clsString into("before");
        EXPECT_EQ(into.Decompress(unpacker, understated.data(), size, row.callerLimit),
                  row.unpacks);
        EXPECT_EQ(into.ToStd(), row.unpacks ? text : std::string());
    }
}

// A block from elsewhere unpacks straight into a string, which keeps its
// terminating NULs; a damaged block empties it.
TEST(Clscompresslz, ABlockUnpacksIntoAString) {
    clsCompressLZ unpacker(9);
    const std::string inputs[] = {RandomBytes(70000, 5), "short", std::string()};
    clsString into;
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        const std::string block = Packed(input);
        ASSERT_TRUE(into.Decompress(unpacker, block.data(), static_cast<int>(block.size()),
                                    1u << 20));
        EXPECT_EQ(into.ToStd(), input);
        EXPECT_EQ(into.c_str()[into.Length()], '\0');
    }
    const std::string damaged = Packed(inputs[0]).substr(0, 500);
    EXPECT_FALSE(
        into.Decompress(unpacker, damaged.data(), static_cast<int>(damaged.size()), 1u << 20));
    EXPECT_EQ(into.Length(), 0);
}

TEST(Clscompresslz, UnpackLimitIsASetting) {
    LimitGuard guard;
    const std::string text(5000, 'L');
    const std::string block = Packed(text);
    clsCompressLZ unpacker(9);
    SetUnpackLimit(4999);
    EXPECT_FALSE(Unpacks(unpacker, block));
    SetUnpackLimit(5000);
    EXPECT_TRUE(Unpacks(unpacker, block));
    EXPECT_EQ(Bytes(unpacker), text);
}

// One object kept for a stream of blocks (a socket's frames) packs each
// block as a new object would, and unpacks each whatever came before: a
// damaged block, a larger one, a smaller one.
TEST(Clscompresslz, AKeptObjectGivesTheBlocksOfNewOnes) {
    const std::string inputs[] = {RandomBytes(70000, 3), "short", std::string(200000, 'z'),
                                  std::string(), RandomBytes(10, 4)};
    clsCompressLZ packer(9);
    clsCompressLZ unpacker(9);
    const std::string damaged = Packed(inputs[0]).substr(0, 500);
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        ASSERT_TRUE(packer.Pack(input.data(), static_cast<std::int32_t>(input.size())));
        const std::string block = Bytes(packer);
        EXPECT_EQ(block, Packed(input));
        EXPECT_FALSE(Unpacks(unpacker, damaged));
        ASSERT_TRUE(Unpacks(unpacker, block));
        EXPECT_EQ(Bytes(unpacker), input);
    }
    // Another level on the same object is that level's block.
    clsCompressLZ fast(1);
    ASSERT_TRUE(fast.Pack(inputs[2].data(), static_cast<std::int32_t>(inputs[2].size())));
    EXPECT_EQ(Bytes(fast), Packed(inputs[2], 1));
}

// A caller's own limit, below the library's, refuses a block that states more.
TEST(Clscompresslz, AnUnpackLimitOfTheCallerRefusesLargerBlocks) {
    const std::string text(5000, 'L');
    const std::string block = Packed(text);
    clsCompressLZ unpacker(9);
    const auto size = static_cast<std::int32_t>(block.size());
    EXPECT_FALSE(unpacker.Unpack(block.data(), size, 4999));
    EXPECT_EQ(unpacker.ResultLength(), 0);
    ASSERT_TRUE(unpacker.Unpack(block.data(), size, 5000));
    EXPECT_EQ(Bytes(unpacker), text);
}

TEST(Clscompresslz, HighlyCompressibleDataStillUnpacks) {
    // Long runs compress close to deflate's 1032:1 limit and must pass the
    // ratio check.
    const std::string zeros(4 * 1024 * 1024, '\0');
    const std::string block = Packed(zeros);
    EXPECT_LT(block.size(), zeros.size() / 1000);
    clsCompressLZ unpacker(9);
    ASSERT_TRUE(Unpacks(unpacker, block));
    EXPECT_EQ(Bytes(unpacker), zeros);
}

TEST(Clscompresslz, StringCompressAndDecompressInPlace) {
    clsString longText(std::string(3000, 'w').c_str());
    const std::string original = longText.ToStd();
    longText.Compress(true, 9);
    EXPECT_LT(longText.Length(), 3000);
    EXPECT_EQ(longText[0], 2);
    EXPECT_TRUE(longText.Decompress());
    EXPECT_EQ(longText.ToStd(), original);

    clsString shortText("abc");
    shortText.Compress(true, 9); // block would be longer: unchanged
    EXPECT_EQ(shortText.ToStd(), "abc");
    clsCompressLZ packer(9);
    shortText.Compress(packer, false); // always replaced
    EXPECT_EQ(shortText.Length(), packer.ResultLength());
    EXPECT_TRUE(shortText.Decompress());
    EXPECT_EQ(shortText.ToStd(), "abc");

    clsString noBuffer;
    noBuffer.Compress(false, 9);
    EXPECT_FALSE(noBuffer.HasBuffer());

    clsString empty;
    empty.Reserve(8);
    empty.Compress(true, 9);
    EXPECT_EQ(empty.Length(), 0);
    empty.Compress(false, 9);
    EXPECT_GT(empty.Length(), 16);
    EXPECT_TRUE(empty.Decompress());
    EXPECT_EQ(empty.Length(), 0);

    clsString garbage("not a block at all");
    EXPECT_FALSE(garbage.Decompress());
    EXPECT_EQ(garbage.ToStd(), "not a block at all");
}
