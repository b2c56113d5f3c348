// What a worker's body raises ends the worker and stays for whoever joins it.
#include "platform/vcl/core/Thread.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

// Raises from Execute, from DoTerminate, from both or from neither.
class Raiser : public TThread {
public:
    // Starts suspended, so nothing runs until Resume. A null pointer means "do not raise"; an
    // empty text still raises, with an empty message.
    Raiser(const char* fromExecute, const char* fromTerminate)
        : TThread(true), fromExecute_(fromExecute), fromTerminate_(fromTerminate) {}
    // Joins here, while this class's overrides and members still exist for the thread to use.
    ~Raiser() override { TerminateAndWait(); }
    bool terminateRan = false;

protected:
    void Execute() override {
        // Set before raising, so WaitFor answers 3 in every case.
        SetReturnValue(3);
        if (fromExecute_) throw std::runtime_error(fromExecute_);
    }
    void DoTerminate() override {
        // Set before raising, and read by the test only after WaitFor has joined.
        terminateRan = true;
        if (fromTerminate_) throw std::runtime_error(fromTerminate_);
    }

private:
    const char* fromExecute_;
    const char* fromTerminate_;
};

TEST(ThreadReason, WhatTheBodyRaisedIsKeptForTheJoiner) {
    struct Case {
        const char* fromExecute;
        const char* fromTerminate;
        std::string kept;
    };
    // The first failure wins when both raise. An empty message is replaced by a fixed text,
    // because an empty reason means that nothing was raised.
    const Case cases[] = {
        {nullptr, nullptr, ""},
        {"disco pieno", nullptr, "disco pieno"},
        {nullptr, "chiusura fallita", "chiusura fallita"},
        {"disco pieno", "chiusura fallita", "disco pieno"},
        {"", nullptr, "errore sconosciuto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        Raiser thread(c.fromExecute, c.fromTerminate);
        thread.Resume();
        EXPECT_EQ(thread.WaitFor(), 3);
        EXPECT_TRUE(thread.Finished());
        EXPECT_TRUE(thread.terminateRan);
        EXPECT_EQ(thread.FatalException().Str(), c.kept);
    }
}

} // namespace
