// Scopes: small policies that callers used to write out at every site, named
// once here.
//
//   clsFlagScope  holds a bool at a value for the length of a block (a
//                 re-entrancy or "busy" flag) and puts back what it held,
//                 however the block ends;
//   Quietly       runs a callable and swallows whatever it raises, answering
//                 nothing or a fallback: for work whose failure the caller
//                 can do nothing about (a repaint, a notification, a
//                 best-effort clean-up in a destructor);
//   KeepingReason runs a callable and answers its result, or a fallback when
//                 it raises, keeping the message of what it raised in a
//                 text the caller holds: for a boundary that turns a raised
//                 error into an answer and still owes its reason to whoever
//                 tells the user (or writes a log);
//   AfterFailure  takes the answer of a clean-up that follows a failure the
//                 caller already tells (the rows a refused write leaves
//                 taken back): whatever it answers, there is nothing more to
//                 say;
//   BestEffort    takes the answer of a write whose failure changes nothing
//                 the caller shows or keeps (a computed value cached at a
//                 draw; a view's order, which shows the data's own when the
//                 data keep it).
// Both stand where an answer that must be read is left unread on purpose,
// naming why at the call.
//
// Invariants:
//   1. A flag scope restores the value the flag had when it was built, not a
//      fixed one, so nested scopes over the same flag unwind in order.
//   2. A flag scope is neither copied nor moved: it belongs to one block.
//   3. Quietly swallows exceptions of every type, and only those that the
//      callable raises: building the fallback is the caller's, before the
//      call.
//   4. KeepingReason catches exceptions of every type, and only those that
//      the callable raises. On a raise the reason gets the message of a
//      std::exception (what()), or "errore sconosciuto" for anything else
//      and for an empty what(), so a failure never leaves the reason empty;
//      when the callable answers, the reason stays as it was, so one text
//      can gather the reason of the last failure of several attempts.
// The lock guard of a clsMutex is clsCriticalSection (Clscriticalsection.h).
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace quilbase {

class clsFlagScope {
public:
    explicit clsFlagScope(bool& flag, bool value = true) : flag_(flag), was_(flag) {
        flag_ = value;
    }
    ~clsFlagScope() { flag_ = was_; }
    clsFlagScope(const clsFlagScope&) = delete;
    clsFlagScope& operator=(const clsFlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

// The answer of a clean-up after a failure already told, left unread.
template <class T> constexpr void AfterFailure(T&& /*answer*/) noexcept {}

// The answer of a write whose failure changes nothing shown or kept, left
// unread.
template <class T> constexpr void BestEffort(T&& /*answer*/) noexcept {}

// Runs f; anything it raises is swallowed.
template <class F> void Quietly(F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
    }
}

// The answer of f, or fallback when f raises anything. The fallback comes
// first so that the block reads as the try block it replaces.
template <class F>
std::invoke_result_t<F> Quietly(std::type_identity_t<std::invoke_result_t<F>> fallback, F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (...) {
        return fallback;
    }
}

// The answer of f, or fallback when f raises; then reason (any text that
// takes a const char*) holds why.
template <class Reason, class F>
std::invoke_result_t<F> KeepingReason(std::type_identity_t<std::invoke_result_t<F>> fallback,
                                      Reason& reason, F&& f) {
    try {
        return std::forward<F>(f)();
    } catch (const std::exception& e) {
        reason = *e.what() ? e.what() : "errore sconosciuto";
    } catch (...) {
        reason = "errore sconosciuto";
    }
    return fallback;
}

} // namespace quilbase
