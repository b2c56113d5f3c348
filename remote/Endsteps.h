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
//   Reason()      the kept texts, in the order of the steps, separated by
//                 "; "; empty while every step ran through.
//   Raise()       raises the reason as an Exception when a step failed, for
//                 a step of a larger clean-up whose caller writes the log.
//
// Invariants:
//   1. Run runs its step once and lets nothing the step raises go on; the
//      message is that of KeepingReason (QuilBase/Scopes.h), never empty.
//   2. Reason holds only the step names the caller gave and the messages of
//      what was raised: a caller never names a step with a password or key.
//   3. Raise does nothing when every step ran through.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"

#include <utility>

namespace qsockets {

class clsEndSteps {
public:
    template <class F> void Run(const quilbase::clsString& step, F&& f) {
        quilbase::clsString why;
        quilbase::KeepingReason(false, why, [&] {
            std::forward<F>(f)();
            return true;
        });
        if (why.IsEmpty()) return;
        if (!reason_.IsEmpty()) reason_ += "; ";
        reason_ += step + ": " + why;
    }
    const quilbase::clsString& Reason() const { return reason_; }
    bool Failed() const { return !reason_.IsEmpty(); }
    void Raise() const {
        if (Failed()) throw Exception(reason_.ToStd());
    }

private:
    quilbase::clsString reason_;
};

} // namespace qsockets
