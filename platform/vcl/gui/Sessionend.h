// Sessionend: the requests to stop that come from outside the windows (a
// logout, a shutdown, `kill`, Ctrl+C in the terminal), turned into one call
// on the main thread, so the application can close its main form as the
// window's close button does and nothing confirmed is lost.
//
// The requests are SIGTERM, SIGHUP, SIGINT and Qt's commit-data request of
// the desktop session. A signal handler may only do async-signal-safe work:
// it writes one byte to a pipe, and a notifier on the pipe's other end makes
// the call from the event loop.
//
// Invariants:
//   1. While a TSessionEnd lives, each request calls its function once, on
//      the main thread, from the event loop; never from a signal handler.
//   2. Before it lives and after it goes, the three signals have the actions
//      they had: a test program or a command line tool is not changed.
//   3. One lives at a time (the signal handler reaches it through one slot).
//   4. Several signals that arrive before the loop reads the pipe make one
//      call; the pipe never blocks the handler.
#pragma once

#include <functional>
#include <memory>

class TSessionEnd {
public:
    explicit TSessionEnd(std::function<void()> requested);
    ~TSessionEnd();
    TSessionEnd(const TSessionEnd&) = delete;
    TSessionEnd& operator=(const TSessionEnd&) = delete;

    // The desktop session's request, also the one a test makes in its place.
    void Request();

private:
    struct State;
    std::unique_ptr<State> state_;
};
