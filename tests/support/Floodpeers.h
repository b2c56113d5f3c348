// Floodpeers: connections to a remote archive server as a flood holds them
// from an address of the loopback: silent, or halfway through a login, each
// opened again at once when the server closes it.
#pragma once

#include "remote/Clstcppacket.h"
#include "remote/Zorvancommands.h"
#include "tests/support/Frames.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Remoteserver.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

// A connection from 127.0.0.1, or another address of the loopback, that
// sends nothing unless told.
class Peer {
public:
    explicit Peer(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    }
    Peer(int port, const char* from) : fd_(RawClient::ConnectFrom(from, port)) {
        EXPECT_GE(fd_, 0) << "no connection from " << from;
    }
    ~Peer() { ::close(fd_); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Reads until the server closes the connection: true, or false when the
    // hang bound passes first.
    bool ClosedByTheServer() {
        for (;;) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, kHangBoundMs) <= 0) return false;
            char bytes[256];
            if (::recv(fd_, bytes, sizeof bytes, 0) <= 0) return true;
        }
    }
    int Descriptor() const { return fd_; }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

private:
    int fd_;
};

// The first half of a login's frame: a login begun and never finished.
inline std::string HalfALogin() {
    qsockets::clsTcpPacket packet;
    BeginRequest(packet, qsockets::kCommandLogin);
    packet.Pack_string("any name");
    packet.Pack_string(testsupport::kRemoteUser);
    packet.Pack_string(testsupport::kRemotePassword);
    const std::string frame =
        testsupport::Frame(std::string(packet.c_str(), static_cast<std::size_t>(packet.Length())));
    return frame.substr(0, frame.size() / 2);
}

// Connections that stall a login, or sit silent, as an attacker holds them:
// whatever the server closes, the attacker opens again at once from the
// same address.
class Stallers {
public:
    Stallers(int port, bool silent) : port_(port), silent_(silent) {}

    void Open(const std::string& from) {
        peers_.push_back({from, std::make_unique<Peer>(port_, from.c_str())});
        if (!silent_) {
            EXPECT_TRUE(peers_.back().peer->Send(HalfALogin()));
        }
    }
    // Waits until the server has closed at least one of them, then opens
    // each one closed again; how many (0: none closed within the hang
    // bound). -1 at once when the watched connection (another's) hears from
    // the server first.
    int ReopenClosed(int watched = -1) {
        std::vector<pollfd> entries;
        for (const Held& held : peers_)
            entries.push_back({held.peer->Descriptor(), POLLIN | POLLRDHUP, 0});
        entries.push_back({watched, POLLIN | POLLRDHUP, 0});
        int ready = 0;
        while ((ready = ::poll(entries.data(), entries.size(), kHangBoundMs)) < 0 &&
               errno == EINTR) {
        }
        if (entries.back().revents != 0) return -1;
        entries.pop_back();
        int reopened = 0;
        for (std::size_t i = 0; ready > 0 && i < entries.size(); ++i) {
            if (entries[i].revents == 0) continue;
            // The server sends a connection that has not logged in nothing
            // but its close.
            char byte = 0;
            if (::recv(entries[i].fd, &byte, 1, MSG_DONTWAIT) > 0) continue;
            const std::string from = peers_[i].from;
            peers_[i].peer = std::make_unique<Peer>(port_, from.c_str());
            if (!silent_) {
                EXPECT_TRUE(peers_[i].peer->Send(HalfALogin()));
            }
            ++reopened;
        }
        return reopened;
    }

private:
    struct Held {
        std::string from;
        std::unique_ptr<Peer> peer;
    };
    int port_;
    bool silent_;
    std::vector<Held> peers_;
};

// Nothing came from the server on the connection, not even its close.
inline bool Untouched(int fd) {
    pollfd entry{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&entry, 1, 0) == 0;
}

} // namespace testsupport
