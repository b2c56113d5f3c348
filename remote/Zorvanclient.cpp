#include "remote/Zorvanclient.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "remote/Clssocket.h"
#include "remote/Quiltcpclient.h"
#include "remote/Zorvancommands.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

using qsockets::clsTcpPacket;
using quilbase::clsString;
using quilbase::Decimal;

// --- Errors ------------------------------------------------------------------------------

ERemoteError::ERemoteError(int code, const std::string& detail)
    : Exception(AnsiString(qsockets::RemoteErrorText(code, detail).c_str())), code_(code) {}

void TZorvanClient::TestError(int code) {
    if (code != 0) throw ERemoteError(code);
}

// --- One remote call -----------------------------------------------------------------------

clsTcpPacket& TZorvanClient::BeginRequest(int command) const {
    clsTcpPacket& packet = *FQuilTcpClient->GetTcpPacket();
    packet.Reset();
    packet.Pack_int(command);
    return packet;
}

void TZorvanClient::Ended(int code, const std::string& detail) const {
    // Whatever ended the exchange, the connection is of no further use: a
    // late reply must never be read as the next request's.
    FQuilTcpClient->SetConnected(false);
    throw ERemoteError(code, detail);
}

clsTcpPacket& TZorvanClient::Exchange() const {
    using namespace qsockets;
    clsTcpPacket& packet = *FQuilTcpClient->GetTcpPacket();
    const clsSocket* socket = FQuilTcpClient->GetSocket();
    const bool open = socket && socket->IsValid();
    // The reply takes the request's place whole: no reset between them.
    if (!FQuilTcpClient->SendPacket(&packet, false) || !FQuilTcpClient->GetPacket(&packet)) {
        if (!open) throw ERemoteError(kClientNoConnection);
        // A receive that raised (no memory for the reply) says why.
        const clsString fault = socket->ReceiveFault();
        if (!fault.IsEmpty()) Ended(kClientNoConnection, fault.ToStd());
        Ended(socket->TimedOut() ? kClientNoReply : kClientServerClosed);
    }
    // A frame with nothing in it is no reply: a server ending its
    // connections writes zero bytes before it closes, and each reads as an
    // empty frame.
    if (packet.Length() == 0) Ended(kClientServerClosed);
    int code = kRemoteOk;
    try {
        packet.ReadHeader();
        code = packet.UnPack_int();
    } catch (const std::exception&) {
        throw ERemoteError(kClientDamagedReply);
    }
    TestError(code);
    return packet;
}

namespace {
// A filled argument as the reply gives it back, read whole before any is
// handed to the caller; the others travel one way and hold nothing.
template <class P> struct Received {
    void Read(clsTcpPacket&) {}
    template <class A> void HandOver(A&) {}
};
template <class P>
    requires qsockets::kIsFilled<P>
struct Received<P> {
    using T = qsockets::RemoteType<P>;
    qsockets::RemoteSlot<T> slot;
    void Read(clsTcpPacket& packet) { qsockets::RemoteValue<T>::Unpack(packet, slot.value); }
    // The server's call started from what the caller sent, so what comes
    // back replaces the caller's content: an integer list or a definition's
    // key list ends as the same local call leaves it, not with the values
    // added twice.
    template <class A> void HandOver(A& argument) {
        if constexpr (std::is_same_v<T, qsockets::clsRecordList>) {
            // The records move over; a list that does not own its records
            // could not free them (the packet's reader refuses it alike).
            if (!argument.Owns()) quilbase::ThrowError("a record list that owns no records");
            argument.Clear(true);
            while (slot.value.Count() > 0) {
                std::unique_ptr<quilbase::clsStrings> record(slot.value.GetValue(0));
                slot.value.DeleteAt(0, {.pack = true, .keepValue = true});
                if (argument.Add(record.get()) >= 0) record.release();
            }
        } else if constexpr (std::is_copy_assignable_v<T>) {
            argument = std::move(slot.value);
        } else {
            argument.Assign(slot.value);
        }
    }
};

// The type a result travels as; a command without one reads none.
template <int Position, class R> struct WireOf {
    using type = qsockets::RemoteType<qsockets::RemoteResult<Position, R>>;
};
template <int Position> struct WireOf<Position, void> {
    using type = int;
};
} // namespace

