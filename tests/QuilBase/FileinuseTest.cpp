// The mark a program leaves beside a file it has open: another open of the
// file is told who holds it, the mark goes when its holder lets go or dies
// (a crash leaves no hold behind), and a folder a save would not write gets
// none.
#include "QuilBase/Fileinuse.h"

#include "tests/support/Fifo.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using quilbase::clsInUseMark;
using quilbase::clsString;
using quilbase::InUseHolder;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChild = "NIMBRA_FILEINUSE_CHILD";
constexpr const char* kPipe = "NIMBRA_FILEINUSE_PIPE";

clsString Cls(const std::string& text) {
    return clsString(text.c_str());
}

TEST(FileInUse, AHeldFileIsToldWithItsHolderAndFreeOnceLetGo) {
    testsupport::TempDir dir;
    const std::string file = dir.File("Nimbra.dat");
    testsupport::WriteWholeFile(file, "archivio");
    const std::time_t before = std::time(nullptr);
    clsInUseMark first;
    ASSERT_EQ(first.Take(Cls(file)), clsInUseMark::Taken::yes);
    EXPECT_EQ(first.Path().ToStd(), file);
    EXPECT_TRUE(fs::exists(file + ".~inuso"));

    // A second open, also of this process, is told who holds it.
    clsInUseMark second;
    InUseHolder holder;
    EXPECT_EQ(second.Take(Cls(file), &holder), clsInUseMark::Taken::heldByOther);
    EXPECT_TRUE(second.Path().IsEmpty());
    EXPECT_EQ(holder.process, static_cast<int>(getpid()));
    EXPECT_FALSE(holder.program.IsEmpty());
    EXPECT_FALSE(holder.computer.IsEmpty());
    EXPECT_GE(holder.since, before);
    EXPECT_TRUE(clsInUseMark::HeldByOther(Cls(file)));
    // Taking it again is no second hold.
    EXPECT_EQ(first.Take(Cls(file)), clsInUseMark::Taken::yes);

    first.Release();
    EXPECT_FALSE(fs::exists(file + ".~inuso"));
    EXPECT_FALSE(clsInUseMark::HeldByOther(Cls(file)));
    EXPECT_EQ(second.Take(Cls(file)), clsInUseMark::Taken::yes);
    EXPECT_EQ(testsupport::ReadWholeFile(file), "archivio") << "the file itself is not touched";
}

// Taking another file lets go of the first.
TEST(FileInUse, AMarkMovesWithItsHolder) {
    testsupport::TempDir dir;
    clsInUseMark mark;
    ASSERT_EQ(mark.Take(Cls(dir.File("a.dat"))), clsInUseMark::Taken::yes);
    ASSERT_EQ(mark.Take(Cls(dir.File("b.dat"))), clsInUseMark::Taken::yes);
    EXPECT_FALSE(clsInUseMark::HeldByOther(Cls(dir.File("a.dat"))));
    EXPECT_FALSE(fs::exists(dir.File("a.dat.~inuso")));
    EXPECT_TRUE(fs::exists(dir.File("b.dat.~inuso")));
}

// A folder a save would not write takes no mark, and keeps nobody off.
TEST(FileInUse, AReadOnlyFolderTakesNoMark) {
    testsupport::TempDir dir;
    const std::string folder = dir.File("sola");
    fs::create_directory(folder);
    // The owner's write bit off: read-only also for root.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    clsInUseMark mark;
    EXPECT_EQ(mark.Take(Cls(folder + "/Nimbra.dat")), clsInUseMark::Taken::noMark);
    chmod(folder.c_str(), 0755);
    EXPECT_FALSE(fs::exists(folder + "/Nimbra.dat.~inuso"));
}

// A holder that ends without letting go (killed, crashed) leaves its mark's
// file, but no hold: the next open takes it over.
TEST(FileInUse, AHolderThatDiesLeavesNoHoldBehind) {
    testsupport::TempDir dir;
    const std::string file = dir.File("Nimbra.dat");
    testsupport::Fifo pipe(dir.File("pronto"));
    ASSERT_TRUE(pipe.IsOpen());
    const testsupport::EnvScope child(kChild, file.c_str());
    const testsupport::EnvScope said(kPipe, pipe.Path().c_str());
    const int pid = testsupport::StartSelf("FileInUseChild.HoldsTheMarkUntilKilled");
    ASSERT_GT(pid, 0);
    const bool ready = pipe.ReadUntil("pronto\n").find("pronto\n") != std::string::npos;
    InUseHolder holder;
    const bool held = clsInUseMark::HeldByOther(Cls(file), &holder);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(ready);
    EXPECT_TRUE(held);
    EXPECT_EQ(holder.process, pid);
    EXPECT_TRUE(fs::exists(file + ".~inuso")) << "a killed holder lets nothing go by itself";

    EXPECT_FALSE(clsInUseMark::HeldByOther(Cls(file)));
    clsInUseMark next;
    ASSERT_EQ(next.Take(Cls(file), &holder), clsInUseMark::Taken::yes);
    InUseHolder now;
    clsInUseMark third;
    EXPECT_EQ(third.Take(Cls(file), &now), clsInUseMark::Taken::heldByOther);
    EXPECT_EQ(now.process, static_cast<int>(getpid())) << "the holder's lines are the new one's";
}

TEST(FileInUseChild, HoldsTheMarkUntilKilled) {
    const char* file = std::getenv(kChild);
    if (!file) GTEST_SKIP() << "runs as the child of FileInUse.AHolderThatDies...";
    clsInUseMark mark;
    ASSERT_EQ(mark.Take(Cls(file)), clsInUseMark::Taken::yes);
    std::ofstream(std::getenv(kPipe)) << "pronto\n" << std::flush;
    // Killed here, the mark still held.
    for (;;)
        pause();
}

} // namespace
