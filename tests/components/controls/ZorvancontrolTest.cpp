/*
 * Checks how a control placed between a source and its own clients reacts to numbered
 * notifications. A record sent by the source's hub reaches the control, which may connect,
 * disconnect or reload, run a hook, and pass the record on through its own hub. Recorders at both
 * ends and a probe in the middle turn this traffic into strings, so a test can compare both what
 * happened and in which order. Setting up a connection produces traffic of its own, which is why
 * records are cleared before the step under test.
 */
#include "components/controls/Zorvancontrol.h"

#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Images.h"
#include "tests/support/Recorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testsupport::Recorder;

namespace {

using Seen = std::vector<std::string>;

// Names the hook, the sender and the kind, so a data change from the source reads "data:Fonte:16".
// The sender shows that the hook was handed the source's own record and not one made by the
// control.
std::string Describe(const char* hook, const clsNotifyMessage* m) {
    return std::string(hook) + ":" + m->Sender->Name().c_str() + ":" + std::to_string(m->Kind);
}

// A control that records its hooks and reloads; its connection can be made
// to fail.
class Probe : public TZorvanControl {
public:
    explicit Probe(const char* name) : TZorvanControl(nullptr) { SetName(name); }
    // Called here because the object is still a Probe: after this body, virtual calls no longer
    // reach the overrides below and the vectors they fill are destroyed.
    ~Probe() override { BeginDestruction(); }

    void DataChanged(const clsNotifyMessage* m) override { hooks.push_back(Describe("data", m)); }
    void CursorChanged(const clsNotifyMessage* m) override {
        hooks.push_back(Describe("cursor", m));
    }
    void ArrayIndexChanged(const clsNotifyMessage* m) override {
        hooks.push_back(Describe("index", m));
    }
    void CursorWillChange(const clsNotifyMessage* m) override {
        hooks.push_back(Describe("will", m));
    }
    bool Reload(const bool connect) override {
        // Recorded before the failure check, so a refused attempt counts as well.
        reloads.push_back(connect);
        // Plain connecting calls Reload(false), so only that argument is made to fail.
        // Reload(true) still goes to the base.
        if (failConnect && !connect) return false;
        return TZorvanControl::Reload(connect);
    }

    Seen hooks;
    std::vector<bool> reloads;
    bool failConnect = false;
};

// A source, the control linked to it as a link property does, and a client
// of the control.
class ZorvanControl : public ::testing::Test {
protected:
    ZorvanControl() {
        // "FSource" is the key under which GetSource later finds this link.
        LinkSource(&control, control.GetNotify(), "FSource", nullptr, &source, &source.hub);
        client.LinkTo(&control, control.GetNotify());
    }

    void Connect() {
        control.SetConnected(true);
        ASSERT_TRUE(control.GetConnected());
        // Connecting has already sent kind 2 to the client and added a reload, so all three
        // records start empty for the test that follows.
        client.seen.clear();
        control.hooks.clear();
        control.reloads.clear();
    }

    // Members are destroyed in reverse order: the client goes before the control it listens to,
    // and the control before its source.
    Recorder source{"Fonte"};
    Probe control{"Controllo"};
    Recorder client{"Cliente"};
};

} // namespace

TEST_F(ZorvanControl, StartsUnconnectedAutoConnectingWithItsOwnHub) {
    EXPECT_FALSE(control.GetReadOnly());
    EXPECT_FALSE(control.GetConnected());
    EXPECT_TRUE(control.GetAutoConnect());
    EXPECT_FALSE(control.GetShowName());
    EXPECT_TRUE(control.GetNotifyEnabled());
    EXPECT_EQ(control.Color(), clWindow);
    EXPECT_EQ(control.Width(), 32);
    EXPECT_EQ(control.Height(), 32);
    ASSERT_NE(control.GetNotify(), nullptr);
    EXPECT_EQ(control.GetNotify()->GetOwner(), &control);
}

TEST_F(ZorvanControl, ConnectingAnnouncesEachChangeOnce) {
    Seen events;
    control.OnConnectedChanged = [&](TObject* sender) {
        events.push_back(sender == &control ? "changed" : "?");
    };
    control.SetConnected(true);
    control.SetConnected(true); // unchanged: no reload, nothing sent
    // Two calls, one reload: the second finds the control already connected.
    EXPECT_EQ(control.reloads, std::vector<bool>{false});
    control.SetConnected(false);
    control.SetConnected(false);
    EXPECT_EQ(client.seen, (Seen{"Controllo:2:0:0", "Controllo:1:0:0"}));
    EXPECT_EQ(events, (Seen{"changed", "changed"}));
}

