// Childrun: this test program started again as a child process with one test
// selected, for what only a new process shows (objects built before main,
// the loader's search path at start, values that must outlive a process).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Starts this program with the arguments and the environment of this process
// (GTEST_FILTER replaced by filter, so the arguments are the child's own) and
// waits for it; its exit code, -1 when it did not start or did not exit.
int RunSelf(const std::string& filter, const std::vector<std::string>& arguments = {});

// The same start without waiting: the child's process id, -1 when it did not
// start. The caller waits for it (waitpid, or ExitCodeOf).
int StartSelf(const std::string& filter, const std::vector<std::string>& arguments = {});

// Waits for the child to end: its exit code, -1 when it did not exit of
// itself. A child that does not end within the hang bound (a box waiting
// for nobody) is killed.
int ExitCodeOf(int pid);

} // namespace testsupport
