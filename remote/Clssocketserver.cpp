#include "remote/Clssocketserver.h"

#include "QuilBase/Clsstrings.h"
#include "QuilBase/Scopes.h"
#include "remote/Threadedsocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <linux/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qsockets {

using quilbase::clsString;

namespace {

constexpr int kAcceptWaitMilliseconds = 20;

// An accept the system refused for want of descriptors or memory: the
// pending connection stays, so trying again at once would spin.
bool OutOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Not one byte has come from the peer yet, read or not (what the system
// counts for the connection); false for a closed socket.
bool Silent(clsSocket& connection) {
    const DescriptorUse use(connection);
    if (use.Fd() < 0) return false;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(use.Fd(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return false;
    return info.tcpi_bytes_received == 0;
}

} // namespace

int NextBackOff(int previousMilliseconds) {
    constexpr int kFirstBackOffMilliseconds = 10;
    constexpr int kLastBackOffMilliseconds = 1000;
    return std::clamp(previousMilliseconds * 2, kFirstBackOffMilliseconds,
                      kLastBackOffMilliseconds);
}

bool ConnectionEnded(clsSocket& connection) {
    const DescriptorUse use(connection);
    if (use.Fd() < 0 || !connection.IsValid()) return true;
    pollfd entry{use.Fd(), POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) > 0 &&
           (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

clsSocketServer::clsSocketServer(const clsString& address, int handle)
    : clsSocket(nullptr, handle), clsThread(clsString()) {
    SetLogging(true);
    SetAddress(address, 0);
}

clsSocketServer::~clsSocketServer() {
    StopAndWait();
    DisconnectAll();
}

bool clsSocketServer::Open(bool blocking, const clsString& logName, clsSocketFilterContext*) {
    return Start(blocking, logName);
}

void clsSocketServer::Close() {
    DisconnectAll();
}

bool clsSocketServer::Start(bool blocking, const clsString& logName) {
    SetState(kOpening);
    OnOpening();
    Log(clsString("# connecting to ") + GetAddressText() + (IsSsl() ? " SSL" : "") +
        (IsBlocking() ? " blocking" : ""));
    SetSsl(false);
    filterContext_ = std::make_unique<clsSocketFilterContext>();
    if (!Create(blocking, logName)) {
        SetState(kFailed);
        return false;
    }
    if (!BindAndListen()) return false;
    OnOpened();
    return true;
}

bool clsSocketServer::BindAndListen() {
    Log("[<->]  binding server...");
    bool ok = false;
    {
        DescriptorUse use(*this);
        if (use.Fd() >= 0) {
            const int on = 1;
            ::setsockopt(use.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in address = PeerAddress();
            socklen_t size = sizeof address;
            ok = ::bind(use.Fd(), reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
                 ::listen(use.Fd(), kBacklog) == 0 &&
                 ::getsockname(use.Fd(), reinterpret_cast<sockaddr*>(&address), &size) == 0;
            // Port 0 asks the system for one: the bound address tells which.
            if (ok) SetPeerAddress(address);
        }
    }
    if (!ok) {
        DisconnectAll();
        SetState(kFailed);
        return false;
    }
    SetState(kOpen);
    Log("[<->]  ...server bind ok");
    return true;
}

bool clsSocketServer::WaitForConnection(int milliseconds) {
    return IsValid() && Wait(POLLIN, milliseconds * 1000);
}

clsSocketClient* clsSocketServer::NewClient(int handle) {
    auto client = std::make_unique<clsSocketClient>(this, handle, false);
    client->SetCallback(CallbackData(), Callback());
    return client.release();
}

void clsSocketServer::BackOff(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::shared_ptr<clsSocketClient> clsSocketServer::Accept() {
    int wait = 0;
    std::shared_ptr<clsSocketClient> client = AcceptListed(wait);
    // Outside the lock: the list stays free while this thread waits.
    if (wait > 0) BackOff(wait);
    return client;
}

std::shared_ptr<clsSocketClient> clsSocketServer::AcceptListed(int& backOff) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    clsString reason;
    // The accepted handle while this function alone holds it, from the
    // accept to the call of NewClient: a step in between that raises leaves
    // it to be closed below. From NewClient on, the client's socket part
    // holds it and closes it as it goes, also when the rest of the making
    // raises.
    int unowned = -1;
    const std::shared_ptr<clsSocketClient> accepted =
        quilbase::KeepingReason(nullptr, reason, [&]() -> std::shared_ptr<clsSocketClient> {
            if (!WaitRead(false)) return nullptr;
            sockaddr_in peer{};
            socklen_t size = sizeof peer;
            int handle = -1;
            int error = 0;
            {
                DescriptorUse use(*this);
                if (use.Fd() < 0) return nullptr;
                handle =
                    ::accept4(use.Fd(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
                error = errno;
            }
            if (handle < 0) {
                if (OutOfResources(error)) {
                    if (backOffMs_ == 0)
                        Log("# accept refused by the system: waiting before the next");
                    backOffMs_ = NextBackOff(backOffMs_);
                    backOff = backOffMs_;
                }
                return nullptr;
            }
            backOffMs_ = 0;
            unowned = handle;
            SetNoDelay(handle);
            if (!Admits(peer)) {
                TellFull(handle);
                ::close(handle);
                return nullptr;
            }
            unowned = -1;
            clsSocketClient* made = NewClient(handle);
            if (!made) {
                ::close(handle);
                return nullptr;
            }
            std::shared_ptr<clsSocketClient> client(made);
            listChanged_ = true;
            client->SetPeerAddress(peer);
            Log("client " + client->PeerText());
            if (!filterContext_ || !filterContext_->CreateFilter(client.get(), true)) {
                Log("can't set filter on socket " + client->PeerText());
                return nullptr;
            }
            clients_.emplace_back(client->PeerText(), client);
            if (StartsClients()) client->Start();
            return client;
        });
    if (!reason.IsEmpty()) {
        if (unowned >= 0) ::close(unowned);
        Log("# accept failed: " + reason);
    }
    return accepted;
}

bool clsSocketServer::Admits(const sockaddr_in& peer) {
    const int share = LoginShare();
    const int cap = ConnectionCap();
    if (share <= 0 && cap <= 0) return true;
    // Per address, in the order the list keeps (the oldest first): how many
    // open connections have not logged in, and the first of them.
    struct Waiting {
        in_addr_t address;
        int count;
        std::size_t oldest;
    };
    std::vector<Waiting> waiting;
    int open = 0;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        const clsSocketClient& client = *clients_[i].second;
        if (!client.IsValid()) continue;
        ++open;
        if (client.LoggedIn()) continue;
        const in_addr_t address = client.PeerAddress().sin_addr.s_addr;
        const auto known = std::find_if(waiting.begin(), waiting.end(),
                                        [&](const Waiting& w) { return w.address == address; });
        if (known != waiting.end())
            ++known->count;
        else
            waiting.push_back({address, 1, i});
    }
    const auto own = std::find_if(waiting.begin(), waiting.end(), [&](const Waiting& w) {
        return w.address == peer.sin_addr.s_addr;
    });
    // At its address's share, the newcomer takes a place of its own address
    // (one address may be many people behind one router).
    if (share > 0 && own != waiting.end() && own->count >= share)
        return EvictFrom(own->address, own->oldest);
    if (cap <= 0 || open < cap) return true;
    // At the cap too, its own address's first; else the address that holds
    // the most connections not logged in (the one of them whose oldest is
    // oldest on a tie), so a flood from many addresses, reopening what is
    // closed, takes its own places and never the one of an honest newcomer
    // before its login.
    if (own != waiting.end()) return EvictFrom(own->address, own->oldest);
    const auto most = std::min_element(waiting.begin(), waiting.end(),
                                       [](const Waiting& a, const Waiting& b) {
                                           return a.count != b.count ? a.count > b.count
                                                                     : a.oldest < b.oldest;
                                       });
    return most != waiting.end() && EvictFrom(most->address, most->oldest);
}

void clsSocketServer::TellFull(int handle) const {
    const std::string_view reply = FullReply();
    if (reply.empty()) return;
    // A new connection's buffer is empty: the few bytes go at once or not
    // at all, and the accepting thread never waits for the peer.
    const ssize_t sent = ::send(handle, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent != static_cast<ssize_t>(reply.size())) return;
    // What the peer sent so far (its first request) is read and dropped: a
    // close with unread bytes resets the connection, and a reset may reach
    // the peer before it reads the reply.
    char drop[4096];
    for (int reads = 0; reads < 16; ++reads)
        if (::recv(handle, drop, sizeof drop, MSG_DONTWAIT) <= 0) break;
    ::shutdown(handle, SHUT_WR);
}

bool clsSocketServer::EvictFrom(in_addr_t address, std::size_t oldest) {
    // A connection that has sent something (a login waiting for its turn)
    // keeps its place while a silent one of the address can give one.
    std::size_t at = oldest;
    for (std::size_t i = oldest; i < clients_.size(); ++i) {
        clsSocketClient& client = *clients_[i].second;
        if (!client.IsValid() || client.LoggedIn() ||
            client.PeerAddress().sin_addr.s_addr != address)
            continue;
        if (Silent(client)) {
            at = i;
            break;
        }
    }
    return Evict(at);
}

bool clsSocketServer::Evict(std::size_t at) {
    const Entry& entry = clients_[at];
    // Its connection thread wakes, ends and drops it from the list.
    Log("# " + entry.first + " has not logged in: its place goes to a new connection");
    entry.second->Close();
    return true;
}

void clsSocketServer::Execute() {
    clsString reason;
    quilbase::KeepingReason(false, reason, [&] {
        if (!Start(true, clsString())) return false;
        Log("listening on " + GetAddressText());
        for (;;) {
            if (ShouldStop()) return true;
            const clsString text = PopInput();
            if (text.IsEmpty()) {
                if (WaitForConnection(kAcceptWaitMilliseconds)) {
                    Log("serving incoming client request...");
                    std::shared_ptr<clsSocketClient> client = Accept();
                    Log(client ? "accepted: " + client->PeerText()
                               : clsString("!!! client rejected !!!"));
                }
                continue;
            }
            if (text.Compare("exit", false) == 0) break;
        }
        Log("closing server...");
        return true;
    });
    if (!reason.IsEmpty()) Log("# ERROR! exception in clsSocketServer::Execute: " + reason);
}

bool clsSocketServer::OnClosed(clsSocketClient*) {
    return false;
}

void clsSocketServer::OnConnectionEnded(const clsString& peer, int, std::uint64_t) {
    OnDisconnect(peer);
}

void clsSocketServer::LogEvent(const clsString& text) {
    Log(text);
}

void clsSocketServer::Refuse(clsSocketClient& client, const clsString& why) {
    const clsString peer = client.PeerText();
    // Closed and ended first: a log line that cannot be made (no memory)
    // leaves nothing open.
    client.Close();
    OnConnectionEnded(peer, 0, 0);
    Log("# " + why + " (" + peer + ")");
}

void clsSocketServer::OnDisconnect(const clsString& peer) {
    std::shared_ptr<clsSocketClient> dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (auto it = clients_.begin(); it != clients_.end(); ++it) {
            if (it->first == peer) {
                dropped = std::move(it->second);
                clients_.erase(it);
                listChanged_ = true;
                break;
            }
        }
    }
    // A text-mode client's thread is waited for here, outside the lock.
    dropped.reset();
}

void clsSocketServer::DisconnectAll() {
    std::vector<Entry> ended;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        ended.swap(clients_);
        listChanged_ = true;
    }
    // Closing wakes whoever reads a client; the last holder frees it (and a
    // text-mode client's destructor stops and waits for its thread).
    for (Entry& entry : ended)
        entry.second->Close();
    ended.clear();
    clsSocket::Close();
}

int clsSocketServer::SessionsOf(const clsString& user, const clsSocket* besides) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [&](const Entry& e) {
        return e.second.get() != besides && e.second->IsValid() && e.second->SessionUser() == user;
    }));
}

int clsSocketServer::ClientCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return static_cast<int>(clients_.size());
}

std::shared_ptr<clsSocketClient> clsSocketServer::ClientAt(int index) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(clients_.size())) return nullptr;
    return clients_[static_cast<std::size_t>(index)].second;
}

std::shared_ptr<clsSocketClient> clsSocketServer::FindClient(const clsString& peer) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const Entry& entry : clients_)
        if (entry.first == peer) return entry.second;
    return nullptr;
}

bool clsSocketServer::TakeListChanged() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const bool changed = listChanged_;
    listChanged_ = false;
    return changed;
}

int clsSocketServer::GetClients(quilbase::clsStrings& list) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    list.Clear(true);
    for (const Entry& entry : clients_)
        if (entry.second->IsValid()) list.Add(entry.first + "+" + entry.second->GetAddressText());
    return list.Count();
}

void clsSocketServer::CloseDeadClients() {
    std::vector<std::shared_ptr<clsSocketClient>> dead;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        for (const Entry& entry : clients_)
            if (!entry.second->IsValid()) dead.push_back(entry.second);
    }
    for (const std::shared_ptr<clsSocketClient>& client : dead)
        OnClosed(client.get());
}

} // namespace qsockets
