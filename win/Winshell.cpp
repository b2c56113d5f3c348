#include "win/Winshell.h"

#include "win/Winpath.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// "http://...", "mailto:...": a scheme of two letters or more (so "C:" is not one).
bool IsAddress(std::string_view text) {
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        bool other = i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.');
        if (!letter && !other) return false;
    }
    return true;
}

// How long the opener is given to fail. Openers that find a program hand
// the file over and end at once, or wait for that program: one still running
// then has found its program.
std::atomic<std::int64_t> openerPatienceMs{3000};

// A started process, as its reaper thread sees it end.
struct Child {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int status = 0;
};

// Starts argv[0] (searched in PATH when search is set); null when it could not start.
std::shared_ptr<Child> Spawn(const std::vector<std::string>& args, const std::string& directory,
                             bool search) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    int rc = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                    : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return nullptr;
    auto child = std::make_shared<Child>();
    std::thread([pid, child] {
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
        const std::lock_guard<std::mutex> lock(child->mutex);
        child->done = true;
        child->status = status;
        child->ended.notify_all();
    }).detach();
    return child;
}

// Hands target to xdg-open: 42 when it opened it (or is still at it when
// its time is up), SE_ERR_NOASSOC when there is no opener or it ended in
// failure (no program for such a file).
std::intptr_t Open(const std::string& target, const std::string& directory) {
    const std::shared_ptr<Child> child = Spawn({"xdg-open", target}, directory, true);
    if (!child) return SE_ERR_NOASSOC;
    std::unique_lock<std::mutex> lock(child->mutex);
    const std::chrono::milliseconds patience{openerPatienceMs.load()};
    if (!child->ended.wait_for(lock, patience, [&] { return child->done; })) return 42;
    const bool opened = WIFEXITED(child->status) && WEXITSTATUS(child->status) == 0;
    return opened ? 42 : SE_ERR_NOASSOC;
}

} // namespace

std::chrono::milliseconds SetOpenerPatience(std::chrono::milliseconds patience) {
    return std::chrono::milliseconds{openerPatienceMs.exchange(patience.count())};
}

std::vector<std::string> SplitCommandLine(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
            ++i;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            std::size_t n = 0;
            while (i < text.size() && text[i] == '\\')
                ++n, ++i;
            if (i < text.size() && text[i] == '"') {
                current.append(n / 2, '\\');
                if (n % 2) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArg) args.push_back(current);
    return args;
}

std::intptr_t ShellExecute(HWND, const char*, const char* file, const char* parameters,
                           const char* directory, int) {
    if (!file || !*file) return SE_ERR_FNF;
    std::string dir = directory && *directory ? OsPath(directory) : std::string();
    if (IsAddress(file)) return Open(Cp1252ToUtf8(file), dir);

    std::string path = OsPath(file);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return SE_ERR_FNF;
    if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) {
        std::vector<std::string> args{path};
        for (std::string& a : SplitCommandLine(parameters ? parameters : ""))
            args.push_back(Cp1252ToUtf8(a));
        return Spawn(args, dir, false) ? 42 : SE_ERR_ACCESSDENIED;
    }
    return Open(path, dir);
}
