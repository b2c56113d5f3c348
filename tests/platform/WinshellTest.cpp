/*
 * Checks command-line splitting and program launch with Windows semantics on a POSIX system. The
 * splitting test is a table of texts and expected arguments. The launch test runs a real shell
 * script that writes its arguments into a named pipe, and compares the bytes read back, so
 * quoting, character conversion and the absence of a shell are seen together.
 */
#include "platform/win/Winshell.h"

#include "tests/support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(Winshell, SplitCommandLineFollowsTheWindowsRules) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"  a  b\t c ", {"a", "b", "c"}},
        {"\"C:\\dati\\file uno.txt\"", {"C:\\dati\\file uno.txt"}},
        {"\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
        {"a\\\\\"b c\"", {"a\\b c"}},         // two backslashes and a quote: one backslash
        {"a\\\"b", {"a\"b"}},                 // an escaped quote
        {"\"\"", {""}},                       // an empty argument survives
        {"a;rm -rf x", {"a;rm", "-rf", "x"}}, // no shell: ";" is only a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(Winshell, MissingFileAnswersFileNotFound) {
    testsupport::TempDir dir;
    EXPECT_EQ(
        ShellExecute(nullptr, "open", dir.File("none.txt").c_str(), "", nullptr, SW_SHOWDEFAULT),
        SE_ERR_FNF);
    // An empty path gives the same answer as a path that names no file.
    EXPECT_EQ(ShellExecute(nullptr, nullptr, "", nullptr, nullptr, SW_SHOWDEFAULT), SE_ERR_FNF);
}

TEST(Winshell, ProgramStartsWithItsArgumentsAndNoShell) {
    testsupport::TempDir dir;
    std::string fifo = dir.File("out");
    // The pipe has to exist before the script runs, or its redirection would create an ordinary
    // file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string script = dir.File("prog.sh");
    testsupport::WriteWholeFile(script, "#!/bin/sh\n{ printf '%s|' \"$@\"; echo END; } > \"" +
                                            fifo + "\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    // Opened first, so the program's open for writing does not wait for us.
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);

    // The quoted pair must arrive as one argument and $HOME;x unexpanded. Byte 80 is the euro sign
    // in Windows-1252 and is expected as its three UTF-8 bytes.
    std::intptr_t rc = ShellExecute(nullptr, nullptr, script.c_str(),
                                    "one \"two words\" $HOME;x \x80", nullptr, SW_SHOWDEFAULT);
    EXPECT_GT(rc, 32);

    std::string got;
    while (got.find("END\n") == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        // A safety net for a program that never writes, not a timing.
        if (poll(&p, 1, 20000) <= 0) break;
        char buffer[256];
        // The descriptor does not block, so a negative result just polls again. Zero after some
        // data means the writer has closed.
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 && !got.empty())
            break;
    }
    close(fd);
    EXPECT_EQ(got, "one|two words|$HOME;x|\xE2\x82\xAC|END\n");
}
