#include "utilities/core/Clsmousewait.h"

#include "platform/vcl/core/Modal.h"

clsMouseWait::clsMouseWait() {
    Start();
}

clsMouseWait::~clsMouseWait() {
    Stop();
}

void clsMouseWait::Start() {
    savedCursor_ = ScreenCursor();
    SetScreenCursor(crHourGlass);
}

void clsMouseWait::Stop() {
    SetScreenCursor(savedCursor_);
}

// The unit-wide object of invariant 2.
struct MouseWaitAtShutDown {
    MouseWaitAtShutDown() : wait(clsMouseWait::NotStarted{}) {
        // Makes the cursor hook's storage exist before this object, so that it
        // is still there when this object's Stop runs at shut-down.
        SetCursorHook(SetCursorHook(TCursorHook()));
    }
    clsMouseWait wait;
};

namespace {
MouseWaitAtShutDown gMouseWaitAtShutDown;
}
