#include "remote/Zorvanserver.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Scopes.h"
#include "QuilBase/Settingsfile.h"
#include "QuilBase/Slotarray.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Sysutils.h"
#include "remote/Archivesocketserver.h"
#include "remote/Connectionthread.h"
#include "remote/Serverthread.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvancommands.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <sys/random.h>
#include <utility>
#include <vector>

using qsockets::clsTcpPacket;
using quilbase::clsString;

namespace {

// One switch at a time in the whole process.
std::atomic<bool> gSwitching{false};

// --- Serving one archive command ---------------------------------------------------------

using namespace qsockets;

// Reads the parameters, calls the operation and writes the reply: error
// code 0, the result, the filled parameters.
template <class R, class Wire, auto Member, class... P>
void ServeWith(TZorvanArchive& archive, clsTcpPacket& packet, std::tuple<P...>*) {
    std::tuple<RemoteSlot<RemoteType<P>>...> slots;
    std::apply(
        [&](auto&... slot) {
            (RemoteValue<std::remove_cvref_t<decltype(slot.value)>>::Unpack(packet, slot.value),
             ...);
        },
        slots);
    auto writeFilled = [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                if constexpr (kIsFilled<P>)
                    RemoteValue<RemoteType<P>>::Pack(packet, std::get<I>(slots).value);
            }(),
            ...);
    };
    if constexpr (std::is_void_v<R>) {
        std::apply([&](auto&... slot) { (archive.*Member)(slot.value...); }, slots);
        packet.Reset();
        packet.Pack_int(kRemoteOk);
    } else {
        const R result =
            std::apply([&](auto&... slot) { return (archive.*Member)(slot.value...); }, slots);
        packet.Reset();
        packet.Pack_int(kRemoteOk);
        RemoteValue<RemoteType<Wire>>::Pack(packet, ToRemoteResult<RemoteType<Wire>>(result));
    }
    writeFilled(std::index_sequence_for<P...>{});
}

// The archive commands that the generic frame serves (the route table's
// Plain and OwnSession rows).
constexpr bool IsFramedPosition(int position) {
    return ServedFramed(RouteOf(position));
}

// A case label for every position; those not served get labels no command
// number reaches.
constexpr int CaseOf(int position) {
    return IsFramedPosition(position) ? ZorvanRemoteCommand(position) : -1000 - position;
}

template <int Position, auto Member>
void ServeCommand(TZorvanArchive& archive, clsTcpPacket& packet) {
    if constexpr (IsFramedPosition(Position)) {
        using Signature = RemoteSignature<decltype(Member)>;
        ServeWith<typename Signature::Result, RemoteResult<Position, typename Signature::Result>,
                  Member>(archive, packet, static_cast<typename Signature::Params*>(nullptr));
    }
}

void WriteError(clsTcpPacket& packet, int code) {
    packet.Reset();
    packet.Pack_int(code);
}

// --- Credentials ---------------------------------------------------------------------------

clsString Lower(const clsString& text) {
    std::string bytes = text.ToStd();
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return clsString(bytes.c_str());
}

// --- Settings ------------------------------------------------------------------------------

// Why the settings let no server start (empty when nothing does): a line of
// the settings file read at start that could not be used, of the group
// remote or of a group no setting has (it may be the remote group
// misspelt); else a share of the places above the connection cap, however
// it was set.
clsString SettingsFault() {
    using quilbase::UnusableSetting;
    for (const UnusableSetting& unusable : quilbase::GetUnusableSettings())
        if (quilbase::SameSettingsName(unusable.group, "remote") ||
            unusable.fault == UnusableSetting::Fault::UnknownGroup)
            return clsString(("the settings file's " + quilbase::UnusableText(unusable)).c_str());
    const std::vector<UnusableSetting> shares =
        quilbase::SharesBeyondTheCap(quilbase::GetRemoteSettings());
    if (shares.empty()) return clsString();
    return clsString(("the setting " + quilbase::UnusableText(shares.front())).c_str());
}

// Why no login will be accepted (empty when one can be): a user name that
// is empty or only blanks, a password digest that is empty.
clsString NoLoginReason() {
    const quilbase::RemoteSettings& settings = quilbase::GetRemoteSettings();
    clsString user = settings.acceptedUser;
    if (user.Trim().IsEmpty()) return "the setting [remote] acceptedUser is empty";
    clsString digest = settings.passwordDigest;
    if (digest.Trim().IsEmpty()) return "the setting [remote] passwordDigest is empty";
    return clsString();
}

