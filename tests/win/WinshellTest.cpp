/*
 * Checks how a command line is split into arguments and what ShellExecute answers for files,
 * programs, folders and web addresses. The first test calls SplitCommandLine directly; the others
 * go through ShellExecute, where an answer above 32 means success and a lower one is an error
 * code. What a started program was given is read back through a pipe or a recording opener, so the
 * arguments are compared as they arrived.
 */
#include "win/Winshell.h"

#include "tests/support/EnvScope.h"
#include "tests/support/Fifo.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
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
    // In the fourth case, inside quotes a doubled quote stands for one quote character, so of the
    // three quotes after hi the first two give a character and the third closes the argument.
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(Winshell, MissingFileAnswersFileNotFound) {
    testsupport::TempDir dir;
    EXPECT_EQ(
        ShellExecute(nullptr, "open", dir.File("none.txt").c_str(), "", nullptr, SW_SHOWDEFAULT),
        SE_ERR_FNF);
    // An empty name is answered like a missing file, even with no verb and no parameters.
    EXPECT_EQ(ShellExecute(nullptr, nullptr, "", nullptr, nullptr, SW_SHOWDEFAULT), SE_ERR_FNF);
}

TEST(Winshell, ProgramStartsWithItsArgumentsAndNoShell) {
    testsupport::TempDir dir;
    testsupport::Fifo fifo(dir.File("out"));
    ASSERT_TRUE(fifo.IsOpen());
    std::string script = dir.File("prog.sh");
    // The script ends each argument with a bar, so a wrongly split or joined argument shows in the
    // text; END marks where reading stops.
    testsupport::WriteWholeFile(script, "#!/bin/sh\n{ printf '%s|' \"$@\"; echo END; } > \"" +
                                            fifo.Path() + "\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);

    std::intptr_t rc = ShellExecute(nullptr, nullptr, script.c_str(),
                                    "one \"two words\" $HOME;x \x80", nullptr, SW_SHOWDEFAULT);
    EXPECT_GT(rc, 32);

    std::string got = fifo.ReadUntil("END\n");
    // $HOME and the semicolon arrive as written because no shell reads them. The byte 0x80, the
    // euro sign in Windows-1252, arrives as its three UTF-8 bytes.
    EXPECT_EQ(got, "one|two words|$HOME;x|\xE2\x82\xAC|END\n");
}

// A folder or an address goes to the desktop's opener: the caller hears of
// an opener that ends in failure (no program for it) or is not there at all,
// as Windows answers SE_ERR_NOASSOC.
TEST(Winshell, AnOpenerThatFailsOrIsMissingIsAFailure) {
    struct Case {
        const char* name;
        int exitCode; // -1: no opener on PATH
        bool opened;
    } cases[] = {
        {"opens", 0, true}, {"no program", 3, false}, {"fails", 4, false}, {"missing", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::filesystem::create_directories(dir.File("cartella"));
        std::unique_ptr<testsupport::OpenerRecorder> opener;
        std::unique_ptr<testsupport::EnvScope> path;
        // For -1, PATH names only the folder "vuota", which is never created, so no opener can be
        // found there.
        if (c.exitCode >= 0)
            opener = std::make_unique<testsupport::OpenerRecorder>(dir.File("opener"), c.exitCode);
        else
            path = std::make_unique<testsupport::EnvScope>("PATH", dir.File("vuota").c_str());
        for (const std::string& target : {dir.File("cartella"), std::string("http://esempio.it")}) {
            const std::intptr_t rc =
                ShellExecute(nullptr, nullptr, target.c_str(), "", nullptr, SW_SHOWDEFAULT);
            EXPECT_EQ(rc > 32, c.opened) << target << ": " << rc;
            if (!c.opened) {
                EXPECT_EQ(rc, SE_ERR_NOASSOC) << target;
            }
            // The opener must be given the unchanged target in the failing cases too.
            if (opener) {
                EXPECT_EQ(opener->Next(), target);
            }
        }
    }
}
