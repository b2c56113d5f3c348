// A worker whose body raises ends alone, and the joiner learns why.
#include "QuilBase/Clsthread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

using namespace quilbase;

namespace {

// Raises what it is told once released, or returns.
class Body : public clsThread {
public:
    Body() : clsThread("body") {}
    ~Body() override { StopAndWait(); }
    void Execute() override {
        while (!release)
            std::this_thread::yield();
        if (raise) throw std::runtime_error(message);
    }

    std::atomic<bool> release{false};
    bool raise = false;
    std::string message;
};

} // namespace

TEST(ClsthreadReason, TheLastRaiseIsKeptUntilAnotherBodyRaises) {
    Body t;
    EXPECT_EQ(std::string(t.Failure().c_str()), "");

    t.raise = true;
    t.message = "connessione caduta";
    ASSERT_TRUE(t.Start());
    t.release = true;
    EXPECT_FALSE(t.Join());
    EXPECT_EQ(std::string(t.Failure().c_str()), "connessione caduta");

    // A body that returns leaves the last reason; an empty message still
    // says that something failed.
    t.release = false;
    t.raise = false;
    ASSERT_TRUE(t.Start());
    t.release = true;
    t.Join();
    EXPECT_EQ(std::string(t.Failure().c_str()), "connessione caduta");

    t.release = false;
    t.raise = true;
    t.message = "";
    ASSERT_TRUE(t.Start());
    t.release = true;
    t.Join();
    EXPECT_EQ(std::string(t.Failure().c_str()), "errore sconosciuto");
}
