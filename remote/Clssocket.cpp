#include "remote/Clssocket.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Baseutils.h"
#include "QuilBase/Clscompresslz.h"
#include "QuilBase/Clstsafeoutput.h"
#include "QuilBase/Scopes.h"
#include "remote/Clstcppacket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace qsockets {

using quilbase::clsString;

// --- Engine and filters -------------------------------------------------------------

clsSocketEngine& clsSocketEngine::Instance() {
    static clsSocketEngine engine;
    return engine;
}

bool clsSocketEngine::Startup() {
    // POSIX sockets need no start; MSG_NOSIGNAL keeps a closed peer from
    // raising SIGPIPE.
    std::call_once(once_, [this] { started_ = true; });
    return started_;
}

void clsSocketEngine::Cleanup() {}

namespace {
// A call's answer in the filter's terms: the bytes, kWouldBlock, or -1.
int FilterAnswer(ssize_t r) {
    if (r >= 0) return static_cast<int>(r);
    return errno == EAGAIN || errno == EWOULDBLOCK ? clsSocketFilter::kWouldBlock : -1;
}
} // namespace

int clsSocketFilter::Read(void* buffer, int size, int waitMicroseconds) {
    if (!socket_) return 0;
    bool waiting = waitMicroseconds > 0;
    if (waiting && !socket_->SetReceiveWait(waitMicroseconds)) {
        if (!socket_->Wait(POLLIN, waitMicroseconds)) return kWouldBlock;
        waiting = false;
    }
    for (;;) {
        const ssize_t r = ::recv(socket_->Descriptor(), buffer, static_cast<std::size_t>(size),
                                 waiting ? 0 : MSG_DONTWAIT);
        if (r >= 0 || errno != EINTR) return FilterAnswer(r);
    }
}

int clsSocketFilter::Write(const void* data, int length) {
    if (!socket_) return 0;
    for (;;) {
        const ssize_t r = ::send(socket_->Descriptor(), data, static_cast<std::size_t>(length),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r >= 0 || errno != EINTR) return FilterAnswer(r);
    }
}

bool clsSocketFilterContext::CreateFilter(clsSocket* socket, bool /*flag*/) {
    if (!socket) return false;
    return socket->SetFilter(std::make_unique<clsSocketFilter>(socket, this));
}

clsSocketFilterContext& DefaultFilterContext() {
    static clsSocketFilterContext context;
    return context;
}

// --- Descriptor in use -----------------------------------------------------------------

int clsSocket::AcquireDescriptor() {
    std::lock_guard<std::mutex> guard(descriptorLock_);
    if (handle_ < 0) return -1;
    ++users_;
    return fd_;
}

void clsSocket::ReleaseDescriptor() {
    std::lock_guard<std::mutex> guard(descriptorLock_);
    if (--users_ == 0 && releasePending_) {
        ::close(fd_);
        fd_ = -1;
        releasePending_ = false;
    }
}

// --- Construction ------------------------------------------------------------------------

clsSocket::clsSocket(clsSocket* owner, int handle)
    : handle_(handle), fd_(handle), owner_(owner), receiveBuffer_(kReceiveBufferSize) {
    peer_.sin_family = 0;
}

clsSocket::~clsSocket() {
    Close();
    filter_.reset();
    CloseTrafficLog();
}

void clsSocket::SetCallback(void* data, tSocketCallback function) {
    callbackData_ = data;
    callback_ = function;
}

bool clsSocket::Lock() {
    return lock_.Lock();
}

bool clsSocket::Unlock() {
    return lock_.Unlock();
}

bool clsSocket::IsValid() const {
    return handle_ != -1 && (!owner_ || owner_->IsValid());
}

void clsSocket::Log(const clsString& text) const {
    // One line each, however the text (a raised reason among them) reads.
    if (logging_) quilbase::gTSafeOutput.Write(clsString(quilbase::OneLogLine(text.View())), true);
}

bool clsSocket::SetFilter(std::unique_ptr<clsSocketFilter> filter) {
    filter_ = std::move(filter);
    return true;
}

bool clsSocket::OnPacket(clsTcpPacket* /*packet*/) {
    return false;
}

