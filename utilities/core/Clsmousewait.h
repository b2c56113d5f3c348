// Clsmousewait: clsMouseWait, the hourglass a long operation keeps on the
// stack.
//
// Each object shows the hourglass from its construction to its end and then
// puts back the cursor it found, so nested objects restore in reverse order
// and every way out of a handler, exceptions included, leaves the cursor as it
// was. The cursor is the screen cursor of the VCL layer, shown through its
// busy-cursor hook, so this works (and is tested) without widgets.
//
// Invariants:
//   1. Stop puts back the cursor saved by the last Start (crDefault before any).
//   2. The process ends with the default cursor: a unit-wide object, never
//      started, sets it back at shut-down.
// Main thread only.
#pragma once

class clsMouseWait {
public:
    // Saves the screen cursor and shows the hourglass.
    clsMouseWait();
    virtual ~clsMouseWait();
    clsMouseWait(const clsMouseWait&) = delete;
    clsMouseWait& operator=(const clsMouseWait&) = delete;

    void Start();
    void Stop();

private:
    struct NotStarted {};
    explicit clsMouseWait(NotStarted) {}
    friend struct MouseWaitAtShutDown;

    int savedCursor_ = 0;
};
