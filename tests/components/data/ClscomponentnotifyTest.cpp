/*
 * Exercises the hub through which components tell each other about changes, with recorders that
 * link to a source and keep each received message as text. The text holds sender, kind and two
 * numbers, so "Fonte:64:7:3" is kind 64 from Fonte with 7 and 3. A broadcast runs through the
 * client slots of the sending hub, subject to the enabled switch and each client's mask, while a
 * depth count blocks nested or held traffic. The later tests follow the links when either end is
 * destroyed or linked elsewhere.
 */
#include "components/data/Clscomponentnotify.h"

#include "tests/support/Recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::Recorder;
using Seen = std::vector<std::string>;

} // namespace

// The first client to register under a key keeps it and a second one with an equal key is turned
// away; two empty names count as equal too.
TEST(ComponentNotify, RegistrationKeysAreNamesWithoutRegardToCase) {
    struct Case {
        const char* first;
        const char* second;
        bool secondRegistered;
    };
    const Case cases[] = {
        {"Griglia", "GRIGLIA", false},
        {"", "", false},
        {"Uno", "Due", true},
    };
    for (const Case& c : cases) {
        Recorder source("Fonte");
        Recorder a(c.first);
        Recorder b(c.second);
        a.Link(&source);
        b.Link(&source);
        source.hub.Notify(nmDataChanged);
        EXPECT_EQ(a.seen, Seen{"Fonte:16:0:0"}) << c.first;
        EXPECT_EQ(b.seen.size(), c.secondRegistered ? 1u : 0u) << c.second;
        // Removing by either name removes the one entry of that key.
        source.hub.RemoveClient(&b);
        // For Griglia and GRIGLIA, removing b has taken out a's entry, so a stays at one message.
        // For Uno and Due a is still registered and reaches two.
        source.hub.Notify(nmDataChanged);
        b.Link(nullptr);
        EXPECT_EQ(a.seen.size(), c.secondRegistered ? 2u : 1u) << c.first;
    }
}

TEST(ComponentNotify, RemoveThenAddLeavesAnEmptySlotThatDeliverySkips) {
    Recorder source("Fonte"), a("A"), b("B");
    a.Link(&source);
    a.Link(nullptr);
    b.Link(&source);
    // The count covers slots, not live clients: a's slot 0 stays behind empty and b is appended as
    // slot 1. An index past the end, such as 5, answers null.
    EXPECT_EQ(source.hub.GetClientCount(), 2);
    EXPECT_EQ(source.hub.GetClient(0), nullptr);
    ASSERT_NE(source.hub.GetClient(1), nullptr);
    EXPECT_EQ(source.hub.GetClient(5), nullptr);
    source.hub.Notify(nmReloaded);
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, Seen{"Fonte:4:0:0"});
}

TEST(ComponentNotify, MasksAndTheEnabledSwitchFilterBroadcasts) {
    Recorder source("Fonte"), a("A"), b("B");
    // The mask limits this client to kind 2, so the data change with kind 16 reaches b alone.
    a.Link(&source, nmConnected);
    b.Link(&source);
    source.hub.Notify(nmDataChanged);
    source.hub.Notify(nmConnected);
    EXPECT_EQ(a.seen, Seen{"Fonte:2:0:0"});
    EXPECT_EQ(b.seen, (Seen{"Fonte:16:0:0", "Fonte:2:0:0"}));
    source.hub.NotifyEnabled = false;
    source.hub.Notify(nmConnected);
    const clsNotifyMessage record(&source, nmCursorChanged, 7, 3);
    source.hub.Broadcast(&record);
    // Still the two messages from before: neither Notify nor Broadcast gets past the switch.
    EXPECT_EQ(b.seen.size(), 2u);
    // Deliver ignores the switch and masks.
    source.hub.Deliver(&a, &record);
    EXPECT_EQ(a.seen.back(), "Fonte:64:7:3");
}

TEST(ComponentNotify, ANestedNotifyReachesNobodyAndTheDepthUnwinds) {
    Recorder source("Fonte"), a("A"), b("B");
    a.Link(&source);
    b.Link(&source);
    // Starting at -1 proves that the reaction ran, since the hub's own depth is 0 or 1 here.
    int depthInside = -1;
    a.react = [&](const clsNotifyMessage*) {
        // Sent while the outer Notify is still delivering, so it is dropped rather than queued,
        // and b later hears the outer message alone.
        source.hub.Notify(nmReloadRequest);
        depthInside = source.hub.GetDepth();
    };
    source.hub.Notify(nmDataChanged);
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(source.hub.GetDepth(), 0);
    EXPECT_EQ(a.seen, Seen{"Fonte:16:0:0"});
    EXPECT_EQ(b.seen, Seen{"Fonte:16:0:0"});
}

