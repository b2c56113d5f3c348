// Thread: TThread, the VCL's worker thread.
//
// A thread object is created suspended or running; its Execute runs once on
// a thread of its own. Stopping is cooperative: Terminate raises a flag that
// Execute polls through Terminated; WaitFor joins the worker.
//
// Invariants:
//   1. Execute runs at most once per object, from the first Resume (or from
//      construction when not suspended) to its return; DoTerminate follows it
//      on the same thread, then Finished turns true.
//   2. Terminated and Finished may be read from any thread.
//   3. Nothing cancels a worker: a thread that never polls Terminated is
//      waited for.
//   4. WaitFor from the worker itself answers at once; from any other thread
//      it joins (once) and answers the return value.
//   5. A derived class calls TerminateAndWait() first in its destructor, so
//      Execute never runs on a half-destroyed object; the base destructor
//      does the same for classes that hold nothing Execute uses.
//   6. When the system refuses a thread (memory, thread limits), Resume
//      throws std::system_error and the object stays unstarted. Tests make
//      starts fail on demand (FailingStarts), as they cannot exhaust the
//      system's threads on purpose.
//   7. What Execute or DoTerminate raises ends the worker, never the process:
//      its message is kept in FatalException (Execute's when both raise), and
//      DoTerminate still runs after an Execute that raised.
#pragma once

#include "platform/vcl/core/Ansistring.h"

#include <atomic>
#include <mutex>
#include <thread>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread {
public:
    explicit TThread(bool createSuspended);
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    virtual ~TThread();

    // The next `count` starts of the whole process fail as refused ones
    // do, for the length of the scope.
    class FailingStarts {
    public:
        explicit FailingStarts(int count);
        ~FailingStarts();
        FailingStarts(const FailingStarts&) = delete;
        FailingStarts& operator=(const FailingStarts&) = delete;
    };

    // Starts a suspended thread; later calls do nothing. Throws
    // std::system_error when the system refuses the thread (invariant 6).
    void Resume();
    void Start() { Resume(); }
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const { return finished_; }
    bool Started() const { return started_; }
    // Joins the worker (when started and not the caller); ReturnValue.
    int WaitFor();
    int ReturnValue() const { return returnValue_; }
    // Why Execute (or DoTerminate) raised; empty when the worker ended
    // normally. Read it once Finished is true or WaitFor has answered.
    const AnsiString& FatalException() const { return fatalException_; }
    void SetReturnValue(int value) { returnValue_ = value; }
    TThreadPriority Priority() const { return priority_; }
    // Kept for the shape of the VCL; the system's scheduler decides.
    void SetPriority(TThreadPriority priority) { priority_ = priority; }

protected:
    virtual void Execute() = 0;
    // After Execute, on the worker; the base does nothing.
    virtual void DoTerminate() {}
    // Terminate, then WaitFor: for destructors of derived classes.
    void TerminateAndWait();

private:
    void Run();

    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> started_{false};
    std::atomic<int> returnValue_{0};
    TThreadPriority priority_ = tpNormal;
    std::mutex joinLock_;
    std::thread worker_;
    // Written by the worker before finished_ turns true.
    AnsiString fatalException_;
};
