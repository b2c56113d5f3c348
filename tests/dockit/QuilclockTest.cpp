/*
 * Checks a countdown or count-up clock by calling Tick by hand, so no test waits for real time.
 * Values are in seconds and a new clock holds 300. Clock writes its events to a log that linked
 * clocks share, which lets a test check the order in which they hand the turn to each other;
 * Messages catches the box shown when a link is refused.
 */
#include "dockit/Quilclock.h"

#include "platform/vcl/core/Modal.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A clock whose events write their names to a shared log.
struct Clock : TQuilClock {
    // The log is held by reference and must outlive the clock, so tests declare it first. The name
    // is copied into each handler.
    Clock(const char* name, std::vector<std::string>& log) : TQuilClock(nullptr) {
        SetName(name);
        const std::string n = name;
        OnStart = [&log, n](TObject*) { log.push_back(n + ":start"); };
        OnStop = [&log, n](TObject*) { log.push_back(n + ":stop"); };
        OnTick = [&log, n](TObject*) { log.push_back(n + ":tick"); };
    }
};

// Answers every message box, keeping its text.
struct Messages {
    std::vector<std::string> shown;
    // The hook answers for as long as this object lives. It is declared after shown, which it
    // writes to, so it is taken down before the list goes.
    TModalHookScope scope{[this](TModalRequest& r) {
        shown.push_back(r.Text.Str());
        return 1;
    }};
};

} // namespace

TEST(Quilclock, ValuesShowAsMinutesAndSecondsTruncated) {
    TQuilClock clock(nullptr);
    EXPECT_EQ(clock.Caption(), "05:00") << "a new clock";
    // Minutes are value / 60 and seconds value % 60, both cut toward zero: -65 gives -1 and -5, so
    // "-1:-5". Minutes do not wrap into hours, so 6000 shows as "100:00".
    const std::vector<std::pair<int, const char*>> cases = {
        {59, "00:59"}, {0, "00:00"},   {3600, "60:00"}, {6000, "100:00"},
        {-5, "00:-5"}, {-65, "-1:-5"}, {300, "05:00"},
    };
    for (const auto& [value, shown] : cases) {
        clock.SetValue(value);
        EXPECT_EQ(clock.Caption(), shown) << value;
    }
}

TEST(Quilclock, BoundEventsStopTheCountAtTheBounds) {
    TQuilClock clock(nullptr);
    int toMin = 0, toMax = 0, ticks = 0;
    clock.OnTick = [&](TObject*) { ++ticks; };
    clock.SetStep(-1);
    clock.SetValue(1);
    clock.SetStarted(true);

    clock.Tick(); // without OnTickToMin the count runs on
    clock.Tick();
    EXPECT_EQ(clock.GetValue(), -1);
    EXPECT_EQ(ticks, 2);

    // Once bound, this event fires on the tick that reaches the minimum, from 1 to 0, and again on
    // the next, which leaves the value at 0.
    clock.OnTickToMin = [&](TObject*) { ++toMin; };
    clock.SetValue(1);
    clock.Tick();
    EXPECT_EQ(clock.Caption(), "00:00");
    EXPECT_EQ(toMin, 1);
    clock.Tick();
    EXPECT_EQ(clock.GetValue(), 0) << "stays at the minimum";
    EXPECT_EQ(toMin, 2);

    // The maximum differs: going from 9 to 10 fires OnTick, and OnTickToMax comes with the
    // following tick, which would have passed 10.
    clock.OnTickToMax = [&](TObject*) { ++toMax; };
    clock.SetMax(10);
    clock.SetStep(1);
    clock.SetValue(9);
    ticks = 0;
    clock.Tick();
    EXPECT_EQ(clock.GetValue(), 10);
    EXPECT_EQ(ticks, 1) << "reaching the maximum is an ordinary tick";
    EXPECT_EQ(toMax, 0);
    clock.Tick();
    EXPECT_EQ(clock.GetValue(), 10);
    EXPECT_EQ(toMax, 1);
}

TEST(Quilclock, AStoppedClockHandsItsTickOn) {
    std::vector<std::string> log;
    Clock a("a", log), b("b", log);
    a.SetLinkedClock(&b);
    b.SetStarted(true);
    // Drops what starting b has logged, leaving the events of the tick alone.
    log.clear();
    a.Tick();
    EXPECT_EQ(b.GetValue(), 301);
    EXPECT_EQ(a.GetValue(), 300);
    EXPECT_EQ(log, std::vector<std::string>{"b:tick"});
}

