// Keptreason: work whose failure someone tells the user about, run so that
// what it raises becomes a reason in words beside a code answer.
//
//   KeepingReason  the answer of a callable; when it raises, a fallback
//                  answer, and the text of what it raised in reason.
//
// Invariants:
//   1. reason changes only when the callable raises; an answer that comes
//      back leaves it as it was (the caller clears it before, when an
//      earlier reason must not stay).
//   2. Every type is caught: an exception of the standard kind (the layer's
//      Exception is one) gives its what(); any other, or one whose what() is
//      empty, gives "errore sconosciuto", so a failure never leaves reason
//      empty.
#pragma once

#include "QuilBase/Clsstring.h"

#include <exception>
#include <type_traits>
#include <utility>

template <class F>
std::invoke_result_t<F> KeepingReason(quilbase::clsString& reason,
                                      std::type_identity_t<std::invoke_result_t<F>> fallback,
                                      F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const std::exception& e) {
        reason = *e.what() ? e.what() : "errore sconosciuto";
    } catch (...) {
        reason = "errore sconosciuto";
    }
    return fallback;
}
