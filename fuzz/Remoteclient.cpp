// A server's reply read by the remote client (TZorvanClient): one operation
// of the archive interface is called with sample arguments, its request goes
// nowhere, and the bytes of the input come back as the reply packet, header
// and all, read as the client reads every reply (the error code, the result,
// the filled arguments, a save's reason). A reply that says an error, or
// does not read whole, raises and is caught as the program catches it; a
// lost connection raises that there is none. Whatever is raised is the
// client's ERemoteError, with a code and its words (never a reader's own
// text), and leaves the filled arguments as they were. Nothing is left
// behind either way.
//
//   bytes 0-1  the operation, an index (low byte first) into the operations
//              that travel, taken modulo their count
//   byte 2     bit 0: the connection is lost instead of the reply coming
//   rest       the reply packet
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/data/Zorvanarchive.h"
#include "fuzz/Fuzzing.h"
#include "remote/Clstcppacket.h"
#include "remote/Quiltcpclient.h"
#include "remote/Zorvanclient.h"
#include "remote/Zorvancommands.h"
#include "table/Clsmaster.h"
#include "table/Clstableinfo.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using qsockets::clsTcpPacket;
using quilbase::clsString;

// A TCP client whose requests go nowhere and whose replies are the input's.
class ReplyingClient : public TQuilTcpClient {
public:
    ReplyingClient() : TQuilTcpClient(nullptr) {}
    std::string reply;
    bool lost = false;

    bool SendPacket(clsTcpPacket* packet, bool resetAfterSend) override {
        if (packet && resetAfterSend) packet->Reset();
        return !lost;
    }
    bool GetPacket(clsTcpPacket* packet) override {
        if (lost || !packet) return false;
        packet->SetData(clsString(std::string_view(reply)));
        return true;
    }
};

// Sample arguments, as a program would pass them.
template <class T> void Sample(T& value) {
    if constexpr (std::is_same_v<T, int>)
        value = 1;
    else if constexpr (std::is_same_v<T, bool>)
        value = true;
    else if constexpr (std::is_same_v<T, char>)
        value = 'T';
    else if constexpr (std::is_same_v<T, double>)
        value = 1.5;
    else if constexpr (std::is_same_v<T, unsigned int> || std::is_same_v<T, std::uint64_t>)
        value = 1;
    else if constexpr (std::is_same_v<T, clsString>)
        value = "Persone";
    else if constexpr (std::is_same_v<T, quilbase::clsStrings>)
        value.Put("Nome", "Anna");
    else if constexpr (std::is_same_v<T, quilbase::clsCStrings>)
        value.AddValue("Anna", 1);
    else if constexpr (std::is_same_v<T, quilbase::clsCInts>)
        value.AddValue(0, 1);
    else if constexpr (std::is_same_v<T, quilbase::clsIntegers>)
        value.Put("a", 1);
    else if constexpr (std::is_same_v<T, zorvan::TableListOptions>)
        value = {.damagedOnly = true, .withSubfolders = true};
}

using Call = std::function<void(TZorvanClient&)>;

// The filled arguments as the bytes of their values.
template <class... P, class... S> std::string FilledBytes(std::tuple<S...>& slots) {
    clsTcpPacket packet;
    packet.Release();
    std::apply(
        [&](auto&... slot) {
            (
                [&] {
                    if constexpr (qsockets::kIsFilled<P>)
                        qsockets::RemoteValue<qsockets::RemoteType<P>>::Pack(packet, slot.value);
                }(),
                ...);
        },
        slots);
    return packet.ToStd();
}

template <class R, auto Member, class... P> Call CallOf(std::tuple<P...>*) {
    return [](TZorvanClient& client) {
        using namespace qsockets;
        std::tuple<RemoteSlot<RemoteType<P>>...> slots;
        std::apply([](auto&... slot) { (Sample(slot.value), ...); }, slots);
        const std::string sent = FilledBytes<P...>(slots);
        try {
            std::apply([&](auto&... slot) { (void)(client.*Member)(slot.value...); }, slots);
        } catch (const ERemoteError& error) {
            if (FilledBytes<P...>(slots) != sent) {
                std::fprintf(stderr, "a raised call handed values over: %s\n", error.what());
                std::abort();
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "raised without a code: %s\n", error.what());
            std::abort();
        }
    };
}

template <int Position, auto Member> void Add(std::vector<Call>& calls) {
    using namespace qsockets;
    if constexpr (ClientSends(RouteOf(Position))) {
        using Signature = RemoteSignature<decltype(Member)>;
        calls.push_back(CallOf<typename Signature::Result, Member>(
            static_cast<typename Signature::Params*>(nullptr)));
    }
}

// Every operation that travels, in the order of the archive interface.
const std::vector<Call>& Calls() {
    static const std::vector<Call> calls = [] {
        std::vector<Call> made;
#define ZORVAN_OP(pos, id, name, result, args, qual, kind)                                         \
    Add<pos, static_cast<result(TZorvanArchive::*) args qual>(&TZorvanArchive::name)>(made);
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP
        return made;
    }();
    return calls;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const int low = input.Byte();
    const int index = low | (input.Byte() << 8);
    const std::uint8_t options = input.Byte();
    ReplyingClient tcp;
    tcp.reply = std::string(input.Rest());
    tcp.lost = (options & 1) != 0;
    TZorvanClient client(nullptr);
    client.SetQuilTcpClient(&tcp);
    const std::vector<Call>& calls = Calls();
    calls[static_cast<std::size_t>(index) % calls.size()](client);
    client.SetQuilTcpClient(nullptr);
    return 0;
}