TEST(ComponentNotify, AHeldHubDropsWhatReachesItsOwner) {
    Recorder source("Fonte"), a("A");
    a.Link(&source);
    // This holds the receiver's hub, not the sender's, so the data change is lost on arrival at a.
    EXPECT_TRUE(a.hub.BeginNotify());
    EXPECT_FALSE(a.hub.IsIdle());
    source.hub.Notify(nmDataChanged);
    EXPECT_TRUE(a.hub.EndNotify());
    source.hub.Notify(nmReloaded);
    EXPECT_EQ(a.seen, Seen{"Fonte:4:0:0"}); // nothing replayed
}

TEST(ComponentNotify, APauseHoldsTheHubUntilItsBlockEndsByAnyWay) {
    Recorder source("Fonte"), a("A");
    a.Link(&source);
    try {
        const clsNotifyPause pause(&source.hub);
        source.hub.Notify(nmStructureChanged);
        EXPECT_EQ(source.hub.GetDepth(), 1);
        // Leaving by an exception shows that the destructor of the pause releases the hub, with no
        // explicit call needed.
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(source.hub.IsIdle());
    source.hub.Notify(nmReloaded);
    EXPECT_EQ(a.seen, Seen{"Fonte:4:0:0"});
    const clsNotifyPause none(nullptr); // holds nothing, and does not crash
}

TEST(ComponentNotify, AThrowingReceiverDoesNotStopTheOthers) {
    Recorder source("Fonte"), a("A"), b("B");
    a.Link(&source);
    b.Link(&source);
    // The throwing client is linked first, so delivery must get past its exception to reach b.
    a.react = [](const clsNotifyMessage*) { throw std::runtime_error("boom"); };
    source.hub.Notify(nmDataChanged);
    EXPECT_EQ(b.seen, Seen{"Fonte:16:0:0"});
    EXPECT_EQ(source.hub.GetDepth(), 0);
}

TEST(ComponentNotify, DestructionTellsClientsThenSources) {
    auto source = std::make_unique<Recorder>("Fonte");
    Recorder client("Cliente");
    auto middle = std::make_unique<Recorder>("Mezzo");
    middle->Link(source.get());
    client.Link(middle.get());
    // Kind 8 reaches every client, also with notifications switched off:
    // the client must drop its pointer to the source.
    middle->hub.NotifyEnabled = false;
    // The middle component is a client of one recorder and the source of another, so its end is
    // told both ways: kind 8 to its client and kind 2048 to its source.
    middle.reset();
    EXPECT_EQ(client.seen, Seen{"Mezzo:8:0:0"});
    EXPECT_EQ(client.hub.GetSource("FSource"), nullptr);
    EXPECT_EQ(source->seen, Seen{"Mezzo:2048:0:0"});
    EXPECT_EQ(source->hub.GetClient(0), nullptr); // the source dropped it

    auto other = std::make_unique<Recorder>("Altro");
    Recorder narrow("Stretto");
    other->Link(source.get());
    narrow.Link(source.get(), nmConnected); // also a client that asked for 2 only
    source.reset();
    EXPECT_EQ(other->seen, Seen{"Fonte:8:0:0"});
    EXPECT_EQ(narrow.seen, Seen{"Fonte:8:0:0"});
    EXPECT_EQ(other->hub.GetSource("FSource"), nullptr);
}

TEST(ComponentNotify, AMovedLinkTellsOnlyTheSecondSource) {
    Recorder first("Prima"), second("Seconda");
    auto client = std::make_unique<Recorder>("Cliente");
    client->Link(&first);
    client->Link(&second);
    // The second Link replaced the first source, so the farewell goes to Seconda and Prima hears
    // nothing.
    client.reset();
    EXPECT_TRUE(first.seen.empty());
    EXPECT_EQ(second.seen, Seen{"Cliente:2048:0:0"});

    auto cleared = std::make_unique<Recorder>("Sciolto");
    cleared->Link(&first);
    cleared->Link(nullptr);
    cleared.reset();
    EXPECT_TRUE(first.seen.empty());
}

TEST(ComponentNotify, CallBackSkipsDisconnection) {
    Recorder owner("Fonte");
    std::vector<int> kinds;
    // A null message is accepted, even with no handler set yet.
    owner.hub.CallBack(nullptr);
    owner.hub.OnMessage = [&](const clsNotifyMessage* m) { kinds.push_back(m->Kind); };
    const clsNotifyMessage gone(&owner, nmDisconnected, 0, 0);
    const clsNotifyMessage back(&owner, nmConnected, 0, 0);
    owner.hub.CallBack(&gone);
    owner.hub.CallBack(&back);
    EXPECT_EQ(kinds, std::vector<int>{nmConnected});
}