// --- Waiting on a connection ---------------------------------------------------------------

// Waits up to the milliseconds on the connection; false when it closed first,
// at this end (Close shuts it down both ways: the server switching off, a
// disconnect) or at the peer's, or fails. Bytes the peer sends meanwhile do
// not end the wait.
bool WaitOnConnection(clsSocket& connection, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    const DescriptorUse use(connection);
    if (use.Fd() < 0) return false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) return true;
        pollfd entry{use.Fd(), POLLRDHUP, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready > 0 || (ready < 0 && errno != EINTR)) return false;
    }
}

// Waits until the place has its turn; false when the connection closed
// first (as WaitOnConnection).
bool WaitForTurn(clsSocket& connection, const clsLoginThrottle::Place& place) {
    if (place.HasTurn()) return true;
    if (place.WakeDescriptor() < 0)
        throw Exception("no descriptor to wait for the turn of a login");
    const DescriptorUse use(connection);
    if (use.Fd() < 0) return false;
    for (;;) {
        if (place.HasTurn()) return true;
        pollfd entries[2] = {{use.Fd(), POLLRDHUP, 0}, {place.WakeDescriptor(), POLLIN, 0}};
        const int ready = ::poll(entries, 2, -1);
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && entries[0].revents != 0) return false;
    }
}

// The user name of a login request, read ahead of its evaluation; empty for
// bytes that hold none. The evaluation reads the packet again from its start
// and answers what is wrong with it.
clsString LoginUserOf(clsTcpPacket& packet) {
    clsString damage;
    clsString user = quilbase::KeepingReason(clsString(), damage, [&] {
        packet.Rewind();
        packet.ReadHeader();
        packet.UnPack_int();
        clsString name;
        clsString read;
        packet.UnPack_string(name);
        packet.UnPack_string(read);
        return read;
    });
    packet.Rewind();
    return user;
}

} // namespace

clsString RemotePasswordDigest(const clsString& password) {
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t r = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (r > 0) got += static_cast<std::size_t>(r);
    }
    clsString raw;
    raw.Assign(reinterpret_cast<const char*>(bytes), static_cast<int>(sizeof bytes));
    const clsString salt = quilbase::ToHex(raw, "", true);
    return salt + ":" + quilbase::Sha256Digest(salt + password, true);
}

bool RemoteLoginAccepted(const clsString& user, const clsString& password) {
    const quilbase::RemoteSettings& settings = quilbase::GetRemoteSettings();
    clsString salt = settings.passwordSalt;
    clsString digest = settings.passwordDigest;
    // The digest setting may hold both halves, as RemotePasswordDigest gives them.
    const int colon = digest.Find(':');
    if (salt.IsEmpty() && colon >= 0) {
        const std::string_view both = digest.View();
        salt = clsString(both.substr(0, static_cast<std::size_t>(colon)));
        digest = clsString(both.substr(static_cast<std::size_t>(colon) + 1));
    }
    if (!NoLoginReason().IsEmpty()) return false;
    const bool userOk = SameInConstantTime(user.View(), settings.acceptedUser.View());
    const bool passwordOk = SameInConstantTime(
        quilbase::Sha256Digest(salt + password, true).View(), Lower(digest).View());
    return userOk && passwordOk;
}

// --- Component ------------------------------------------------------------------------------

TZorvanServer::TZorvanServer(TComponent* owner) : TQuilTcpServer(owner) {}

TZorvanServer::~TZorvanServer() {
    Destroying();
    // The connection threads reach this component's overrides: they end
    // before its own part goes.
    if (serving_) {
        // Disconnect writes why a connection did not end to the log; a log
        // line that cannot be made here must not end the program.
        quilbase::Quietly([&] { Disconnect("*"); });
        serving_ = false;
    }
    TQuilTcpBase::SetConnected(false);
    CloseSocketServer();
}

bool TZorvanServer::CreateSocketServer() {
    CloseSocketServer();
    auto server = std::make_unique<qsockets::clsZorvanServer>(this);
    auto thread = std::make_unique<TServerThread>(true, server.get());
    SetSocketServer(std::move(server), std::move(thread));
    return true;
}

