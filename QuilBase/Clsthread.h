// Clsthread: clsThread, the base class of every worker thread of the library.
//
// A subclass implements Execute, the worker body, which runs on its own POSIX
// thread after Start. The object carries two text queues: input (texts for the
// worker) and output (texts from it, what the socket client sends).
//
// Stopping is cooperative: Stop marks the thread as not running and returns at
// once; the body polls ShouldStop and returns. Nothing interrupts or cancels a
// worker (pthread_cancel is never called).
//
// Invariants:
//   1. running is 1 from the moment Start decides to create a worker until
//      Stop, Join, a failed creation, or the worker's own Stop when its body
//      returns; stopRequested is an extra signal that Start clears. A new
//      worker does not set running again, so a Stop made before it got going
//      holds (only a direct ThreadEntry call sets it).
//   2. The two alive tags hold their values from construction until the
//      destructor begins; the worker tests them before and after the body.
//   3. A worker never touches a destroyed object: the destructor marks the
//      thread stopped and waits until every worker of the object has finished
//      with it, unless it runs on one of those workers (a body may delete its
//      own object; nothing of the object is read after that).
//   4. A worker that ends after the object was started again leaves the new
//      worker's running state alone.
//   5. Workers are reclaimed by the system when they end; Join and the
//      destructor wait for them through the object's own bookkeeping, so a
//      thread is never both joined and detached.
//   6. The object a worker runs for is known to that thread alone (a
//      thread-local pointer); no thread reads another's.
//
// Every subclass calls StopAndWait() first in its destructor: by the time
// this base destructor runs, the subclass's members are gone and its virtual
// operations (ShouldStop included) are no longer its own. The base destructor
// waits as well, for bodies that poll only IsAlive(). An object that deletes
// itself from its worker does so only after Start has returned.
#pragma once

#include "QuilBase/Clsmutex.h"
#include "QuilBase/Clsprotected.h"
#include "QuilBase/Clsstring.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <pthread.h>

namespace quilbase {

class clsThread {
public:
    explicit clsThread(const clsString& name);
    clsThread(const clsThread&) = delete;
    clsThread& operator=(const clsThread&) = delete;

    // Virtual operations, in slot order.
    virtual ~clsThread();                                       // 0
    virtual bool Start();                                       // 1
    virtual bool Reserved() { return false; }                   // 2
    virtual bool Stop(bool detach);                             // 3
    virtual bool Join();                                        // 4
    virtual bool IsRunning() const;                             // 5
    virtual bool ShouldStop() const;                            // 6
    virtual bool RequestStop();                                 // 7
    virtual int GetRunning() const;                             // 8
    virtual bool PushInput(const clsString& text);              // 9
    virtual bool PushOutput(const clsString& text, bool frame); // 10
    virtual clsString PopInput();                               // 11
    virtual clsString PopOutput();                              // 12
    virtual bool ClearQueues();                                 // 13
    virtual void OnFinished() {}                                // 14
    virtual bool StopAndDetach();                               // 15
    virtual void Execute() = 0;                                 // 16

    // The worker's steps (tags, Execute, own Stop, OnFinished) for the
    // clsThread at arg; answers null. Null or a dead object: nothing happens.
    static void* ThreadEntry(void* arg);

    // Both tags hold their values: the object is alive. Worker loops may test
    // it on every pass.
    bool IsAlive() const;

    const clsString& Name() const { return name_; }
    // The message of what the last body that raised (Execute, or the steps
    // after it) raised; empty while no body has raised. The raise ends that
    // worker only, as though its body had returned, but without its own Stop.
    clsString Failure() const;

protected:
    // Marks the thread stopped and waits for its workers to finish (not for
    // the calling worker itself). For destructors of subclasses.
    void StopAndWait();

private:
    // Shared by the object and its workers; outlives the object while a
    // worker still runs. Defined in Clsthread.cpp.
    struct Control;

    static void* WorkerMain(void* arg);
    static void RunWorker(clsThread* self, Control& control, std::uint64_t generation);

    std::atomic<std::uint32_t> aliveTag1_;
    std::atomic<std::uint32_t> aliveTag2_;
    clsString name_;
    pthread_t thread_{};
    std::atomic<bool> stopRequested_{false};
    clsMutex startLock_;
    std::atomic<int> running_{0};
    clsProtectedStrings input_;
    clsProtectedStrings output_;

    std::shared_ptr<Control> control_;
    // Counts the workers Start has made; a worker knows its own number.
    std::atomic<std::uint64_t> generation_{0};
};

} // namespace quilbase
