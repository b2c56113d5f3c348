// Qtmodale: the Qt form of the modal hook that the test program's application
// object installed, for the tests that drive Qt's own dialogs and boxes as a
// person sees them; the others answer them through a script.
#pragma once

#include "platform/vcl/core/Modal.h"

namespace apptest {

// Set while the application object lives (MainnimbraTest.cpp); install it
// with a TModalHookScope.
const TModalHook& QtModalHook();

} // namespace apptest