void TZorvanServer::SetConnected(bool value) {
    if (gSwitching.exchange(true)) return;
    // A switch that raises (a serving thread the system refuses) leaves the
    // server as far as it got; why goes to the log.
    clsString reason;
    quilbase::KeepingReason(false, reason, [&] {
        // A server whose settings cannot all be used does not start.
        if (value) reason = SettingsFault();
        // Nor one whose address it cannot read: it never listens anywhere
        // else than where it was told.
        if (value && reason.IsEmpty()) reason = qsockets::AddressFault(GetHost(), GetPort());
        if (!reason.IsEmpty()) return false;
        if (value) {
            // A save a peer asks for past the file-size limit is refused;
            // it never ends the process and every connection with it.
            quilbase::IgnoreFileSizeSignal();
            CreateSocketServer();
        } else {
            Disconnect("*");
            serving_ = false;
        }
        TQuilTcpBase::SetConnected(value);
        if (value && GetConnected() && GetSocket())
            SetPort(ntohs(GetSocket()->PeerAddress().sin_port));
        if (value && GetConnected() && GetServerThread()) GetServerThread()->Resume();
        // Serving only when the socket listens.
        serving_ = value && GetConnected();
        return true;
    });
    gSwitching = false;
    if (!reason.IsEmpty())
        Log(clsString(value ? "server not started: " : "server not stopped: ") + reason);
    // A server that can accept nobody serves still (the connection check
    // answers), but its owner reads why every login is refused.
    if (value && serving_ && !NoLoginReason().IsEmpty())
        Log("no login will be accepted: " + NoLoginReason());
}

bool TZorvanServer::Disconnect(const clsString& peer) {
    // Under the lock: a request in evaluation keeps its session, and the
    // owner's "*" never meets a connection ending its own.
    // A session that does not end leaves the disconnect to go on; why goes
    // to the log.
    clsString reason;
    {
        const Hold held(*this);
        quilbase::KeepingReason(false, reason,
                                [&] { return archive_ && archive_->RemovePeerUser(peer); });
    }
    if (!reason.IsEmpty()) Log("session of " + peer + " not ended: " + reason);
    return TQuilTcpServer::Disconnect(peer);
}

void TZorvanServer::LogOut(clsTcpPacket& packet) {
    packet.SetUserId(0);
    if (qsockets::clsSocketClient* connection = ConnectionOf(packet))
        connection->SetSessionUser(clsString());
}

qsockets::clsSocketClient* TZorvanServer::ConnectionOf(const clsTcpPacket& packet) {
    const auto* request = dynamic_cast<const clsConnectionPacket*>(&packet);
    return request ? request->Connection() : nullptr;
}

int TZorvanServer::SessionsOf(const clsString& user, const clsTcpPacket& besides) const {
    const auto* server = dynamic_cast<const qsockets::clsSocketServer*>(GetSocket());
    return server ? server->SessionsOf(user, ConnectionOf(besides)) : 0;
}

bool TZorvanServer::SessionLives(int session, std::uint64_t load) const {
    const zorvan::clsArchivio* engine = archive_ ? archive_->GetEngine() : nullptr;
    return session > 0 && engine && archive_->GetLoadCount() == load && engine->GetUser(session);
}

void TZorvanServer::EndSession(int session, std::uint64_t load, const clsString& peer) {
    if (session <= 0) return;
    clsString reason;
    {
        const Hold held(*this);
        // A session of an earlier load is gone; its number may be another's.
        quilbase::KeepingReason(false, reason, [&] {
            return SessionLives(session, load) && archive_->RemoveUser(session);
        });
    }
    if (!reason.IsEmpty())
        Log(clsString("session ") + session + " of " + peer + " not ended: " + reason);
}

bool TZorvanServer::AwaitLoginTurn(clsTcpPacket& packet, LoginTurn& turn) {
    const auto* request = dynamic_cast<const clsConnectionPacket*>(&packet);
    if (!request || !request->Connection()) return true;
    // A request that does not read is no login: its evaluation answers it.
    if (packet.RequestCommand() != kCommandLogin) return true;
    const std::string_view address = PeerAddressOf(request->Peer().View());
    const clsString user = LoginUserOf(packet);
    clsLoginThrottle::Place& place = turn.place;
    // Without a descriptor to be woken by, an attempt can still go first.
    place.MakeWakeable();
    const clsLoginThrottle::Limits limits =
        clsLoginThrottle::FromSettings(quilbase::GetRemoteSettings());
    const clsLoginThrottle::Turn queued = loginThrottle_.Attempt(
        address, user.View(), limits, clsLoginThrottle::Clock::now(), &place);
    turn.login = true;
    const clsString from = "login from " + clsString(address) + ": attempt ";
    if (queued.waitMs > 0 && queued.ahead > 0)
        Log(from + queued.attempt + " waits its turn behind " + queued.ahead);
    if (!WaitForTurn(*request->Connection(), place)) return false;
    // Those before it have been answered: what it owes follows from those
    // of them that were refused.
    const clsLoginThrottle::Turn owed =
        loginThrottle_.Owed(place, limits, clsLoginThrottle::Clock::now());
    turn.refusalHoldMs = owed.answerMs - owed.waitMs;
    if (owed.waitMs <= 0) return true;
    Log(from + owed.attempt + " since the last accepted login waits " + owed.waitMs + " ms");
    return WaitOnConnection(*request->Connection(), owed.waitMs);
}

