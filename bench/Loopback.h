// Loopback: echo threads over 127.0.0.1 for the remote archive's
// benchmarks: one that sends frames back through the socket layer, and the
// yardstick a round trip is read against, a plain socket echo; and the
// placement of a case's serving threads and its calling thread on the
// processors the process may use.
#pragma once

#include "bench/Timing.h"
#include "remote/Clssocket.h"
#include "remote/Clstcppacket.h"
#include "tests/support/Tcplistener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace benchsupport {

// A client socket connected to an accepted end on 127.0.0.1 whose thread
// sends every frame back; the thread ends when the client closes.
class Loopback {
public:
    Loopback() {
        client_.SetAddress(quilbase::clsString(listener_.Address().c_str()), 0);
        client_.Open(true, "", nullptr);
        const int accepted = listener_.Accept();
        echo_ = std::thread([accepted] {
            qsockets::clsSocket server(nullptr, accepted);
            qsockets::DefaultFilterContext().CreateFilter(&server, false);
            qsockets::clsTcpPacket packet;
            while (server.ReceiveFrame(&packet) && server.SendFrame(&packet)) {
            }
        });
    }
    ~Loopback() {
        client_.Close();
        echo_.join();
    }
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;
    qsockets::clsSocket& Client() { return client_; }

private:
    testsupport::TcpListener listener_;
    qsockets::clsSocket client_{nullptr, -1};
    std::thread echo_;
};

// A plain connection to an echo thread of plain recv and send: the floor of
// a round trip, with no option of the socket layer's.
class RawEcho {
public:
    RawEcho() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(listener_.Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        const int accepted = listener_.Accept();
        echo_ = std::thread([accepted] {
            std::vector<char> buffer(1 << 20);
            for (;;) {
                const ssize_t n = ::recv(accepted, buffer.data(), buffer.size(), 0);
                if (n <= 0 || !testsupport::SendAll(accepted, std::string(buffer.data(), n)))
                    break;
            }
            ::close(accepted);
        });
    }
    ~RawEcho() {
        ::shutdown(fd_, SHUT_RDWR);
        echo_.join();
        ::close(fd_);
    }
    RawEcho(const RawEcho&) = delete;
    RawEcho& operator=(const RawEcho&) = delete;
    // One round trip of the bytes; the bytes that came back.
    std::size_t RoundTrip(const std::string& bytes) {
        testsupport::SendAll(fd_, bytes);
        return testsupport::ReceiveExactly(fd_, bytes.size()).size();
    }

private:
    testsupport::TcpListener listener_;
    int fd_;
    std::thread echo_;
};

// Where a case runs its two ends: the serving threads (a server's, an echo's)
// and the calling thread, on the processors the process may use (those
// taskset gave it). A thread starts on its maker's processors, so threads
// made between Serving() and Calling() serve on the serving processor. One
// core: both ends on the first processor, so a round trip is the two ends'
// work and their switches, never a wake-up across processors; two cores:
// the calling thread on the first, the serving threads on the second. The
// calling thread gets its processors back when the placement goes.
class Placement {
public:
    explicit Placement(int cores) : cores_(cores) {
        sched_getaffinity(0, sizeof allowed_, &allowed_);
        for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus_.size()) < cores; ++cpu)
            if (CPU_ISSET(cpu, &allowed_)) cpus_.push_back(cpu);
    }
    ~Placement() { sched_setaffinity(0, sizeof allowed_, &allowed_); }
    Placement(const Placement&) = delete;
    Placement& operator=(const Placement&) = delete;

    // Whether the process may use as many processors as the placement asks.
    bool Possible() const { return static_cast<int>(cpus_.size()) == cores_; }
    // The calling thread, and the threads it makes from now on, on the
    // serving processor; false when the system refused.
    bool Serving() const { return Pin(cpus_.back()); }
    // The calling thread on the calling processor.
    bool Calling() const { return Pin(cpus_.front()); }
    // How the ends are placed, for the case's label.
    std::string Text() const {
        if (cores_ == 1)
            return "one core: client, server and echo on CPU " + std::to_string(cpus_.front());
        return "two cores: client on CPU " + std::to_string(cpus_.front()) +
               ", server and echo on CPU " + std::to_string(cpus_.back());
    }

private:
    static bool Pin(int cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof one, &one) == 0;
    }

    int cores_;
    cpu_set_t allowed_{};
    std::vector<int> cpus_;
};

inline double RawEchoSeconds(const std::string& bytes) {
    RawEcho echo;
    return benchsupport::SecondsPerCall([&] { return echo.RoundTrip(bytes); });
}

} // namespace benchsupport
