/*
 * Checks how a thread describes itself: the text of each status number, and the message that joins
 * this text with the count of its actions.
 */
#include "remote/Basethread.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;

namespace {

// A thread never started, whose status and count the test sets.
class Probe : public TBaseThread {
public:
    Probe() : TBaseThread(true, nullptr) {}
    void Answered(int n) {
        for (int i = 0; i < n; ++i)
            CountAction();
    }
};

TEST(BasethreadTest, StatusMessageIsTheStatusTextAndTheActions) {
    Probe thread;
    EXPECT_EQ(thread.StatusMessage(), clsString("undefined (0)"));
    thread.Answered(3);
    thread.SetStatus(TH_READ_WAIT);
    EXPECT_EQ(thread.StatusMessage(), clsString("waiting for read (3)"));
    thread.SetStatus(TH_CLOSING);
    // This status has an empty text, so the message starts with the blank.
    EXPECT_EQ(thread.StatusMessage(), clsString(" (3)"));
    EXPECT_EQ(thread.PeerID(), clsString()); // no socket
}

TEST(BasethreadTest, EveryStatusHasItsText) {
    const char* const texts[] = {
        "undefined",         "idle", "exception", "accept", "waiting for read",
        "waiting for write", "",     ""};
    // The index is the status number. 6 and 7 are known but empty, while 8 and -1 lie outside the
    // table and get the fallback text.
    for (int status = 0; status < 8; ++status)
        EXPECT_STREQ(StatusText(status), texts[status]) << status;
    EXPECT_STREQ(StatusText(8), "unknow");
    EXPECT_STREQ(StatusText(-1), "unknow");
}

} // namespace
