/*
 * Checks a stopwatch that adds up milliseconds over its starts and stops, read from a clock that
 * counts from process start. Stop adds the time since the last start and answers the total, and
 * Lap answers the total and begins again from zero. Real durations vary from run to run, so the
 * tests bound them with clock readings or compare the timer with its own getters.
 */
#include "QuilBase/Clstimer.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using namespace quilbase;
using testsupport::ReadWholeFile;
using testsupport::TempDir;

namespace {

std::string ExpectedLine(const char* name, const clsTimer& t) {
    return std::string(name) + "\t" + std::to_string(t.Calls()) + "\t" + std::to_string(t.Ticks()) +
           "\t" + std::to_string(t.TotalMs());
}

} // namespace

TEST(Clstimer, ProcessClockCountsFromProcessStart) {
    std::int64_t a = ProcessClock();
    std::int64_t b = ProcessClock();
    EXPECT_GE(a, 0);
    EXPECT_LE(a, b);
}

TEST(Clstimer, StopWithoutStartAddsTheWholeClock) {
    std::int64_t before = ProcessClock();
    clsTimer t("idle");
    // With no start the start point counts as 0, so the whole clock reading is added, and it must
    // lie between the two readings around the call.
    std::int64_t ms = t.Stop();
    std::int64_t after = ProcessClock();
    EXPECT_EQ(t.Calls(), 0);
    EXPECT_GE(t.Ticks(), before);
    EXPECT_LE(t.Ticks(), after);
    EXPECT_EQ(ms, t.Ticks()); // millisecond ticks
}

TEST(Clstimer, SecondStopAddsTimeSinceTheSameStart) {
    clsTimer t("twice", true);
    EXPECT_EQ(t.Calls(), 1);
    std::int64_t first = t.Stop();
    std::int64_t second = t.Stop();
    // If the stops fall 3 and 5 ms after the start, they answer 3 and 3 + 5 = 8, which is at least
    // 2 * 3.
    EXPECT_GE(second, 2 * first);
    EXPECT_GE(t.Elapsed(), first);
}

TEST(Clstimer, LapAnswersTheTotalAndRestarts) {
    clsTimer t("lap", true);
    t.Start();
    t.Stop();
    std::int64_t total = t.TotalMs();
    EXPECT_GE(t.Lap(), total);
    // Lap drops the two earlier starts and counts its own restart as the first call.
    EXPECT_EQ(t.Calls(), 1);
    EXPECT_EQ(t.Ticks(), 0);
}

TEST(Clstimer, SummaryIsKeyCallsTicksMs) {
    clsTimer t("parse");
    t.Start();
    t.Stop();
    t.Start();
    t.Stop();
    EXPECT_EQ(t.Calls(), 2);
    EXPECT_EQ(t.Summary().ToStd(), ExpectedLine("parse", t));
    EXPECT_EQ(t.Summary().ToStd().rfind("parse\t2\t", 0), 0u);
}

TEST(Clstimer, DestructionAppendsOneLineToItsLog) {
    TempDir dir;
    const std::string path = dir.File("timers.log");
    std::string expected;
    for (const char* name : {"load", "save"}) {
        clsTimer t(name, true, clsString(path.c_str()));
        t.Stop();
        // The line is built while the timer still exists, after Stop has fixed its total.
        expected += ExpectedLine(name, t) + "\r\n";
    } // each destructor appends
    EXPECT_EQ(ReadWholeFile(path), expected);

    // An explicit path wins over the log path; with neither nothing is written.
    clsTimer quiet("quiet");
    quiet.WriteLog(clsString());
    quiet.WriteLog(clsString(dir.File("explicit.log").c_str()));
    EXPECT_EQ(ReadWholeFile(dir.File("explicit.log")), ExpectedLine("quiet", quiet) + "\r\n");
}