TEST_F(ZorvanControl, AFailedConnectionSendsKind1AndFiresTheEvent) {
    int changes = 0;
    control.OnConnectedChanged = [&](TObject*) { ++changes; };
    control.failConnect = true;
    control.SetConnected(true);
    EXPECT_FALSE(control.GetConnected());
    // The control was never connected, yet clients still get a disconnection, so they learn that
    // the attempt ended without one.
    EXPECT_EQ(client.seen, Seen{"Controllo:1:0:0"});
    EXPECT_EQ(changes, 1);
}

TEST_F(ZorvanControl, ReloadPassesThroughNotConnectedUnderTheHourglass) {
    Connect();
    Seen cursors;
    control.OnConnectedChanged = [&](TObject*) {
        cursors.push_back(ScreenCursor() == crHourGlass ? "hourglass" : "other");
    };
    const TCursor before = ScreenCursor();
    EXPECT_TRUE(control.Reload(true));
    EXPECT_EQ(client.seen, (Seen{"Controllo:1:0:0", "Controllo:2:0:0"}));
    // The event fires once going out and once coming back, both times before the earlier cursor is
    // restored.
    EXPECT_EQ(cursors, (Seen{"hourglass", "hourglass"}));
    EXPECT_EQ(ScreenCursor(), before);
    // Without connecting again it stays out.
    EXPECT_TRUE(control.Reload(false));
    EXPECT_FALSE(control.GetConnected());
}

