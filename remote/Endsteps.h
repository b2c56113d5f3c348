// Endsteps: clsEndSteps, the steps of a clean-up that runs as a connection
// or a session ends, outside every destructor.
//
// Such a clean-up has several steps (write the last bytes, close the socket,
// end the session, drop the peer from the list), and each must run even when
// one before it raised: a close that failed must not keep the session alive.
// Nobody waits for the answer of these steps, so what they raise is written
// to the server's log; clsEndSteps runs them and gathers why they failed.
//
//   Run(step, f)  runs f; what it raises is kept as "<step>: <message>".
//   Failed()      whether a step raised.
//   Reason()      the kept texts, in the order of the steps, separated by
//                 "; "; empty while every step ran through.
//   Raise()       raises the reason as an Exception when a step failed, for
//                 a step of a larger clean-up whose caller writes the log.
//
// Invariants:
//   1. Run runs its step once and lets nothing go on: neither what the step
//      raises nor what keeping its reason raises. The message is that of
//      KeepingReason (QuilBase/Scopes.h), never empty; only when the memory
//      to keep it is missing is the step counted as failed without it.
//   2. Reason holds only the step names the caller gave and the messages of
//      what was raised: a caller never names a step with a password or key.
//   3. Raise does nothing when every step ran through.
//   4. Run takes nothing from the heap while its step runs through, so the
//      steps of a clean-up held under a lock go on when memory runs out.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"

#include <utility>

namespace qsockets {

class clsEndSteps {
public:
    // step: a text or a clsString, the step's name.
    template <class Name, class F> void Run(const Name& step, F&& f) noexcept {
        bool ran = false;
        quilbase::Quietly([&] {
            quilbase::clsString why;
            ran = quilbase::KeepingReason(false, why, [&] {
                std::forward<F>(f)();
                return true;
            });
            if (ran) return;
            failed_ = true;
            quilbase::clsString kept = reason_;
            if (!kept.IsEmpty()) kept += "; ";
            kept += step;
            kept += ": ";
            kept += why;
            reason_ = std::move(kept);
        });
        if (!ran) failed_ = true;
    }
    const quilbase::clsString& Reason() const { return reason_; }
    bool Failed() const { return failed_; }
    void Raise() const {
        if (Failed()) throw Exception(reason_.ToStd());
    }

private:
    quilbase::clsString reason_;
    bool failed_ = false;
};

} // namespace qsockets