template <class R, class... P> struct TZorvanClient::Remote<R(P...)> {
    template <int Position, class Self> static R Run(Self& self, int command, P... args) {
        using namespace qsockets;
        clsTcpPacket& request = self.BeginRequest(command);
        (RemoteValue<RemoteType<P>>::Pack(request, args), ...);
        clsTcpPacket& reply = self.Exchange();
        // Handles of the server's archive kept from before do not survive.
        if constexpr (!std::is_const_v<Self>)
            if (command == kCommandReload) self.CountEngineLoad();
        using Wire = typename WireOf<Position, R>::type;
        RemoteSlot<Wire> result;
        std::tuple<Received<P>...> received;
        clsString reason;
        // Every value of the reply is whole, or none reaches the caller.
        try {
            if constexpr (!std::is_void_v<R>) RemoteValue<Wire>::Unpack(reply, result.value);
            std::apply([&](auto&... each) { (each.Read(reply), ...); }, received);
            // Why a save failed, kept for GetSaveError; a server that does
            // not send it leaves the reason empty.
            if constexpr (CarriesSaveReason(ZorvanRemoteCommand(Position)))
                if (reply.Remaining() > 0) reply.UnPack_string(reason);
        } catch (const std::exception&) {
            throw ERemoteError(kClientDamagedReply);
        }
        std::apply([&](auto&... each) { (each.HandOver(args), ...); }, received);
        if constexpr (CarriesSaveReason(ZorvanRemoteCommand(Position))) self.SetSaveError(reason);
        if constexpr (!std::is_void_v<R>) {
            if constexpr (std::is_same_v<R, int>)
                if (command == kCommandLogin) reply.SetUserId(result.value);
            if constexpr (std::is_same_v<Wire, RemoteType<R>>)
                return result.value;
            else
                return result.value != 0;
        }
    }
};

// --- The overrides -----------------------------------------------------------------------------

#define ZORVAN_COMMA(...) __VA_OPT__(, ) __VA_ARGS__
#define ZORVAN_CLIENT_OP(pos, id, name, result, args, qual, names)                                 \
    result TZorvanClient::name args qual {                                                         \
        constexpr qsockets::RemoteRoute route = qsockets::RouteOf(pos);                            \
        if constexpr (route == qsockets::RemoteRoute::LocalOnly) {                                 \
            if (FQuilTcpClient)                                                                    \
                throw ERemoteError(qsockets::kClientLocalOnly, #name);                            \
            return TZorvanArchive::name names;                                                     \
        } else if constexpr (!qsockets::ClientSends(route)) {                                      \
            return TZorvanArchive::name names;                                                     \
        } else {                                                                                   \
            if (!FQuilTcpClient) return TZorvanArchive::name names;                                \
            return Remote<result args>::template Run<pos>(*this, ZorvanRemoteCommand(pos)          \
                                                                     ZORVAN_COMMA names);          \
        }                                                                                          \
    }
#include "remote/Zorvanclientops.inc"
#undef ZORVAN_CLIENT_OP
#undef ZORVAN_COMMA

// --- Component ------------------------------------------------------------------------------

TZorvanClient::TZorvanClient(TComponent* owner) : TZorvanArchive(owner) {}

TZorvanClient::~TZorvanClient() = default;

void TZorvanClient::SetQuilTcpClient(TQuilTcpClient* value) {
    if (value == FQuilTcpClient) return;
    SetTcpConnected(false);
    FQuilTcpClient = value;
    // Another server's archive: handles kept from before are stale.
    CountEngineLoad();
}

void TZorvanClient::SetTcpConnected(bool value) {
    // The TCP component answers in its Connected, and a receiver's failure
    // stays with the receiver: nothing here raises.
    if (FQuilTcpClient) {
        FTcpConnected = false;
        FQuilTcpClient->SetConnected(false);
    }
    if (value == FTcpConnected || ComponentState().Contains(csDesigning) || !FQuilTcpClient ||
        !value)
        return;
    FQuilTcpClient->SetConnected(true);
    FTcpConnected = true;
    NotifyClients(nmReloaded);
}

void TZorvanClient::GetNotify(clsTcpPacket*) const {}

namespace {
// A text per connection that tells nothing about this process's memory.
clsString NextLoginName() {
    static std::atomic<int> counter{0};
    clsString number;
    number.SetInt(++counter);
    return clsString("client ") + number;
}
} // namespace

namespace {
struct ServerAddress {
    clsString host;
    int port = 8000;
};

// "host:port" read as a client connects to it; raises kClientBadAddress
// naming what cannot be read.
ServerAddress ReadAddress(const clsString& address) {
    const std::string_view all = address.View();
    const std::size_t colon = all.find(':');
    ServerAddress server{clsString(all.substr(0, colon))};
    const std::string_view port =
        colon == std::string_view::npos ? std::string_view() : all.substr(colon + 1);
    const bool digits = !port.empty() && port.size() <= 5 &&
                        port.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits) server.port = quilbase::Atol32(clsString(port).c_str());
    using qsockets::AddressProblem;
    const AddressProblem problem = qsockets::CheckAddress(server.host, server.port, 1);
    if (problem == AddressProblem::Host)
        throw ERemoteError(qsockets::kClientBadAddress,
                           "\"" + server.host.ToStd() +
                               "\" non \xE8 un indirizzo IPv4 scritto come 127.0.0.1");
    if ((!port.empty() && !digits) || problem == AddressProblem::Port)
        throw ERemoteError(qsockets::kClientBadAddress,
                           "la porta \"" + std::string(port) + "\" non \xE8 un numero tra 1 e 65535");
    return server;
}
} // namespace