// --- Address -------------------------------------------------------------------------------

bool clsSocket::SetAddress(const clsString& text, int defaultPort) {
    int pos = 0;
    clsString host = quilbase::GetToken(text, ':', pos, false, false);
    if (host.IsEmpty()) host = "127.0.0.1";
    const std::int32_t port =
        pos >= 0 && text.Find(':') >= 0 ? quilbase::Atol32(text.c_str() + pos) : defaultPort;
    ssl_ = port == 443;
    addressText_ = text;
    peer_ = sockaddr_in{};
    peer_.sin_family = AF_INET;
    const bool hostOk = ::inet_pton(AF_INET, host.c_str(), &peer_.sin_addr) == 1;
    const bool portOk = port >= 0 && port <= 65535;
    if (portOk) peer_.sin_port = htons(static_cast<std::uint16_t>(port));
    addressOk_ = hostOk && portOk;
    return addressOk_;
}

AddressProblem CheckAddress(const clsString& host, int port, int lowestPort) {
    in_addr address{};
    if (!host.IsEmpty() && ::inet_pton(AF_INET, host.c_str(), &address) != 1)
        return AddressProblem::Host;
    if (port < lowestPort || port > 65535) return AddressProblem::Port;
    return AddressProblem::None;
}

clsString AddressFault(const clsString& host, int port) {
    const AddressProblem problem = CheckAddress(host, port, 0);
    if (problem == AddressProblem::Host)
        return "the host \"" + host + "\" is no IPv4 address (as 127.0.0.1, or 0.0.0.0 for every "
               "interface)";
    if (problem == AddressProblem::Port) {
        clsString text;
        text.SetInt(port);
        return "the port " + text + " is outside 0..65535";
    }
    return clsString();
}

void SetNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

clsString AddressText(const clsSocket& socket) {
    char dotted[INET_ADDRSTRLEN] = "0.0.0.0";
    const sockaddr_in& address = socket.PeerAddress();
    ::inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    clsString port;
    port.SetInt(ntohs(address.sin_port));
    return clsString(dotted) + ":" + port;
}

clsString clsSocket::PeerText() const {
    return qsockets::AddressText(*this);
}

// --- Opening and closing ---------------------------------------------------------------------

void clsSocket::CloseTrafficLog() {
    std::lock_guard<std::mutex> guard(trafficLogLock_);
    trafficLog_.Close();
}

bool clsSocket::Create(bool blocking, const clsString& logName) {
    if (IsValid()) return true;
    if (!clsSocketEngine::Instance().Startup()) return false;
    {
        std::lock_guard<std::mutex> guard(trafficLogLock_);
        trafficLog_.Close();
        if (!logName.IsEmpty()) trafficLog_.Open(logName, "a+b");
    }
    std::lock_guard<std::mutex> guard(descriptorLock_);
    // The last descriptor is still in use by another thread.
    if (fd_ >= 0 && releasePending_) return false;
    blocking_ = blocking;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    fd_ = fd;
    handle_ = fd;
    timedOut_ = false;
    return true;
}

bool clsSocket::Open(bool blocking, const clsString& logName, clsSocketFilterContext* context) {
    state_ = kOpening;
    OnOpening();
    Log(clsString("[...] ") + " connecting to " + addressText_);
    if (IsValid()) return NoError();
    if (!Create(blocking, logName)) {
        state_ = kFailed;
        return false;
    }
    bool connected = false;
    if (addressOk_) {
        DescriptorUse use(*this);
        // Connect blocking whatever the mode; the mode applies afterwards.
        connected = use.Fd() >= 0 && ::connect(use.Fd(), reinterpret_cast<const sockaddr*>(&peer_),
                                               sizeof peer_) == 0;
        if (connected) SetNoDelay(use.Fd());
        if (connected && !blocking) {
            const int flags = ::fcntl(use.Fd(), F_GETFL);
            ::fcntl(use.Fd(), F_SETFL, flags | O_NONBLOCK);
        }
    }
    if (!connected) {
        Close();
        Log(clsString("[???] ") + " can't connect to " + addressText_);
        state_ = kFailed;
        return false;
    }
    if (context)
        context->CreateFilter(this, false);
    else if (!filter_)
        DefaultFilterContext().CreateFilter(this, false);
    Log(clsString("[<->] ") + " socket connected as " + PeerText());
    state_ = kOpen;
    OnOpened();
    return true;
}

