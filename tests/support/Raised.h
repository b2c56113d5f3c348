// Raised: the message of what a callable raised, for tests that check that
// an error goes on to the caller with its reason.
#pragma once

#include "platform/vcl/core/Sysutils.h"

#include <functional>
#include <string>

namespace testsupport {

// The message of the layer's Exception that f raised; empty when it raised
// nothing (any other exception goes on to the test).
inline std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return std::string();
}

} // namespace testsupport
