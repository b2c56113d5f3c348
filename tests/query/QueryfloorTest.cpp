// A program that holds the SQL floor's library without its start runs no
// statement, and says why at once: the probe (probes/Unflooredprobe.cpp) is
// linked that way and runs in a process of its own.
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

// Occurrences of what in text.
int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(QueryFloor, AProgramWithoutTheFloorSaysSoAtItsFirstStatement) {
    const testsupport::TempDir folder;
    const std::string out = folder.File("out.txt");
    const std::string err = folder.File("err.txt");
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char program[] = NIMBRA_UNFLOORED_PROBE;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));

    const std::string printed = testsupport::ReadWholeFile(out);
    const std::string logged = testsupport::ReadWholeFile(err);
    // Each statement raises, naming the floor that is missing (the first
    // comes from making the archive, which reads its options with one)...
    EXPECT_EQ(WEXITSTATUS(status), 1) << printed << logged;
    EXPECT_EQ(Count(printed, "raised: "), 2) << printed;
    EXPECT_EQ(Count(printed, "nimbra_query_floor"), 2) << printed;
    // ...and standard error says it once, for callers that turn a raise
    // into an answer.
    EXPECT_EQ(Count(logged, "nimbra_query_floor"), 1) << logged;
}

} // namespace