TEST(Quilclock, LinkedClocksTakeTurns) {
    std::vector<std::string> log;
    Clock a("a", log), b("b", log), c("c", log);
    a.SetLinkedClock(&b);

    // Starting a also stops b, and b logs its stop although it was not running.
    a.SetStarted(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:stop"}));
    EXPECT_TRUE(a.Started());
    EXPECT_FALSE(b.Started());

    log.clear();
    a.Switch(7); // adds to the running clock, then hands the turn over
    EXPECT_EQ(a.GetValue(), 307);
    EXPECT_FALSE(a.Started());
    EXPECT_TRUE(b.Started());
    EXPECT_EQ(log, (std::vector<std::string>{"a:stop", "b:start"}));

    // Switch acts on the pair whichever clock it is called on: b stops and a starts.
    a.Switch(5); // a is stopped: nothing added, a runs again
    EXPECT_EQ(a.GetValue(), 307);
    EXPECT_TRUE(a.Started());
    EXPECT_FALSE(b.Started());

    log.clear();
    a.Stop();
    EXPECT_FALSE(a.Started());
    EXPECT_FALSE(b.Started());
    EXPECT_EQ(log, (std::vector<std::string>{"a:stop", "b:stop"}));
    EXPECT_EQ(a.GetLinkedClock(), &b) << "the link stays";

    // A chain alternates.
    b.SetLinkedClock(&c);
    // Starting a stops b, and b's stop in turn starts c.
    log.clear();
    a.SetStarted(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:start", "b:stop", "c:start"}));
}

TEST(Quilclock, SetWithTheLinkSetsTheLinkedClockAlike) {
    std::vector<std::string> log;
    Clock a("a", log), b("b", log);
    a.SetLinkedClock(&b);
    a.Set(120, false, 200, 10, -1);
    EXPECT_EQ(a.Max(), 200);
    EXPECT_EQ(a.Min(), 10);
    EXPECT_EQ(a.GetValue(), 120);
    EXPECT_EQ(a.Step(), -1);
    EXPECT_EQ(b.GetValue(), 300) << "without the flag";

    // The arguments are value, link flag, upper, lower and step. The upper bound becomes max(500,
    // 200) = 500 and the lower min(200, 400) = 200, so swapped bounds are put in order. 500
    // seconds are 8 x 60 + 20, shown as "08:20".
    a.Set(500, true, 200, 400, 2);
    EXPECT_EQ(a.Max(), 500) << "the larger of value and upper";
    EXPECT_EQ(a.Min(), 200) << "the smaller of upper and lower";
    EXPECT_EQ(b.GetValue(), 500);
    EXPECT_EQ(b.Caption(), "08:20");
    EXPECT_EQ(b.Max(), 500);
    EXPECT_EQ(b.Min(), 200);
    EXPECT_EQ(b.Step(), 2);
}

TEST(Quilclock, CircularLinksAreRefused) {
    // In place before the first link is tried, so that the message box is answered here.
    Messages messages;
    std::vector<std::string> log;
    Clock a("a", log), b("b", log), c("c", log);
    a.SetLinkedClock(&a);
    EXPECT_EQ(a.GetLinkedClock(), nullptr);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Circular links are not allowed"});

    a.SetLinkedClock(&b);
    b.SetLinkedClock(&c);
    c.SetLinkedClock(&a); // c -> a -> b -> c
    EXPECT_EQ(c.GetLinkedClock(), nullptr);
    EXPECT_EQ(messages.shown.size(), 2u);
    a.SetLinkedClock(&b);
    EXPECT_EQ(messages.shown.size(), 2u) << "the same link is no change";
    a.SetLinkedClock(nullptr);
    EXPECT_EQ(a.GetLinkedClock(), nullptr);
}

TEST(Quilclock, AClockThatGoesIsForgotten) {
    std::vector<std::string> log;
    Clock a("a", log);
    {
        // b is destroyed at the end of this block while a still links to it. a must drop the
        // pointer by then, or the Tick below would reach a clock that is gone.
        Clock b("b", log);
        a.SetLinkedClock(&b);
    }
    EXPECT_EQ(a.GetLinkedClock(), nullptr);
    a.Tick(); // stopped, no link: nothing
    EXPECT_EQ(a.GetValue(), 300);
}