bool TZorvanServer::AwaitLoginAnswer(clsTcpPacket& packet, LoginTurn& turn) {
    if (!turn.login) return true;
    // The next attempt of its count has its turn now.
    loginThrottle_.Leave(turn.place);
    if (turn.refusalHoldMs <= 0 || packet.RequestCommand() != kRemoteLoginRefused) return true;
    const auto* request = dynamic_cast<const clsConnectionPacket*>(&packet);
    if (!request || !request->Connection()) return true;
    Log("login from " + clsString(PeerAddressOf(request->Peer().View())) +
        ": the answer to a refused login waits " + turn.refusalHoldMs + " ms more");
    return WaitOnConnection(*request->Connection(), turn.refusalHoldMs);
}

int TZorvanServer::VirtualFunction(quilbase::clsIntegers&, quilbase::clsStrings&) {
    return 0;
}

bool TZorvanServer::EvaluatePacket(clsTcpPacket* packet) {
    if (!packet || !serving_) return false;
    CountRead(packet->Length());
    // A request that raises (bytes of the wrong kind, no memory) is answered
    // as failed; why goes to the log, so the connection and its thread go on.
    // So is one served while the heap refused memory: what it answered may
    // be a fixed value standing for that refusal, never the operation's.
    clsString reason;
    const quilbase::ShortageWatch shortage;
    int code = quilbase::KeepingReason(kRemoteFailed, reason, [&] {
        packet->Rewind();
        packet->ReadHeader();
        return Dispatch(*packet, packet->UnPack_int());
    });
    if (code == kRemoteOk && shortage.Met()) {
        code = kRemoteFailed;
        reason = "memory ran short";
    }
    if (!reason.IsEmpty()) {
        const auto* request = dynamic_cast<const clsConnectionPacket*>(packet);
        Log("request from " + (request ? request->Peer() : clsString("?")) +
            " not evaluated: " + reason);
    }
    if (code == kRemoteFailed || code == kRemoteNoArchive) CountError();
    if (code != kRemoteOk) WriteError(*packet, code);
    CountWrite(packet->Length());
    return true;
}

int TZorvanServer::Dispatch(clsTcpPacket& packet, int command) {
    const RemoteRoute route = RouteOfCommand(command);
    if (command < kCommandVirtualFunction || command > kLastCommand ||
        route == RemoteRoute::LocalOnly)
        return kRemoteUnknownCommand;
    // A session that went without its connection (the program ended it, or
    // a load dropped it with every other) leaves the connection logged out:
    // the number it kept may name another connection's session by now.
    if (packet.UserId() > 0 && !SessionLives(packet.UserId(), packet.SessionLoad()))
        LogOut(packet);
    if (route == RemoteRoute::Login) return ServeLogin(packet);
    if (route != RemoteRoute::Probe && packet.UserId() <= 0) return kRemoteNotLoggedIn;
    if (RefusedRemotely(route)) return kRemoteRefused;

    if (command == kCommandVirtualFunction) {
        quilbase::clsIntegers map;
        quilbase::clsStrings list;
        packet.UnPack_integers(map);
        packet.UnPack_strings(list);
        packet.Reset();
        const int result = VirtualFunction(map, list);
        packet.Pack_int(kRemoteOk);
        packet.Pack_int(result);
        packet.Pack_integers(map);
        packet.Pack_strings(list);
        return kRemoteOk;
    }
    if (!archive_) return kRemoteNoArchive;
    archive_->SetUserId(packet.UserId());
    const bool endsSession = route == RemoteRoute::OwnSession;
    if (endsSession && !NamesOwnSession(packet, command)) return kRemoteRefused;
    if (route == RemoteRoute::Probe) {
        // Asks only whether the server's archive is loaded; nothing reloads.
        packet.Reset();
        packet.Pack_int(kRemoteOk);
        packet.Pack_bool(archive_->GetConnected());
        return kRemoteOk;
    }
    const int code = ServeArchiveCommand(packet, command);
    if (code == kRemoteOk && CarriesSaveReason(command)) packet.Pack_string(archive_->GetSaveError());
    // A connection whose own session ended is logged out: until it logs in
    // again it is served as one that never did.
    if (endsSession && !SessionLives(packet.UserId(), packet.SessionLoad())) LogOut(packet);
    return code;
}

