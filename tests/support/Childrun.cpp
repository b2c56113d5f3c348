/*
 * Starts the running executable again as a child and turns its wait status into an exit code.
 * StartSelf builds the arguments and environment; RunSelf waits with no time limit, while
 * ExitCodeOf sets one. Either wait reaps the child, so a pid is good for one wait.
 */
#include "tests/support/Childrun.h"

#include "tests/support/Hangbound.h"

#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

int StartSelf(const std::string& filter, const std::vector<std::string>& arguments) {
    char self[4096] = {};
    // readlink writes no terminator; the zeroed last byte supplies it.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
    std::vector<std::string> texts{self};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into texts, which must not change from here to the spawn.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    std::string selected = "GTEST_FILTER=" + filter;
    std::vector<char*> envp;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "GTEST_FILTER=", 13) != 0) envp.push_back(*entry);
    envp.push_back(selected.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

int RunSelf(const std::string& filter, const std::vector<std::string>& arguments) {
    const pid_t pid = StartSelf(filter, arguments);
    if (pid < 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int ExitCodeOf(int pid) {
    // A pidfd turns readable when the process ends, giving the wait a timeout that waitpid lacks.
    const int ends = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (ends >= 0) {
        pollfd ended{ends, POLLIN, 0};
        if (poll(&ended, 1, kHangBoundMs) <= 0) kill(pid, SIGKILL);
        close(ends);
    }
    // Reaps a killed child too; ended by a signal, it yields -1.
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace testsupport
