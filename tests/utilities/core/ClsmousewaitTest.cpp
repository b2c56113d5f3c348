/*
 * Exercises a scoped hourglass cursor: constructing a clsMouseWait shows crHourGlass, and leaving
 * its scope, normally or through an exception, puts back the cursor it saved. The fixture records
 * through the cursor hook what the tests make the screen show. One test drives Stop and Start by
 * hand, and the last one, without the fixture, looks at the end of a whole process.
 */
#include "utilities/core/Clsmousewait.h"

#include "platform/vcl/core/Modal.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Records what the busy-cursor hook is asked to show.
class MouseWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the hook goes in, so shown_ starts empty whatever cursor an
        // earlier test left.
        SetScreenCursor(crDefault);
        previous_ = SetCursorHook([this](TCursor c) { shown_.push_back(c); });
    }
    void TearDown() override { SetCursorHook(std::move(previous_)); }
    std::vector<TCursor> shown_;
    TCursorHook previous_;
};

} // namespace

TEST_F(MouseWaitTest, NestedHourglassesRestoreInReverseOrder) {
    SetScreenCursor(crHandPoint);
    {
        clsMouseWait outer;
        EXPECT_EQ(ScreenCursor(), crHourGlass);
        {
            clsMouseWait inner;
            EXPECT_EQ(ScreenCursor(), crHourGlass);
        }
        EXPECT_EQ(ScreenCursor(), crHourGlass); // the inner one put back what it saw
    }
    EXPECT_EQ(ScreenCursor(), crHandPoint); // the cursor set before both
    // The hook hears changes only.
    EXPECT_EQ(shown_, (std::vector<TCursor>{crHandPoint, crHourGlass, crHandPoint}));
}

TEST_F(MouseWaitTest, AnExceptionStillRestoresTheCursor) {
    EXPECT_THROW(
        {
            clsMouseWait wait;
            EXPECT_EQ(ScreenCursor(), crHourGlass);
            throw std::runtime_error("interrotto");
        },
        std::runtime_error);
    EXPECT_EQ(ScreenCursor(), crDefault);
}

TEST_F(MouseWaitTest, StopAndStartCanBeCalledByHand) {
    clsMouseWait wait;
    wait.Stop();
    EXPECT_EQ(ScreenCursor(), crDefault);
    SetScreenCursor(crCross);
    wait.Start(); // saves the cursor of now
    EXPECT_EQ(ScreenCursor(), crHourGlass);
    wait.Stop();
    EXPECT_EQ(ScreenCursor(), crCross);
}

// The statement runs in a child process, so exit ends only that one. The hourglass prints -11,
// then the exit itself must bring the hook a 0.
TEST(MouseWait, TheProcessEndsWithTheDefaultCursor) {
    EXPECT_EXIT(
        {
            SetCursorHook([](TCursor c) { std::fprintf(stderr, "cursor %d\n", c); });
            SetScreenCursor(crHourGlass);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "cursor -11\ncursor 0\n");
}
