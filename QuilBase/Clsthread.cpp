#include "QuilBase/Clsthread.h"

#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Scopes.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace quilbase {

namespace {

constexpr std::uint32_t kAliveTag1 = 0x51544831; // "QTH1"
constexpr std::uint32_t kAliveTag2 = 0x51544832; // "QTH2"
constexpr char kFrameSeparator = 2;

// The object whose worker runs on this thread (null on other threads).
thread_local const clsThread* tCurrentWorker = nullptr;

} // namespace

struct clsThread::Control {
    std::mutex lock;
    std::condition_variable idle;
    int active = 0; // workers that may still touch the object
    // Set when the object's destruction begins; read by a worker after its
    // body, which may have destroyed the object itself.
    std::atomic<bool> dying{false};
    // What the last body that raised said; under lock.
    std::string failure;

    void Begin() {
        std::lock_guard<std::mutex> guard(lock);
        ++active;
    }
    void End() {
        std::lock_guard<std::mutex> guard(lock);
        --active;
        idle.notify_all();
    }
    // Waits until at most `remaining` workers are left.
    void Wait(int remaining) {
        std::unique_lock<std::mutex> guard(lock);
        idle.wait(guard, [&] { return active <= remaining; });
    }
};

namespace {

struct Launch {
    clsThread* self;
    std::shared_ptr<void> control; // keeps the control block alive
    std::uint64_t generation;
};

} // namespace

clsThread::clsThread(const clsString& name)
    : aliveTag1_(kAliveTag1), aliveTag2_(kAliveTag2), name_(name),
      control_(std::make_shared<Control>()) {}

clsThread::~clsThread() {
    aliveTag1_ = 0;
    aliveTag2_ = 0;
    control_->dying = true;
    clsThread::Stop(true);
    // Our own worker cannot wait for itself; it reads nothing of the object
    // once its body has returned here.
    control_->Wait(tCurrentWorker == this ? 1 : 0);
    // The queues, the start lock and the name go in reverse member order:
    // output, input, startLock, name.
}

bool clsThread::IsAlive() const {
    return aliveTag1_.load() == kAliveTag1 && aliveTag2_.load() == kAliveTag2;
}

bool clsThread::Start() {
    const clsCriticalSection guard(startLock_);
    if (guard.Locked() && GetRunning() == 0) {
        stopRequested_ = false;
        running_ = 1;
        std::uint64_t generation = ++generation_;
        auto* launch = new (std::nothrow) Launch{this, control_, generation};
        bool created = false;
        pthread_attr_t attr;
        if (launch && pthread_attr_init(&attr) == 0) {
            // Workers release their resources when they end; Join and the
            // destructor wait through the control block instead.
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            control_->Begin();
            created = pthread_create(&thread_, &attr, &clsThread::WorkerMain, launch) == 0;
            if (!created) control_->End();
            pthread_attr_destroy(&attr);
        }
        if (!created) {
            delete launch;
            running_ = 0;
        }
    }
    return IsRunning();
}

void* clsThread::WorkerMain(void* arg) {
    Launch launch = *static_cast<Launch*>(arg);
    delete static_cast<Launch*>(arg);
    auto control = std::static_pointer_cast<Control>(launch.control);
    tCurrentWorker = launch.self;
    RunWorker(launch.self, *control, launch.generation);
    tCurrentWorker = nullptr;
    control->End();
    return nullptr;
}

void* clsThread::ThreadEntry(void* arg) {
    auto* self = static_cast<clsThread*>(arg);
    if (!self || !self->IsAlive()) return nullptr;
    std::shared_ptr<Control> control = self->control_; // the body may delete self
    self->running_ = 1;
    RunWorker(self, *control, self->generation_.load());
    return nullptr;
}

void clsThread::RunWorker(clsThread* self, Control& control, std::uint64_t generation) {
    if (control.dying || !self->IsAlive()) return;
    // A failing body ends its thread, never the process; running keeps its
    // value and the reason stays for Failure().
    std::string reason;
    const bool finished = quilbase::KeepingReason(false, reason, [&] {
        self->Execute();
        if (control.dying || !self->IsAlive()) return true;
        // A worker of an earlier Start must not stop the current one.
        if (self->generation_.load() == generation) self->Stop(true);
        self->OnFinished();
        return true;
    });
    if (finished) return;
    std::lock_guard<std::mutex> guard(control.lock);
    control.failure = std::move(reason);
}

clsString clsThread::Failure() const {
    std::lock_guard<std::mutex> guard(control_->lock);
    return clsString(std::string_view(control_->failure));
}

bool clsThread::Stop(bool /*detach*/) {
    // Workers are never cancelled or detached here: they end when they next
    // poll ShouldStop, and are reclaimed by the system when they do.
    if (GetRunning() == 0) return true;
    running_ = 0;
    return true;
}

bool clsThread::Join() {
    if (GetRunning() != 1) return false;
    bool error = false;
    if (tCurrentWorker == this)
        error = true; // a worker cannot wait for itself
    else
        control_->Wait(0);
    running_ = 0;
    return error;
}

void clsThread::StopAndWait() {
    Stop(true);
    control_->Wait(tCurrentWorker == this ? 1 : 0);
}

bool clsThread::IsRunning() const {
    return running_.load() != 0;
}

bool clsThread::ShouldStop() const {
    return !IsRunning() || stopRequested_.load();
}

bool clsThread::RequestStop() {
    stopRequested_ = IsRunning();
    return true;
}

int clsThread::GetRunning() const {
    return running_.load();
}

bool clsThread::PushInput(const clsString& text) {
    input_.Push(text);
    return true;
}

bool clsThread::PushOutput(const clsString& text, bool frame) {
    if (!frame) {
        output_.Push(text);
        return true;
    }
    clsString framed = EscapeSeparator(text, kFrameSeparator);
    framed += kFrameSeparator;
    output_.Push(framed);
    return true;
}

clsString clsThread::PopInput() {
    return input_.Pop();
}

clsString clsThread::PopOutput() {
    return output_.Pop();
}

bool clsThread::ClearQueues() {
    input_.Clear();
    output_.Clear();
    return true;
}

bool clsThread::StopAndDetach() {
    return Stop(true);
}

} // namespace quilbase