void clsSocket::Close() {
    // Destructors close: a line that cannot be made (no memory) never stops
    // the close, and none is made without logging.
    if (logging_)
        quilbase::Quietly([&] { Log(clsString("[~/~] ") + " socket disconnected as " + PeerText()); });
    {
        std::lock_guard<std::mutex> guard(descriptorLock_);
        if (handle_ >= 0) {
            handle_ = -1;
            // Wakes a thread that waits on the connection.
            ::shutdown(fd_, SHUT_RDWR);
            if (users_ == 0) {
                ::close(fd_);
                fd_ = -1;
            } else {
                releasePending_ = true;
            }
        }
    }
    CloseTrafficLog();
    state_ = kClosed;
}

// --- Waits ---------------------------------------------------------------------------------

bool clsSocket::Wait(short events, int microseconds) {
    DescriptorUse use(*this);
    if (use.Fd() < 0) return false;
    pollfd entry{use.Fd(), events, 0};
    const timespec wait{microseconds / 1000000, static_cast<long>(microseconds % 1000000) * 1000};
    const int r = ::ppoll(&entry, 1, &wait, nullptr);
    return r > 0 && (entry.revents & (events | POLLERR | POLLHUP)) != 0;
}

bool clsSocket::SetReceiveWait(int microseconds) {
    // The system counts a receive's time-out in clock ticks (up to 10 ms).
    constexpr int kShortestReceiveWait = 20000;
    if (!blocking_ || microseconds < kShortestReceiveWait) return false;
    if (microseconds == receiveWait_) return true;
    const timeval wait{microseconds / 1000000, microseconds % 1000000};
    if (::setsockopt(Descriptor(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0) return false;
    receiveWait_ = microseconds;
    return true;
}

namespace {
// Lengths are read as ints: a cap beyond INT_MAX is cut there.
std::uint64_t FrameCap() {
    return std::min<std::uint64_t>(quilbase::GetRemoteSettings().frameCap, INT_MAX);
}

int WaitMicroseconds(bool longWait) {
    return longWait ? clsSocket::kLongWaitMilliseconds * 1000 : clsSocket::kShortWaitMicroseconds;
}

// The smaller cap; 0 stands for none.
std::uint32_t Tighter(std::uint64_t cap, std::uint32_t own) {
    return static_cast<std::uint32_t>(own > 0 && own < cap ? own : cap);
}

// Compressors keep what a frame this large needed; a larger one's buffer goes.
constexpr std::uint32_t kKeptBuffer = 4u * 1024u * 1024u;
} // namespace

bool clsSocket::WithinDeadline(int& microseconds, bool reading) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point until = Clock::time_point(Clock::duration(deadline_.load()));
    if (reading && frameDeadline_ < until) until = frameDeadline_;
    if (until == Clock::time_point::max()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
    if (left <= 0) {
        timedOut_ = true;
        Close();
        return false;
    }
    microseconds = static_cast<int>(std::min<std::int64_t>(microseconds, left + 1));
    return true;
}

bool clsSocket::WithinTimeout(int& microseconds, std::chrono::steady_clock::time_point lastByte,
                              int timeoutMs, bool reading) {
    using Clock = std::chrono::steady_clock;
    if (timeoutMs > 0) {
        const auto left = std::chrono::milliseconds(timeoutMs) - (Clock::now() - lastByte);
        if (left <= Clock::duration::zero()) {
            // Half a frame cannot be picked up later.
            timedOut_ = true;
            Close();
            return false;
        }
        microseconds = static_cast<int>(std::min<std::int64_t>(
            microseconds, std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 1));
    }
    return WithinDeadline(microseconds, reading);
}

bool clsSocket::WaitRead(bool longWait) {
    if (aheadAt_ < aheadEnd_) return IsValid();
    int wait = WaitMicroseconds(longWait);
    readable_ = IsValid() && WithinDeadline(wait, true) && Wait(POLLIN, wait);
    return readable_;
}

bool clsSocket::WaitWrite(bool longWait) {
    return IsValid() && Wait(POLLOUT, WaitMicroseconds(longWait));
}

bool clsSocket::NoError() {
    if (!IsValid()) return false;
    DescriptorUse use(*this);
    if (use.Fd() < 0) return false;
    pollfd entry{use.Fd(), 0, 0};
    const timespec wait{0, kShortWaitMicroseconds * 1000L};
    const int r = ::ppoll(&entry, 1, &wait, nullptr);
    return r == 0 || (r > 0 && (entry.revents & (POLLERR | POLLNVAL)) == 0);
}

// --- Reading -----------------------------------------------------------------------------

bool clsSocket::ReadExact(void* buffer, int n, bool longWait) {
    if (!filter_) return n == 0;
    using Clock = std::chrono::steady_clock;
    // When the last byte came, read off the clock only once a wait needs it:
    // until then bytes came without waiting, so the wait for the next one
    // starts with the wait itself.
    std::optional<Clock::time_point> lastByte;
    char* at = static_cast<char*>(buffer);
    int got = std::min(n, aheadEnd_ - aheadAt_);
    if (got > 0) {
        std::memcpy(at, ahead_.data() + aheadAt_, static_cast<std::size_t>(got));
        aheadAt_ += got;
    }
    // Bytes are known to be there when WaitRead has just said so, or when
    // the last read filled all it asked for: then the read does not wait,
    // and waits (within the time-outs) only once it found nothing.
    bool ready = std::exchange(readable_, false);
    while (got < n) {
        if (!IsValid()) return false;
        int wait = 0;
        if (!ready) {
            wait = WaitMicroseconds(longWait);
            if (!lastByte) lastByte = Clock::now();
            if (!WithinTimeout(wait, *lastByte, receiveTimeoutMs_, true)) return false;
        }
        // A short rest is read with what follows it, in one call.
        const bool readAhead = n - got < kReceiveBufferSize;
        if (readAhead && ahead_.empty()) ahead_.resize(kReceiveBufferSize);
        const int asked = readAhead ? kReceiveBufferSize : n - got;
        int r = -1;
        {
            DescriptorUse use(*this);
            if (use.Fd() < 0) return false;
            r = filter_->Read(readAhead ? ahead_.data() : at + got, asked, wait);
        }
        ready = r == asked;
        if (r == clsSocketFilter::kWouldBlock) continue;
        if (r <= 0) {
            // An error, or the end of the stream: either ends the connection.
            Close();
            return false;
        }
        if (readAhead) {
            const int used = std::min(r, n - got);
            std::memcpy(at + got, ahead_.data(), static_cast<std::size_t>(used));
            aheadAt_ = used;
            aheadEnd_ = r;
            r = used;
        }
        got += r;
        lastByte.reset();
    }
    return true;
}

bool clsSocket::ReadAheadWithin(bool longWait) {
    if (aheadAt_ < aheadEnd_) return IsValid();
    int wait = WaitMicroseconds(longWait);
    if (!filter_ || !IsValid() || !WithinDeadline(wait, true)) return false;
    if (ahead_.empty()) ahead_.resize(kReceiveBufferSize);
    int r = -1;
    {
        DescriptorUse use(*this);
        if (use.Fd() < 0) return false;
        r = filter_->Read(ahead_.data(), kReceiveBufferSize, wait);
    }
    if (r == clsSocketFilter::kWouldBlock) return false;
    if (r <= 0) {
        // An error, or the end of the stream: either ends the connection.
        Close();
        return false;
    }
    aheadAt_ = 0;
    aheadEnd_ = r;
    return true;
}

bool clsSocket::ReadBlock(int n) {
    // Grows as the bytes arrive, never ahead of them by more than a piece.
    constexpr int kPiece = 64 * 1024;
    for (int got = 0; got < n;) {
        const int piece = std::min(kPiece, n - got);
        if (blockIn_.size() < static_cast<std::size_t>(got + piece))
            blockIn_.resize(static_cast<std::size_t>(got + piece));
        if (!ReadExact(blockIn_.data() + got, piece, true)) return false;
        got += piece;
    }
    return true;
}

clsString clsSocket::ReadText(int n, bool longWait) {
    // Grows as the bytes arrive, never ahead of them by more than a piece.
    constexpr int kPiece = 64 * 1024;
    std::string bytes;
    while (static_cast<int>(bytes.size()) < n) {
        const int got = static_cast<int>(bytes.size());
        const int piece = std::min(kPiece, n - got);
        bytes.resize(static_cast<std::size_t>(got + piece));
        if (!ReadExact(bytes.data() + got, piece, longWait)) return clsString();
    }
    return clsString(std::string_view(bytes));
}

int clsSocket::ReadAvailable(bool longWait) {
    if (aheadAt_ < aheadEnd_) {
        const int n = aheadEnd_ - aheadAt_;
        std::memcpy(receiveBuffer_.data(), ahead_.data() + aheadAt_, static_cast<std::size_t>(n));
        aheadAt_ = aheadEnd_ = 0;
        return n;
    }
    if (!filter_ || !WaitRead(longWait)) return 0;
    readable_ = false;
    int r = -1;
    {
        DescriptorUse use(*this);
        if (use.Fd() < 0) return 0;
        r = filter_->Read(receiveBuffer_.data(), kReceiveBufferSize, 0);
    }
    if (r == clsSocketFilter::kWouldBlock) return 0;
    if (r <= 0) {
        Close();
        return 0;
    }
    return r;
}

clsString clsSocket::ReadAvailableText(bool longWait) {
    const int n = ReadAvailable(longWait);
    clsString text;
    if (n > 0) text.Assign(ReceiveBuffer(), n);
    return text;
}

// --- Writing -----------------------------------------------------------------------------

bool clsSocket::WriteAll(const void* data, int n, bool longWait) {
    if (n <= 0) return true;
    if (!filter_) return false;
    std::lock_guard<std::recursive_mutex> guard(writeLock_);
    using Clock = std::chrono::steady_clock;
    // As in ReadExact: read off the clock once a wait needs it.
    std::optional<Clock::time_point> lastByte;
    const char* at = static_cast<const char*>(data);
    int sent = 0;
    // The write goes first; the wait for room only when there was none.
    bool ready = true;
    while (sent < n) {
        if (!IsValid()) return false;
        if (!ready) {
            int wait = WaitMicroseconds(longWait);
            if (!lastByte) lastByte = Clock::now();
            if (!WithinTimeout(wait, *lastByte, sendTimeoutMs_, false)) return false;
            if (!Wait(POLLOUT, wait)) continue;
        }
        const int asked = std::min(kWriteChunk, n - sent);
        int r = -1;
        {
            DescriptorUse use(*this);
            if (use.Fd() < 0) return false;
            r = filter_->Write(at + sent, asked);
        }
        ready = r == asked;
        if (r == clsSocketFilter::kWouldBlock) continue;
        if (r < 0) return false;
        if (r > 0) lastByte.reset();
        sent += r;
    }
    return true;
}

bool clsSocket::WriteText(const clsString& text, bool longWait) {
    return WriteAll(text.c_str(), text.Length(), longWait);
}

// --- Frames --------------------------------------------------------------------------------

bool PackFrameBlock(quilbase::clsCompressLZ& packer, const void* data, std::int32_t length) {
    return length <= kStoredPacket ? packer.PackStored(data, length) : packer.Pack(data, length);
}

bool clsSocket::SendFrame(clsTcpPacket* packet) {
    if (!packet) return IsValid();
    bool sent = false;
    {
        // The packer is the socket's: frames of several threads take turns.
        std::lock_guard<std::recursive_mutex> guard(writeLock_);
        if (!PackFrameBlock(packer_, packet->c_str(), packet->Length())) return false;
        const std::uint32_t blockLength = static_cast<std::uint32_t>(packer_.ResultLength());
        if (blockLength > FrameCap()) return false;
        // One write for length and block: two small writes would wait for
        // the peer's delayed acknowledgement before the second goes out.
        // The frame's buffer is kept for the next, as the packer's is.
        clsString& frame = frameOut_;
        frame.Clear();
        frame.Reserve(kMaxLengthBytes + packer_.ResultLength());
        frame.AppendVarUInt32(blockLength);
        frame.Append(reinterpret_cast<const char*>(packer_.Result()), packer_.ResultLength());
        packer_.Shrink(kKeptBuffer);
        sent = WriteAll(frame.c_str(), frame.Length(), true);
        if (frame.Capacity() > static_cast<int>(kKeptBuffer)) frame.Clear(true);
    }
    if (!sent) {
        // The peer cannot find the next frame after a cut one.
        Close();
        return false;
    }
    return IsValid();
}

bool clsSocket::ReceiveFrame(clsTcpPacket* packet) {
    if (!packet || !IsValid()) return false;
    // Memory ran out (or the like) half-way through a frame: the peer cannot
    // tell what was read, so the connection ends; why is kept for the
    // reader and logged.
    clsString reason;
    const bool received =
        quilbase::KeepingReason(false, reason, [&] { return ReceiveFrameBytes(*packet); });
    receiveFault_ = reason;
    if (!reason.IsEmpty()) {
        Log("frame not received: " + reason);
        Close();
    }
    // The next frame's time starts with its own first byte.
    frameDeadline_ = std::chrono::steady_clock::time_point::max();
    return received;
}

void clsSocket::StartFrameClock() {
    const int timeoutMs = frameTimeoutMs_;
    if (timeoutMs > 0)
        frameDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

bool clsSocket::ReceiveFrameBytes(clsTcpPacket& packet) {
    std::uint64_t length = 0;
    int count = 0;
    for (;;) {
        unsigned char byte = 0;
        if (!ReadExact(&byte, 1, true)) byte = 0;
        if (!IsValid()) return false;
        if (count == 0) StartFrameClock();
        length |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * count);
        ++count;
        if ((byte & 0x80) == 0) break;
        if (count == kMaxLengthBytes) {
            Close();
            return false;
        }
    }
    if (length > Tighter(FrameCap(), frameLimit_)) {
        Close();
        return false;
    }
    packet.Rewind();
    if (length == 0) {
        packet.SetData(clsString());
        return IsValid();
    }
    if (!ReadBlock(static_cast<int>(length)) || !IsValid()) return false;
    const std::uint32_t unpacked =
        Tighter(quilbase::GetRemoteSettings().unpackedCap, unpackedLimit_);
    // Into the packet at once: the unpacked bytes are written once.
    const bool whole =
        packet.Decompress(unpacker_, blockIn_.data(), static_cast<int>(length), unpacked);
    if (blockIn_.capacity() > kKeptBuffer) blockIn_ = std::vector<char>();
    if (!whole) {
        Close();
        return false;
    }
    return IsValid();
}

bool clsSocket::AppendToTrafficLog(clsTcpPacket& packet) {
    std::lock_guard<std::mutex> guard(trafficLogLock_);
    if (!trafficLog_.IsOk()) return false;
    return packet.WriteToLog(trafficLog_);
}

bool clsSocket::SendReply(clsTcpPacket* packet, std::int32_t failed) {
    if (!packet) return false;
    if (SendFrame(packet)) return true;
    if (!IsValid()) return false;
    packet->Reset();
    packet->Pack_int(failed);
    return SendFrame(packet);
}

bool clsSocket::ReceiveAndDispatch(clsTcpPacket* packet) {
    if (!packet || !owner_) return false;
    // A packet whose handling raised has no answer the peer could wait for:
    // the connection ends, as when a frame cannot be read, and why is logged.
    quilbase::clsString reason;
    const bool handled = quilbase::KeepingReason(false, reason, [&] {
        if (!IsValid() || !ReadAheadWithin(true) || !ReceiveFrame(packet)) return false;
        owner_->AppendToTrafficLog(*packet);
        return owner_->OnPacket(packet);
    });
    if (!reason.IsEmpty()) {
        Log("clsSocket::ReceiveAndDispatch: " + PeerText() + ": " + reason);
        Close();
    }
    return handled;
}

} // namespace qsockets