// One row per kind and state: the hooks run, what the client receives and
// whether the control is connected afterwards.
TEST_F(ZorvanControl, NotifyMeReactsAndPassesOnByKind) {
    struct Case {
        int kind;
        bool connected;
        bool autoConnect;
        Seen hooks;
        Seen client;
        bool connectedAfter;
    };
    // In the reload rows the control goes out and in first and passes the source's record on last:
    // kind 4 gives the client 1, 2, then 4, so it hears of the reload when the control is
    // connected again. With AutoConnect off, kind 2 is handled as a cursor change and connects
    // nothing; it is passed on only if the control was already connected. Rows with no hook, such
    // as kind 256, can still pass their record on.
    const Case cases[] = {
        {nmDisconnected, true, true, {}, {"Controllo:1:0:0"}, false},
        // The connection is announced by the control, never passed on.
        {nmConnected, false, true, {}, {"Controllo:2:0:0"}, true},
        {nmConnected, true, true, {}, {}, true},
        {nmConnected, true, false, {"cursor:Fonte:2"}, {"Fonte:2:0:0"}, true},
        {nmConnected, false, false, {"cursor:Fonte:2"}, {}, false},
        {nmReloaded, true, true, {}, {"Controllo:1:0:0", "Controllo:2:0:0", "Fonte:4:0:0"}, true},
        {nmStructureChanged,
         true,
         true,
         {},
         {"Controllo:1:0:0", "Controllo:2:0:0", "Fonte:512:0:0"},
         true},
        {nmReloadRequest,
         true,
         true,
         {},
         {"Controllo:1:0:0", "Controllo:2:0:0", "Fonte:1024:0:0"},
         true},
        {nmReloaded, false, true, {}, {}, false},
        {nmStructureChanged, false, true, {}, {}, false},
        {nmSourceDestroyed, true, true, {}, {"Controllo:1:0:0"}, false},
        {nmDataChanged, true, true, {"data:Fonte:16"}, {"Fonte:16:0:0"}, true},
        {nmCursorWillChange, true, true, {"will:Fonte:32"}, {"Fonte:32:0:0"}, true},
        {nmCursorChanged, true, true, {"cursor:Fonte:64"}, {"Fonte:64:0:0"}, true},
        {nmArrayIndexChanged, true, true, {"index:Fonte:128"}, {"Fonte:128:0:0"}, true},
        {nmDataChanged, false, true, {}, {}, false},
        {nmCursorChanged, false, true, {}, {}, false},
        {nmRowAdded, true, true, {}, {"Fonte:256:0:0"}, true},
        {nmRowAdded, false, true, {}, {}, false},
        {nmClientRemoved, true, true, {}, {"Fonte:2048:0:0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.connected ? " connected" : " not connected") +
                     (c.autoConnect ? "" : ", no AutoConnect"));
        // Each case gets new objects, so neither a connection nor a link carries over from the
        // case before.
        Recorder fonte("Fonte");
        Probe probe("Controllo");
        Recorder cliente("Cliente");
        LinkSource(&probe, probe.GetNotify(), "FSource", nullptr, &fonte, &fonte.hub);
        cliente.LinkTo(&probe, probe.GetNotify());
        if (c.connected) probe.SetConnected(true);
        // Set after connecting, so a case can start connected with AutoConnect off.
        probe.SetAutoConnect(c.autoConnect);
        probe.hooks.clear();
        // Drops the kind 2 that the preparation itself sent.
        cliente.seen.clear();
        fonte.hub.Notify(static_cast<enmNotifyMessage>(c.kind));
        EXPECT_EQ(probe.hooks, c.hooks);
        EXPECT_EQ(cliente.seen, c.client);
        EXPECT_EQ(probe.GetConnected(), c.connectedAfter);
    }
}

TEST_F(ZorvanControl, AGoneSourceIsForgottenAndAGoneClientDroppedEvenUnconnected) {
    auto other = std::make_unique<Recorder>("Altra");
    LinkSource(&control, control.GetNotify(), "FAltra", nullptr, other.get(), &other->hub);
    Connect();
    other.reset();
    // Losing one of two sources is enough to disconnect the control, although "FSource" stays
    // linked.
    EXPECT_FALSE(control.GetConnected());
    EXPECT_EQ(control.GetNotify()->GetSource("FAltra"), nullptr);
    EXPECT_EQ(control.GetNotify()->GetSource("FSource"), &source);

    auto second = std::make_unique<Recorder>("Secondo");
    second->LinkTo(&control, control.GetNotify());
    // Index 0 is the fixture's client, linked first, so the second one sits at index 1.
    ASSERT_NE(control.GetNotify()->GetClient(1), nullptr);
    second.reset();
    EXPECT_EQ(control.GetNotify()->GetClient(1), nullptr);
    EXPECT_EQ(client.seen, Seen{"Controllo:1:0:0"}); // not connected: nothing passed on
}

TEST_F(ZorvanControl, AHeldHubDropsWhatArrives) {
    Connect();
    // It is the receiving hub that is held; the source sends as usual.
    control.GetNotify()->BeginNotify();
    source.hub.Notify(nmDataChanged);
    control.GetNotify()->EndNotify();
    EXPECT_TRUE(control.hooks.empty());
    source.hub.Notify(nmDataChanged);
    EXPECT_EQ(control.hooks, Seen{"data:Fonte:16"}); // nothing replayed
}

TEST_F(ZorvanControl, WithNotificationsOffItFollowsItsSourceButTellsNobody) {
    control.SetNotifyEnabled(false);
    EXPECT_FALSE(control.GetNotifyEnabled());
    // AutoConnect is on by default, so the source's kind 2 connects the control. The client must
    // see neither that connection nor the cursor change after it.
    source.hub.Notify(nmConnected);
    EXPECT_TRUE(control.GetConnected());
    source.hub.Notify(nmCursorChanged);
    EXPECT_EQ(control.hooks, Seen{"cursor:Fonte:64"});
    EXPECT_TRUE(client.seen.empty());
}

TEST_F(ZorvanControl, AConnectedControlCallsBackWithEveryRecordButDisconnection) {
    Seen called;
    control.GetNotify()->OnMessage = [&](const clsNotifyMessage* m) {
        called.push_back(std::to_string(m->Kind));
    };
    source.hub.Notify(nmCursorChanged); // not connected: no call
    source.hub.Notify(nmConnected);
    source.hub.Notify(nmCursorChanged);
    source.hub.Notify(nmDisconnected);
    // What counts is the state once the record has been acted on: kind 2 arrives unconnected but
    // connects, so it is reported, while kind 1 has already disconnected.
    EXPECT_EQ(called, (Seen{"2", "64"}));
}

TEST_F(ZorvanControl, ReloadWhileDestroyedDoesNothing) {
    auto probe = std::make_unique<Probe>("Breve");
    Recorder watcher("Osservatore");
    watcher.LinkTo(probe.get(), probe->GetNotify());
    probe->SetConnected(true);
    watcher.seen.clear();
    // Called by hand so that Reload can be tried while the object still exists.
    probe->Destroying();
    EXPECT_FALSE(probe->Reload(true));
    // Destroyed, it lets go quietly: its hub's kind 8 tells the clients.
    probe.reset();
    // The control was still connected, yet no kind 1 comes before kind 8.
    EXPECT_EQ(watcher.seen, Seen{"Breve:8:0:0"});
}

TEST_F(ZorvanControl, NothingIsDrawnAtRunTime) {
    control.SetColor(clRed);
    control.SetShowName(true);
    TBitmap copy;
    // The same size as a new control, so the whole bitmap is covered.
    copy.SetSize(32, 32);
    control.PaintTo(copy.Canvas(), 0, 0);
    // Every third pixel is sampled, 0 to 30 on each axis or 121 points, and a drawn name or frame
    // would have to miss them all to go unnoticed.
    for (int y = 0; y < 32; y += 3)
        for (int x = 0; x < 32; x += 3)
            ASSERT_EQ(copy.Canvas()->Pixels(x, y), clRed) << x << "," << y;
}
