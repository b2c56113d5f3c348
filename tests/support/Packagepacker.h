// Packagepacker: writes package files for the reader's tests. The system only
// reads packages; this packer is written from the layout alone (see
// frame/core/Clspackage.h), not from the reader, and can also write the faults a
// test needs (wrong position, checksum or length words).
//
// Header-only: it uses the base library's compression blocks, which the
// tests that include it link anyway.
#pragma once

#include "QuilBase/Clscompresslz.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

struct PackedEntry {
    std::string name;
    std::string data;
    int method = 0;         // per chunk: 0 stored, 1 run-length, 2 compression block
    bool prefixed = true;   // chunks with a 4-byte prefix (stored only without)
    bool checksum = true;   // flag 1
    bool scrambled = false; // flag 2
    std::optional<std::string> extraHeader = std::nullopt; // flag 8 clear when given
    int chunkSize = 512 * 1024;                            // decoded bytes per chunk
    bool positionXorForm = false;                          // word 1 as (E + 1) XOR the constant
    // Faults: replace the computed word.
    std::optional<std::uint32_t> positionWord = std::nullopt;
    std::optional<std::uint32_t> checksumWord = std::nullopt;
    std::optional<std::uint32_t> lengthWord = std::nullopt;
};

// The constants the packer writes with (the reader's settings must match).
struct PackerKeys {
    std::uint32_t chunkKey = 0; // K; 0 scrambles nothing
    std::uint32_t positionXor = 0;
    std::uint8_t mask = 0;
};

constexpr int kPackChunkLimit = 0x100000;

inline void PutLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(v >> (8 * i));
}

inline std::uint32_t GetLe32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

inline void SetLe32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The run-length code: pairs and runs of 0x00 and 0xFF, runs of four or more
// of any byte, the code bytes themselves escaped.
inline std::string RleEncode(const std::string& data) {
    std::string out;
    std::size_t i = 0;
    while (i < data.size()) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        std::size_t run = 1;
        while (i + run < data.size() && run < 255 && static_cast<unsigned char>(data[i + run]) == b)
            ++run;
        if ((b == 0x00 || b == 0xFF) && run >= 3) {
            out += static_cast<char>(b == 0 ? 0xAF : 0xF3);
            out += static_cast<char>(run);
        } else if ((b == 0x00 || b == 0xFF) && run == 2) {
            out += static_cast<char>(b == 0 ? 0xAB : 0xD5);
        } else if (run >= 4) {
            out += '\xDD';
            out += static_cast<char>(run);
            out += static_cast<char>(b);
        } else {
            run = 1;
            switch (b) {
            case 0xAB:
                out += std::string("\xDD\x00", 2);
                break;
            case 0xAF:
                out += "\xDD\x01";
                break;
            case 0xD5:
                out += "\xDD\x02";
                break;
            case 0xF3:
                out += "\xDD\x03";
                break;
            case 0xDD:
                out += std::string("\xAF\x00", 2);
                break;
            default:
                out += static_cast<char>(b);
                break;
            }
        }
        i += run;
    }
    return out;
}

inline std::string LzEncode(const std::string& data) {
    quilbase::clsCompressLZ lz(6);
    if (!lz.Pack(data.data(), static_cast<std::int32_t>(data.size())))
        throw std::runtime_error("pack failed");
    return std::string(reinterpret_cast<const char*>(lz.Result()),
                       static_cast<std::size_t>(lz.ResultLength()));
}

// The inverse of the reader's unscrambler: the running value b adds the
// plain word, which is what the reader gets back.
inline void ScrambleChunk(std::string& bytes, std::uint32_t key, std::uint8_t mask) {
    std::uint32_t a = key, b = key;
    for (std::size_t i = 0; 4 * (i + 1) < bytes.size(); ++i) {
        const std::uint32_t o = static_cast<std::uint32_t>(4 * (i + 1));
        const std::uint32_t plain = GetLe32(bytes, 4 * i);
        SetLe32(bytes, 4 * i, plain ^ o ^ ((o & a & b & mask) != 0 ? a : b));
        b += plain;
        a = a << 1 | a >> 31;
    }
}

inline std::uint32_t SumOf(const std::string& data) {
    std::uint32_t sum = 0;
    for (unsigned char c : data)
        sum += c;
    return sum;
}

// One entry, appended to a package text that already holds what comes before it.
inline void AppendEntry(std::string& package, const PackedEntry& e, const PackerKeys& keys) {
    PutLe32(package, static_cast<std::uint32_t>(e.name.size()));
    package += e.name;
    const std::size_t at = package.size();
    const std::uint32_t flags =
        (e.checksum ? 1u : 0u) | (e.scrambled ? 2u : 0u) | (e.extraHeader ? 0u : 8u);
    const bool scramble = keys.chunkKey != 0 && (e.scrambled || !e.checksum);

    std::string body;
    if (e.prefixed) {
        for (std::size_t pos = 0; pos < e.data.size();
             pos += static_cast<std::size_t>(e.chunkSize)) {
            std::string chunk = e.data.substr(pos, static_cast<std::size_t>(e.chunkSize));
            if (e.method == 1) chunk = RleEncode(chunk);
            if (e.method == 2) chunk = LzEncode(chunk);
            if (chunk.empty() || chunk.size() > kPackChunkLimit)
                throw std::runtime_error("chunk size out of range");
            if (scramble) ScrambleChunk(chunk, keys.chunkKey, keys.mask);
            PutLe32(body, static_cast<std::uint32_t>(e.method) << 24 |
                              static_cast<std::uint32_t>(chunk.size()));
            body += chunk;
        }
    } else {
        // Chunks of 1 MiB one after the other; the reader counts 4 bytes more
        // per chunk than it reads, so all but the last leave 4 bytes of padding
        // at the end of the entry.
        std::size_t chunks = 0;
        for (std::size_t pos = 0; pos < e.data.size(); pos += kPackChunkLimit, ++chunks) {
            std::string chunk = e.data.substr(pos, kPackChunkLimit);
            if (scramble) ScrambleChunk(chunk, keys.chunkKey, keys.mask);
            body += chunk;
        }
        if (chunks > 1) body.append(4 * (chunks - 1), '\0');
    }
    const std::string extra = e.extraHeader.value_or("");
    const std::uint32_t length = static_cast<std::uint32_t>(32 + extra.size() + body.size());
    const std::uint32_t offset = static_cast<std::uint32_t>(at);
    PutLe32(package, flags);
    PutLe32(package,
            e.positionWord.value_or(e.positionXorForm ? (offset + 1) ^ keys.positionXor : offset));
    PutLe32(package, 0);
    PutLe32(package, e.lengthWord.value_or(length));
    PutLe32(package, static_cast<std::uint32_t>(extra.size() + 4));
    PutLe32(package, e.prefixed ? 1u : 0u);
    PutLe32(package, e.checksumWord.value_or(SumOf(e.data)));
    PutLe32(package, 0);
    package += extra;
    package += body;
}

// "QUIL0001", the entries, and a name length of 0.
inline std::string PackPackage(const std::vector<PackedEntry>& entries, const PackerKeys& keys) {
    std::string package = "QUIL0001";
    for (const PackedEntry& e : entries)
        AppendEntry(package, e, keys);
    PutLe32(package, 0);
    return package;
}

} // namespace testsupport
