// Remote archive frames: one round trip of a packet of 100 B, 10 KiB and
// 1 MiB over the loopback (client sends a frame, an echo thread receives it
// and sends it back), beside its yardsticks on the same bytes: a raw socket
// echo of the bytes, and zlib level 9 alone packing and unpacking them as
// often as a round trip does (twice each). The counters "ratio_raw" and
// "ratio_zlib" are frame time over each yardstick.
#include "bench/Loopback.h"
#include "bench/Timing.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <zlib.h>

namespace {

using benchsupport::Loopback;
using benchsupport::RawEchoSeconds;
using qsockets::clsTcpPacket;

// Text-like bytes: words and blanks, as packets of queries and rows are.
std::string PacketBytes(std::size_t size) {
    std::mt19937 rng(11);
    std::string out;
    while (out.size() < size) {
        for (int i = 2 + static_cast<int>(rng() % 8); i > 0; --i)
            out += static_cast<char>('a' + rng() % 26);
        out += rng() % 5 ? ' ' : '\x04';
    }
    out.resize(size);
    return out;
}

double ZlibSeconds(const std::string& bytes) {
    std::vector<Bytef> packed(compressBound(bytes.size()));
    std::string unpacked(bytes.size(), '\0');
    return benchsupport::SecondsPerCall([&] {
        uLongf total = 0;
        for (int side = 0; side < 2; ++side) {
            uLongf packedLength = packed.size();
            compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(bytes.data()),
                      bytes.size(), 9);
            uLongf length = unpacked.size();
            uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length, packed.data(),
                       packedLength);
            total += length;
        }
        return total;
    });
}

void BM_FrameRoundTrip(benchmark::State& state) {
    const std::string bytes = PacketBytes(static_cast<std::size_t>(state.range(0)));
    double frameNs = 0;
    {
        Loopback loopback;
        clsTcpPacket packet;
        packet.SetData(quilbase::clsString(bytes));
        clsTcpPacket reply;
        bool echoed = true;
        frameNs = benchsupport::NanosecondsPerIteration(state, [&] {
            echoed = loopback.Client().SendFrame(&packet) &&
                     loopback.Client().ReceiveFrame(&reply) && echoed;
        });
        if (!benchsupport::Succeeded(state, echoed && reply.Length() == packet.Length(),
                                     "a frame did not come back"))
            return;
    }
    const double rawNs = RawEchoSeconds(bytes) * 1e9;
    const double zlibNs = ZlibSeconds(bytes) * 1e9;
    state.counters["frame_ns"] = frameNs;
    state.counters["raw_echo_ns"] = rawNs;
    state.counters["zlib9_ns"] = zlibNs;
    state.counters["ratio_raw"] = rawNs > 0 ? frameNs / rawNs : 0;
    state.counters["ratio_zlib"] = zlibNs > 0 ? frameNs / zlibNs : 0;
}
BENCHMARK(BM_FrameRoundTrip)
    ->Arg(100)
    ->Arg(10 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMicrosecond);

} // namespace