int TZorvanServer::ServeArchiveCommand(clsTcpPacket& packet, int command) {
    switch (command) {
#define ZORVAN_OP(pos, id, name, result, args, qual, kind)                                         \
    case CaseOf(pos):                                                                              \
        ServeCommand<pos, static_cast<result(TZorvanArchive::*) args qual>(                        \
                              &TZorvanArchive::name)>(*archive_, packet);                          \
        return kRemoteOk;
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP
    default:
        return kRemoteUnknownCommand;
    }
}

bool TZorvanServer::NamesOwnSession(clsTcpPacket& packet, int command) {
    // Reads the argument ahead of the command, then reads the packet again
    // up to it.
    bool own = false;
    if (command == kCommandRemoveUser) {
        int id = 0;
        packet.UnPack_int(id);
        own = id == packet.UserId();
    } else {
        clsString peer;
        packet.UnPack_string(peer);
        // "*" and a peer with no session name no session of this connection.
        own = peer != clsString("*") && archive_->GetPeerUserID(peer) == packet.UserId();
    }
    packet.Rewind();
    packet.ReadHeader();
    packet.UnPack_int();
    return own;
}

int TZorvanServer::ServeLogin(clsTcpPacket& packet) {
    clsString name;
    clsString user;
    clsString password;
    packet.UnPack_string(name);
    packet.UnPack_string(user);
    packet.UnPack_string(password);
    if (!archive_) return kRemoteNoArchive;
    const bool accepted = RemoteLoginAccepted(user, password);
    password.Clear(true, true);
    // The session is recorded under the connection's own address, so that
    // it ends with the connection.
    const auto* connection = dynamic_cast<const qsockets::clsConnectionPacket*>(&packet);
    const clsString peer = connection
                               ? connection->Peer()
                               : (GetSocket() ? qsockets::AddressText(*GetSocket()) : clsString());
    // Only a refused login counts toward the brake, and only one that came
    // on a connection, as the brake's attempts do (invariant 9).
    if (!accepted && ConnectionOf(packet))
        loginThrottle_.Refused(PeerAddressOf(peer.View()), user.View(),
                               clsLoginThrottle::FromSettings(quilbase::GetRemoteSettings()),
                               clsLoginThrottle::Clock::now());
    // The connection closes after a refusal: its session, if it had one,
    // ends first, or nothing would ever end it.
    const auto refuse = [&](int code) {
        if (packet.UserId() > 0) archive_->RemoveUser(packet.UserId());
        LogOut(packet);
        packet.SetUserId(-1);
        return code;
    };
    if (!accepted) return refuse(kRemoteLoginRefused);
    // One user name holds at most its share of the logged-in connections,
    // so that one account cannot fill the server (invariant 13).
    const int share = quilbase::GetRemoteSettings().userShare;
    if (share > 0 && SessionsOf(user, packet) >= share) {
        Log("login from " + peer + " refused: its user name holds its share of the places");
        return refuse(kRemoteServerFull);
    }
    if (packet.UserId() > 0) archive_->RemoveUser(packet.UserId());
    LogOut(packet);
    archive_->SetUserId(0);
    const quilbase::ShortageWatch shortage;
    const int id = archive_->Login(peer, user, clsString());
    zorvan::clsArchivio* engine = archive_->GetEngine();
    zorvan::clsUser* session = engine && id > 0 ? engine->GetUser(id) : nullptr;
    // The credentials are right: a session that could not be made whole (no
    // memory) is a failure to serve, never a refusal, and the connection
    // may log in again.
    if (!session || shortage.Met()) {
        if (session) archive_->RemoveUser(id);
        return kRemoteFailed;
    }
    session->SetRemote(true);
    loginThrottle_.Accepted(PeerAddressOf(peer.View()), user.View(),
                            clsLoginThrottle::FromSettings(quilbase::GetRemoteSettings()),
                            clsLoginThrottle::Clock::now());
    packet.SetUserId(id);
    packet.SetSessionLoad(archive_->GetLoadCount());
    if (qsockets::clsSocketClient* own = ConnectionOf(packet)) own->SetSessionUser(user);
    packet.Reset();
    packet.Pack_int(kRemoteOk);
    packet.Pack_int(id);
    archive_->SetUserId(id);
    return kRemoteOk;
}
