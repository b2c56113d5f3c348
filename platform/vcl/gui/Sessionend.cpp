/*
 * Brings signals and the desktop session's commit request together in Request, which calls the
 * stored function. A signal goes through gWriteEnd, the pipe and the notifier, while the session's
 * request comes straight from Qt. The constructor builds that path from the reading end and
 * installs the handlers last; the destructor restores the old actions first and closes the pipe
 * last.
 */
#include "platform/vcl/gui/Sessionend.h"

#include <QGuiApplication>
#include <QObject>
#include <QSessionManager>
#include <QSocketNotifier>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

// The write end of the live TSessionEnd's pipe, -1 when none lives.
std::atomic<int> gWriteEnd{-1};

void OnSignal(int) {
    // write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const int fd = gWriteEnd.load();
    // A full pipe already holds a request: the byte may be dropped.
    if (fd >= 0 && ::write(fd, "x", 1) < 0) {
    }
    errno = saved;
}

} // namespace

struct TSessionEnd::State {
    std::function<void()> requested;
    int pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QObject> context;
    std::array<struct sigaction, kSignals.size()> previous{};
};

TSessionEnd::TSessionEnd(std::function<void()> requested) : state_(std::make_unique<State>()) {
    state_->requested = std::move(requested);
    if (gWriteEnd.load() >= 0) throw std::logic_error("A TSessionEnd lives already");
    if (::pipe2(state_->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("TSessionEnd: no pipe for the signals");
    state_->notifier =
        std::make_unique<QSocketNotifier>(state_->pipe[0], QSocketNotifier::Read);
    QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [this] {
        char drained[64];
        // Three waiting signals are three bytes, read at once; the next read fails instead of
        // blocking, as the pipe is O_NONBLOCK, and Request runs once.
        while (::read(state_->pipe[0], drained, sizeof drained) > 0) {
        }
        Request();
    });
    // The application can outlive this object: destroying context cuts the connection that
    // captures this.
    state_->context = std::make_unique<QObject>();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, state_->context.get(),
                         [this](QSessionManager&) { Request(); });
    // Set before the handlers are installed, or a signal arriving in between would be lost.
    gWriteEnd.store(state_->pipe[1]);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &state_->previous[i]);
}

TSessionEnd::~TSessionEnd() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &state_->previous[i], nullptr);
    // Cleared before the pipe closes, so the handler has no closed or reused descriptor to write
    // to.
    gWriteEnd.store(-1);
    state_->context.reset();
    state_->notifier.reset();
    ::close(state_->pipe[0]);
    ::close(state_->pipe[1]);
}

void TSessionEnd::Request() {
    if (state_->requested) state_->requested();
}
