/*
 * Checks how sockets send and receive framed packets, parse addresses, fail and close. Where the
 * exact bytes matter, the test drives one end of a socket pair by hand; elsewhere two sockets talk
 * over a loopback connection. A frame is a varint length followed by a block that holds the packed
 * packet. ReceiveFrame only unpacks it, while ReceiveAndDispatch also logs it and hands it to the
 * owning server socket. A socket made over an existing descriptor needs a filter before it can
 * carry frames.
 */
#include "remote/Clssocket.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscompresslz.h"
#include "remote/Clstcppacket.h"
#include "tests/support/Frames.h"
#include "tests/support/Hex.h"
#include "tests/support/Loopbackserver.h"
#include "tests/support/Tcplistener.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <cstddef>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The sanitizers' allocation hooks, when the test runs under them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void*))
    __attribute__((weak));

namespace {

using qsockets::clsSocket;
using qsockets::clsTcpPacket;
using quilbase::clsString;
using testsupport::Block;
using testsupport::BlockHeader;
using testsupport::BytesOfHex;
using testsupport::Frame;
using testsupport::HexOf;
using testsupport::Varint;

// The largest single allocation made while one is recording.
std::atomic<bool> gRecording{false};
// Atomic because the hook runs in whichever thread allocates.
std::atomic<std::size_t> gLargest{0};

// Raises the maximum without a lock: a failed exchange reloads the value seen, and the loop ends
// once the size is stored or a larger one is there. It runs inside the allocation, so it must not
// allocate itself.
void OnMalloc(const volatile void*, std::size_t size) {
    if (!gRecording) return;
    std::size_t seen = gLargest;
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
}
void OnFree(const volatile void*) {}

// The hook function is a weak symbol, null without a sanitizer, so its address is tested before
// the call. The static installs the hooks once, however often this is asked.
bool AllocationsVisible() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return installed;
}

// A socket over one end of a socket pair; the test drives the other end.
struct PairedSocket {
    // Declared before the socket, which is built from pair.a. That end then belongs to the socket,
    // and the destructor closes only the test's own end.
    testsupport::SocketPair pair;
    std::unique_ptr<clsSocket> socket;
    PairedSocket() : socket(new clsSocket(nullptr, pair.a)) {
        qsockets::DefaultFilterContext().CreateFilter(socket.get(), false);
    }
    ~PairedSocket() {
        socket.reset();
        if (pair.b >= 0) ::close(pair.b);
    }
    void PeerCloses() {
        ::close(pair.b);
        // Keeps the destructor from closing the descriptor a second time, when its number may
        // already belong to something else.
        pair.b = -1;
    }
};

TEST(ClssocketTest, BadFramesAreAnsweredAndCloseTheConnection) {
    const std::string good = "\x02\x05 a packet";
    // A real block whose 16-byte header is exchanged for one that claims 2^31 unpacked bytes.
    const std::string bigClaim = BlockHeader(0x80000000u) + Block("x").substr(16);
    // The header claims 10 bytes and the data starts like a zlib stream, so the error only shows
    // when it is unpacked.
    const std::string garbage = BlockHeader(10) + "\x78\xDA garbage!";
    struct Case {
        const char* what;
        std::string bytes;
        bool closeAfter; // the test's end closes after sending
        // What ReceiveFrame should return.
        bool answer;
        // Whether the socket should still be valid afterwards.
        bool open;
        // The expected content, looked at only when a frame is accepted.
        const char* packet;
    };
    // Where the test's end stays open, a refusal has to come from the bytes already sent, as
    // waiting for more would hang. So 64 MiB + 1 is refused on its length alone, with 3 bytes
    // behind it. The cut block announces 100 bytes and brings 50, and the read ends only because
    // the peer closes.
    const Case cases[] = {
        {"a good frame", Frame(good), false, true, true, "\x02\x05 a packet"},
        {"six continuation bytes", BytesOfHex("80 80 80 80 80 80 01"), false, false, false, ""},
        {"over the frame cap", Varint(64u * 1024 * 1024 + 1) + "abc", false, false, false, ""},
        {"length 0 carries an empty packet", BytesOfHex("00"), false, true, true, ""},
        {"a cut block", Varint(100) + std::string(50, 'x'), true, false, false, ""},
        {"a ZIP block", Varint(20) + "PK" + std::string(18, '\x03'), false, false, false, ""},
        {"a block claiming 2^31 bytes", Varint(bigClaim.size()) + bigClaim, false, false, false,
         ""},
        {"zlib garbage", Varint(garbage.size()) + garbage, false, false, false, ""},
        {"the peer closes before a byte", "", true, false, false, ""},
    };
    const bool measure = AllocationsVisible();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PairedSocket paired;
        ASSERT_TRUE(testsupport::SendAll(paired.pair.b, c.bytes));
        if (c.closeAfter) paired.PeerCloses();
        clsTcpPacket packet;
        // Gives the packet old content, so the empty frame shows that receiving replaces it and
        // does not add to it.
        packet.Pack_int(1);
        gLargest = 0;
        // Recording covers this one call, so allocations of the test itself are not counted.
        gRecording = true;
        const bool answer = paired.socket->ReceiveFrame(&packet);
        gRecording = false;
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(paired.socket->IsValid(), c.open);
        if (c.answer) {
            EXPECT_EQ(packet.ToStd(), c.packet);
            EXPECT_EQ(packet.Position(), 0);
        }
        // Beyond the input only the unpacked packet and a read piece.
        if (measure) {
            // The limit is 71680 bytes, far below the 2^31 that one case claims: memory must not
            // be reserved on the word of a header.
            EXPECT_LT(gLargest.load(), 70u * 1024);
        }
    }
}

