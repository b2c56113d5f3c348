// Frames: the bytes of socket frames for tests of the remote archive's
// socket layer: good ones, and the bad ones a peer may send.
#pragma once

#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Clsstring.h"
#include "remote/Clssocket.h"
#include "tests/support/Hex.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testsupport {

inline std::string Varint(std::uint64_t n) {
    quilbase::clsString bytes;
    bytes.AppendVarUInt64(n);
    return bytes.ToStd();
}

// The compression block a socket sends for the bytes.
inline std::string Block(const std::string& bytes) {
    quilbase::clsCompressLZ packer(9);
    EXPECT_TRUE(
        qsockets::PackFrameBlock(packer, bytes.data(), static_cast<std::int32_t>(bytes.size())));
    return std::string(reinterpret_cast<const char*>(packer.Result()),
                       static_cast<std::size_t>(packer.ResultLength()));
}

inline std::string Frame(const std::string& bytes) {
    const std::string block = Block(bytes);
    return Varint(block.size()) + block;
}

// A block header (method 2) stating `stated` bytes, before payload.
inline std::string BlockHeader(std::uint32_t stated) {
    std::string header(16, '\0');
    header[0] = 2;
    for (int i = 0; i < 4; ++i)
        header[8 + i] = static_cast<char>(stated >> (8 * i));
    return header;
}

struct BadFrame {
    const char* what;
    std::string bytes;
};

// Frames a receiver refuses by closing the connection (with the default
// frame cap of 64 MiB).
inline std::vector<BadFrame> BadFrames() {
    const std::string bigClaim = BlockHeader(0x80000000u) + Block("x").substr(16);
    const std::string garbage = BlockHeader(10) + "\x78\xDA garbage!";
    return {
        {"six continuation bytes", BytesOfHex("80 80 80 80 80 80 01")},
        {"over the frame cap", Varint(64u * 1024 * 1024 + 1) + "abc"},
        {"a ZIP block", Varint(20) + "PK" + std::string(18, '\x03')},
        {"a block claiming 2^31 bytes", Varint(bigClaim.size()) + bigClaim},
        {"zlib garbage", Varint(garbage.size()) + garbage},
    };
}

} // namespace testsupport
