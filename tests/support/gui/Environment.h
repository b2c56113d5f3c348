// Environment: the one TApplication of a test program of windowed code.
//
// It is made before the first test and freed after the last. While the tests
// run, any modal box that no test answers fails the test that asked for it
// and answers its default button, so nothing waits on a window.
#pragma once

#include "platform/vcl/core/Modal.h"

namespace vcltest {

// The Qt form of the modal hook that TApplication installed, for the tests
// that drive the real boxes.
const TModalHook& QtModalHook();

} // namespace vcltest