TEST(ClssocketTest, SetAddressTexts) {
    struct Case {
        const char* text;
        int defaultPort;
        bool ok;
        const char* peer;
        bool ssl;
    };
    const Case cases[] = {
        {":9000", 8000, true, "127.0.0.1:9000", false},
        {"10.0.0.5", 8000, true, "10.0.0.5:8000", false},
        {"", 8000, true, "127.0.0.1:8000", false},
        {"192.168.1.2:443", 8000, true, "192.168.1.2:443", true},
        // No name resolution: only dotted addresses connect.
        {"localhost:8000", 0, false, "0.0.0.0:8000", false},
        {"10.0.0.5:70000", 0, false, "10.0.0.5:0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without a descriptor the test only parses and touches no network.
        clsSocket socket(nullptr, -1);
        EXPECT_EQ(socket.SetAddress(c.text, c.defaultPort), c.ok);
        EXPECT_EQ(socket.PeerText().ToStd(), c.peer);
        EXPECT_EQ(socket.IsSsl(), c.ssl);
        // The text is kept as it was given, even when it was refused.
        EXPECT_EQ(socket.GetAddressText().ToStd(), c.text);
    }
}

TEST(ClssocketTest, AnAddressThatDoesNotParseNeverConnects) {
    clsSocket socket(nullptr, -1);
    // The answer is ignored on purpose: Open has to refuse by itself when the address before it
    // did not parse.
    socket.SetAddress("localhost:1", 0);
    EXPECT_FALSE(socket.Open(true, "", nullptr));
    EXPECT_EQ(socket.GetState(), clsSocket::kFailed);
    EXPECT_FALSE(socket.IsValid());
}

// A connected pair on 127.0.0.1: a client socket and the accepted end.
class LoopbackTest : public ::testing::Test {
protected:
    testsupport::TcpListener listener;
    clsSocket client{nullptr, -1};
    std::unique_ptr<clsSocket> server;

    // One thread can do both ends in this order because the system completes the connection in the
    // listener's queue, before Accept is called.
    void SetUp() override {
        ASSERT_GT(listener.Port(), 0);
        client.SetAddress(clsString(listener.Address().c_str()), 0);
        ASSERT_TRUE(client.Open(true, "", nullptr));
        EXPECT_EQ(client.GetState(), clsSocket::kOpen);
        server.reset(new clsSocket(nullptr, listener.Accept()));
        // The accepted end is built over a ready descriptor and never goes through Open, so it
        // gets its filter here.
        qsockets::DefaultFilterContext().CreateFilter(server.get(), false);
    }
};

// A packet of random bytes whose block is exactly `blockLength` long.
std::unique_ptr<clsTcpPacket> PacketWithBlockOf(std::size_t blockLength) {
    // The fixed seed gives the same packets on every run.
    std::mt19937 random(7);
    // Random bytes hardly compress, so the block grows about as fast as the packet and some length
    // should hit the wanted size. If none below 1000 does, the caller gets null and its assertion
    // stops the test.
    for (int n = 0; n < 1000; ++n) {
        auto packet = std::make_unique<clsTcpPacket>();
        for (int i = 0; i < n; ++i)
            *packet += static_cast<char>(random());
        if (Block(packet->ToStd()).size() == blockLength) return packet;
    }
    return nullptr;
}

TEST_F(LoopbackTest, BlocksOf100And300BytesStartWithTheirLengths) {
    struct Case {
        std::size_t block;
        const char* length;
    };
    // A varint carries seven bits to a byte, lowest first. 100 fits in one byte, 64. 300 is 2 *
    // 128 + 44: 44 is 2C, which becomes AC with the continuation bit, and 02 follows.
    for (const Case& c : {Case{100, "64"}, Case{300, "AC 02"}}) {
        SCOPED_TRACE(c.length);
        std::unique_ptr<clsTcpPacket> packet = PacketWithBlockOf(c.block);
        ASSERT_TRUE(packet);
        // Sent twice: the first copy is read as raw bytes, the second through ReceiveFrame.
        ASSERT_TRUE(client.SendFrame(packet.get()));
        ASSERT_TRUE(client.SendFrame(packet.get()));
        const std::string prefix = BytesOfHex(c.length);
        std::string raw(prefix.size() + c.block, '\0');
        ASSERT_TRUE(server->ReadExact(raw.data(), static_cast<int>(raw.size()), true));
        EXPECT_EQ(HexOf(raw.substr(0, prefix.size())), c.length);
        // The short packet's block is stored, the long one's packed.
        EXPECT_EQ(raw.substr(prefix.size()), Block(packet->ToStd()));
        // Index 17 is the second byte behind the block's 16-byte header. It is 01 exactly when the
        // packet is short enough to be stored.
        EXPECT_EQ(raw[prefix.size() + 17] == '\x01', packet->Length() <= qsockets::kStoredPacket);
        clsTcpPacket received;
        ASSERT_TRUE(server->ReceiveFrame(&received));
        EXPECT_EQ(received.ToStd(), packet->ToStd());
    }
}

TEST_F(LoopbackTest, HeaderOnlyPacketRoundTripsAtPositionZero) {
    clsTcpPacket packet;
    ASSERT_TRUE(client.SendFrame(&packet));
    clsTcpPacket received;
    // Leaves old content and a moved read position in the packet; both have to be gone after the
    // frame is received.
    received.Pack_string("old");
    received.UnPack_int();
    ASSERT_TRUE(server->ReceiveFrame(&received));
    EXPECT_EQ(received.ToStd(), packet.ToStd());
    EXPECT_EQ(received.Position(), 0);
    // Passes if it does not throw: the header can be read even when no value follows it.
    received.ReadHeader();
}

TEST_F(LoopbackTest, PeerClosingMidFrameEndsTheRead) {
    const std::string frame = Frame(std::string(5000, 'a') + "tail");
    // Half the frame brings the length but not the whole block, so the reader is waiting for the
    // rest when the stream ends.
    ASSERT_TRUE(client.WriteAll(frame.data(), static_cast<int>(frame.size()) / 2, true));
    client.Close();
    clsTcpPacket received;
    EXPECT_FALSE(server->ReceiveFrame(&received));
    EXPECT_FALSE(server->IsValid());
    // Closed, the socket answers at once from now on.
    EXPECT_FALSE(server->ReceiveFrame(&received));
    EXPECT_EQ(server->ReadAvailable(true), 0);
}

TEST_F(LoopbackTest, EndOfStreamClosesTheSocketForRawReads) {
    client.Close();
    // The end of the stream reads as 0 bytes, and the same call also closes the socket.
    EXPECT_EQ(server->ReadAvailable(true), 0);
    EXPECT_FALSE(server->IsValid());
}

TEST_F(LoopbackTest, WriteAllOnASocketClosedByAnotherThreadAnswersFalse) {
    // More than the connection buffers hold, so the writer waits for room.
    const std::string big(32 * 1024 * 1024, 'z');
    // Starts at -1 so that the 0 checked below can only come from WriteAll answering false.
    std::atomic<int> result{-1};
    std::thread writer(
        [&] { result = client.WriteAll(big.data(), static_cast<int>(big.size()), true); });
    // The writer has begun once its first bytes arrive.
    char first = 0;
    ASSERT_TRUE(server->ReadExact(&first, 1, true));
    // The server reads a single byte, so the writer stays blocked until this Close wakes it. If it
    // did not, the join below would never return.
    client.Close();
    writer.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(client.IsValid());
}

// Frames longer than one write chunk, sent by several threads at once on one
// socket, arrive whole and one after another.
TEST_F(LoopbackTest, FramesOfSeveralThreadsNeverInterleave) {
    constexpr int kThreads = 3;
    constexpr int kFrames = 4;
    std::vector<std::string> contents;
    std::mt19937 random(3);
    for (int t = 0; t < kThreads; ++t) {
        // Longer than one chunk, so each frame takes several writes and another thread's bytes
        // could fall between them. Random bytes keep packing from shrinking it below a chunk.
        std::string bytes(clsSocket::kWriteChunk + 4096, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        contents.push_back(bytes);
    }
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([this, &contents, t] {
            // Each thread has its own packet, so the socket is all they share. The contents are
            // complete before the first thread starts, and the reference stays good.
            clsTcpPacket packet;
            packet.SetData(clsString(contents[t]));
            for (int i = 0; i < kFrames; ++i)
                client.SendFrame(&packet);
        });
    int counts[kThreads] = {};
    for (int i = 0; i < kThreads * kFrames; ++i) {
        clsTcpPacket received;
        // Stays -1 when the receive fails or the packet matches none of the contents byte for
        // byte.
        int which = -1;
        if (server->ReceiveFrame(&received))
            for (int t = 0; t < kThreads; ++t)
                if (received.View() == contents[t]) which = t;
        if (which < 0) {
            ADD_FAILURE() << "frame " << i << " is no packet that was sent";
            // Lets the writers end.
            client.Close();
            break;
        }
        ++counts[which];
    }
    for (std::thread& writer : writers)
        writer.join();
    // The order between threads is free, but each thread's four frames must all arrive.
    for (int count : counts)
        EXPECT_EQ(count, kFrames);
}

TEST_F(LoopbackTest, OpenOnAnOpenSocketDoesNotConnectAgain) {
    EXPECT_TRUE(client.Open(true, "", nullptr));
    // A second connect would be waiting in the listener's queue.
    EXPECT_FALSE(listener.HasPending());
    EXPECT_EQ(client.PeerText().ToStd(), listener.Address());
}

TEST(ClssocketTest, RefusedConnectionLeavesTheSocketFailed) {
    clsSocket socket(nullptr, -1);
    socket.SetAddress(
        clsString(("127.0.0.1:" + std::to_string(testsupport::ClosedLoopbackPort())).c_str()), 0);
    EXPECT_FALSE(socket.Open(true, "", nullptr));
    EXPECT_EQ(socket.GetState(), clsSocket::kFailed);
    EXPECT_FALSE(socket.IsValid());
    // Closing also works on a socket that never opened, and turns the failed state into the closed
    // one.
    socket.Close();
    EXPECT_EQ(socket.GetState(), clsSocket::kClosed);
}

TEST(ClssocketTest, WithoutAFilterNothingIsWritten) {
    testsupport::SocketPair pair;
    clsSocket socket(nullptr, pair.a);
    EXPECT_FALSE(socket.WriteText("abc", true));
    // Empty text needs no write, so it succeeds even without a filter.
    EXPECT_TRUE(socket.WriteText("", true));
    ::close(pair.b);
}

// A server socket of a test: it keeps a traffic log and answers every packet.
class TestServer : public clsSocket {
public:
    TestServer() : clsSocket(nullptr, -1) {}
    bool OnPacket(clsTcpPacket* packet) override {
        ++packets;
        last = packet->ToStd();
        return true;
    }
    // Counts the packets handed over and keeps the latest one's bytes, which is how the tests see
    // whether a dispatch took place.
    int packets = 0;
    std::string last;
};

TEST(ClssocketTest, ReceiveAndDispatchLogsAndHandsThePacketToItsServer) {
    testsupport::TempDir dir;
    TestServer owner;
    ASSERT_TRUE(owner.Create(true, clsString(dir.File("traffic.bin").c_str())));
    PairedSocket paired;
    // The descriptor is duplicated because the paired socket already owns pair.a; sharing the
    // number would close it twice.
    clsSocket accepted(&owner, ::dup(paired.pair.a));
    qsockets::DefaultFilterContext().CreateFilter(&accepted, false);

    clsTcpPacket request;
    request.Pack_int(3);
    ASSERT_TRUE(testsupport::SendAll(paired.pair.b, Frame(request.ToStd())));
    clsTcpPacket packet;
    EXPECT_TRUE(accepted.ReceiveAndDispatch(&packet));
    EXPECT_EQ(owner.packets, 1);
    EXPECT_EQ(owner.last, request.ToStd());

    // Without a live server the accepted socket is not valid either; closing
    // the server closes its traffic log.
    owner.Close();
    // Read after the server has closed, when the log is written out.
    const std::string log = testsupport::ReadWholeFile(dir.File("traffic.bin"));
    EXPECT_NE(log.find(request.ToStd()), std::string::npos);
    EXPECT_FALSE(accepted.IsValid());
    EXPECT_FALSE(accepted.ReceiveAndDispatch(&packet));
    // With no server there is nobody to hand a packet to, so the call fails although the
    // descriptor is open.
    clsSocket orphan(nullptr, ::dup(paired.pair.a));
    EXPECT_FALSE(orphan.ReceiveAndDispatch(&packet));
}

// A pipe whose reads find no memory left.
class StarvedFilter : public qsockets::clsSocketFilter {
public:
    using clsSocketFilter::clsSocketFilter;
    int Read(void*, int, int) override { throw std::bad_alloc(); }
};

// The peer would wait for ever for a reply that never comes: the connection
// closes, and the peer reads the end of the stream.
TEST(ClssocketTest, MemoryRunningOutWhileAFrameIsReadClosesTheConnection) {
    TestServer owner;
    ASSERT_TRUE(owner.Create(true, clsString()));
    PairedSocket paired;
    clsSocket accepted(&owner, ::dup(paired.pair.a));
    // Replaces the pipe by one that throws at the first read, before any byte of the waiting frame
    // is taken.
    accepted.SetFilter(std::make_unique<StarvedFilter>(&accepted, nullptr));
    clsTcpPacket request;
    request.Pack_int(3);
    ASSERT_TRUE(testsupport::SendAll(paired.pair.b, Frame(request.ToStd())));
    clsTcpPacket packet;
    // The exception must not leave this call: it ends as a plain false.
    EXPECT_FALSE(accepted.ReceiveAndDispatch(&packet));
    EXPECT_EQ(owner.packets, 0);
    EXPECT_FALSE(accepted.IsValid());
    char byte = 0;
    // The paired socket still holds another descriptor of this end, so closing the copy alone
    // would not end the stream. The 0 read here shows that the connection itself was shut down.
    EXPECT_EQ(::recv(paired.pair.b, &byte, 1, 0), 0);
}

} // namespace

namespace {

// Several connection threads record into one server's traffic log: every
// record reaches the file whole.
TEST(ClssocketTest, TrafficLogRecordsOfSeveralThreadsStayWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.File("traffic.bin");
    TestServer owner;
    ASSERT_TRUE(owner.Create(true, clsString(path.c_str())));
    constexpr int kThreads = 4;
    constexpr int kRecords = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&owner, t] {
            clsTcpPacket packet;
            packet.Pack_int(3);
            // Each thread writes its own letter at its own length, 300 to 303, so bytes from two
            // records in one place would show.
            packet.Pack_string(clsString(std::string(300 + t, static_cast<char>('a' + t))));
            for (int i = 0; i < kRecords; ++i)
                owner.AppendToTrafficLog(packet);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Closing the server finishes the log, so it has to come before the file is read.
    owner.Close();

    // Each record: number 1, the record number, the counted bytes, number 2.
    const clsString log(testsupport::ReadWholeFile(path));
    int pos = 0;
    int records = 0;
    while (pos < log.Length()) {
        ASSERT_EQ(HexOf(log.View().substr(pos, 3)), "01 01 01");
        pos += 3;
        // Reading a number also moves pos past it. Record numbers rise by one in file order,
        // whichever thread wrote the record, so a gap, a repeat or a swap fails here.
        EXPECT_EQ(static_cast<int>(log.ReadVarUInt64(pos)), records + 1);
        const int length = static_cast<int>(log.ReadVarUInt64(pos));
        clsTcpPacket packet;
        packet.SetData(clsString(log.View().substr(pos, length)));
        pos += length;
        packet.ReadHeader();
        EXPECT_EQ(packet.UnPack_int(), 3);
        clsString text;
        packet.UnPack_string(text);
        // No character differs from the first one, so the text came from a single thread.
        EXPECT_EQ(text.View().find_first_not_of(text[0]), std::string_view::npos);
        // The end mark stands exactly where the length led. If it did not, the rest could not be
        // split into records, so the test stops.
        ASSERT_EQ(HexOf(log.View().substr(pos, 2)), "01 02");
        pos += 2;
        ++records;
    }
    // 4 threads with 50 records each make 200; fewer would mean that some were lost.
    EXPECT_EQ(records, kThreads * kRecords);
}

} // namespace
