// The server's cell heap over many connections: the server starts a thread
// for each connection, and the slabs of the cells a connection's thread made
// must go back when it ends (table/Cellheap.h, invariant 6), so that the
// slabs mapped after 500 connections stay near their count after the first
// hundred. A heap that never gave slabs back grew by about one for every two
// connections: some 200 above the first count by the end, far past the few
// the shared pool keeps; more connections would cost seconds and show no
// more.
//
// Under AddressSanitizer the cells live on the general heap (Cellheap.h,
// invariant 7), so the test runs in a process of its own started with the
// cell heap on its slabs: ZorvanServerSlabsChild, which the ctest batches
// leave out, is that process's half.
#include "remote/Serverthread.h"
#include "table/Cellheap.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Remoteserver.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using testsupport::BeginRequest;
using testsupport::RawClient;
using zorvan::cellheap::slabs::MappedSlabs;

namespace {

constexpr const char* kChild =
    "ZorvanServerSlabsChild.ConnectionsLeaveTheSlabsNearTheFirstHundreds";
constexpr int kWorkers = 8;
constexpr int kStep = 100;
constexpr int kConnections = 500;
// Slabs the count may stand above its level after the first hundred: the
// wholly free slabs the shared pool keeps, which may be none at the first
// count and all of them at a later one, depending on how the connections'
// threads happened to overlap. The heap that never gave slabs back grew by
// about one for every two connections.
constexpr std::size_t kSlack = zorvan::cellheap::slabs::kEmptySlabsKept;

// Connects count times from kWorkers threads at once: each connection logs
// in, runs one query and closes. Waits until the server has ended (and
// joined) every connection's thread.
void Connect(TZorvanServer& server, int count) {
    std::atomic<int> left{count};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&] {
            while (left.fetch_sub(1) > 0) {
                RawClient client(server.GetPort());
                ASSERT_EQ(client.Login(), 0);
                qsockets::clsTcpPacket packet;
                BeginRequest(packet, 80);
                packet.Pack_string("select * from Clienti");
                packet.Pack_string("");
                ASSERT_EQ(client.Call(packet), 0);
                EXPECT_GE(packet.UnPack_int(), 0); // the query's handle
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    server.GetServerThread()->WaitForConnections(0);
}

TEST(ZorvanServerSlabs, ConnectionsLeaveTheSlabsNearTheFirstHundreds) {
    testsupport::EnvScope slabs(zorvan::cellheap::kSlabsVariable, "1");
    EXPECT_EQ(testsupport::RunSelf(kChild), 0);
}

TEST(ZorvanServerSlabsChild, ConnectionsLeaveTheSlabsNearTheFirstHundreds) {
    if (!std::getenv(zorvan::cellheap::kSlabsVariable))
        GTEST_SKIP() << "runs as the child of ZorvanServerSlabs."
                        "ConnectionsLeaveTheSlabsNearTheFirstHundreds";
    // The variable was read before the first cell: the cells are on the
    // slabs even under AddressSanitizer.
    ASSERT_TRUE(zorvan::cellheap::UsesSlabs());
    testsupport::TempDir dir;
    testsupport::RemoteLoginScope login;
    testsupport::WriteFixtureArchive(dir.File("a.qvx"));
    testsupport::RemoteServer served(dir.File("a.qvx"));
    ASSERT_TRUE(served.server.GetServing());

    Connect(served.server, kStep);
    const std::size_t first = MappedSlabs();
    ASSERT_GT(first, 0u); // the connections' cells are on the slabs
    std::size_t most = first;
    for (int done = kStep; done < kConnections; done += kStep) {
        Connect(served.server, kStep);
        most = std::max(most, MappedSlabs());
        ASSERT_LE(most, first + kSlack) << "after " << done + kStep << " connections";
    }
    RecordProperty("slabs_after_first_hundred", static_cast<int>(first));
    RecordProperty("slabs_at_most", static_cast<int>(most));
}

} // namespace