bool TZorvanClient::ImpostaClient(TQuilTcpClient* client, const clsString& address,
                                  const clsString& text2, const clsString& text3) {
    TZorvanArchive::SetConnected(false);
    if (!client) return GetConnected();
    const ServerAddress server = ReadAddress(address);
    client->SetHost(server.host);
    client->SetPort(server.port);
    if (FQuilTcpClient) FQuilTcpClient->SetConnected(false);
    SetQuilTcpClient(client);
    client->SetConnected(true);
    if (!client->GetConnected()) return GetConnected();
    try {
        Login(NextLoginName(), text2, text3);
    } catch (const ERemoteError&) {
        // Refused: the TCP client goes, and the server's words go on to the
        // window's handler, which shows them.
        client->SetConnected(false);
        SetQuilTcpClient(nullptr);
        throw;
    }
    TZorvanArchive::SetConnected(true);
    return GetConnected();
}

// --- Load test
// ------------------------------------------------------------------------------------

namespace {
// Up to 10 decimals, trailing zeros dropped.
clsString Number(double value) {
    clsString text;
    text.SetDouble(value, 10);
    std::string bytes = text.ToStd();
    if (bytes.find('.') != std::string::npos) {
        while (!bytes.empty() && bytes.back() == '0')
            bytes.pop_back();
        if (!bytes.empty() && bytes.back() == '.') bytes.pop_back();
    }
    return clsString(bytes.c_str());
}
} // namespace

bool TZorvanClient::Stress(int passes, int /*second*/, int rows) {
    return quilbase::KeepingReason(false, FStressError, [&] { return StressPasses(passes, rows); });
}

bool TZorvanClient::StressPasses(int passes, int rows) {
    // A write the server refuses ends the test, as a raise does.
    const auto made = [](bool done, const char* what) {
        if (!done) quilbase::ThrowError(what);
    };
    bool result = true;
    const int seed = std::rand() % 1000000000;
    quilbase::clsStrings names;
    for (int i = 0; i < passes; ++i) {
        const int n = (rows != 0 ? std::rand() % rows : 0) + 1;
        const char letter = static_cast<char>('A' + std::rand() % 26);
        const int r = std::rand() % n;
        const clsString name = clsString(std::string(1, letter).c_str()) + Decimal(r) + "_" +
                               Decimal(i) + "_DUMMY_STRESS_" + Decimal(seed);
        const zorvan::clsTableInfo info(nullptr, {.name = name.c_str(),
                                                  .fields = "idTest,Testo,Numero",
                                                  .letters = "LTD",
                                                  .keyFields = "idTest",
                                                  .defaultOrder = "Testo",
                                                  .folder = 6,
                                                  .autoIncColumn = 0});
        if (CreateTable(info)) {
            int j = 0;
            names.Add(name);
            for (int k = 0; k < n; ++k) {
                if (std::rand() % 10 >= 8) {
                    const int q = SqlQuery("select * from " + name, clsString());
                    // A row drawn at random may be gone already.
                    if (q >= 0) quilbase::BestEffort(SqlDeleteRow(q, j != 0 ? std::rand() % j : 0));
                    SqlClose(q);
                } else {
                    const int a = std::rand() % n;
                    const int b = std::rand() % n;
                    const double x = a / (b + 0.1);
                    const int t = k + std::rand() % n;
                    made(SqlExecute("insert into " + name + "(Testo,Numero) values('" + Decimal(t) +
                                    "'," + Number(x) + ")") == 1,
                         "il server non ha inserito una riga");
                    ++j;
                }
                if (OnStress) OnStress(this, i, passes, k, n);
            }
        }
        if (std::rand() % 10 < 3) {
            const int p = names.Count() > 0 ? std::rand() % names.Count() : 0;
            made(RemoveTable(names.Count() > 0 ? names.ValueAt(p) : clsString(), false) == 1,
                 "il server non ha tolto una tabella");
            if (names.Count() > 0) names.DeleteAt(p, {.pack = true});
        }
    }
    for (int i = 0; i < names.Count(); ++i)
        made(RemoveTable(names.ValueAt(i), false) == 1, "il server non ha tolto una tabella");
    for (int pass = 0; pass < rows && result; ++pass) {
        quilbase::clsStrings list;
        ListTables(list, -1, {.damagedOnly = true});
        const int m = list.Count();
        for (int t = 0; t < m; ++t) {
            const int q = SqlQuery("select * from " + list.ValueAt(t), clsString());
            if (q < 0) {
                result = false;
                break;
            }
            const int count = SqlGetRowCount(q);
            for (int row = 0; row < count; ++row) {
                if (OnStress) OnStress(this, pass, rows, t, m);
                SqlNext(q);
            }
            SqlClose(q);
        }
    }
    return result;
}
