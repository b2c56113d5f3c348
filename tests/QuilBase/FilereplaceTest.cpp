// Tests of ReplaceFileSafely. The failure paths matter most: whatever step
// fails, the old file must be there byte for byte and no temporary may stay.
#include "QuilBase/Filereplace.h"
#include "QuilBase/Paths.h"

#include "tests/support/FullDisk.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using quilbase::FileWriter;
using quilbase::ReplaceFileSafely;
using quilbase::ReplaceOptions;
using testsupport::FilesIn;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

constexpr const char* kOld = "the old content, which must survive every failure";

FileWriter Writing(const std::string& bytes) {
    return [bytes](clsFile& file) {
        return bytes.empty() || file.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    };
}

// Stops the replacement before the n-th step its hook sees, as a kill there
// would; the hook is gone with the object.
class KillAtStep {
public:
    explicit KillAtStep(int n) {
        quilbase::SetReplaceStepHook([this, n](int) { return ++seen_ < n; });
    }
    ~KillAtStep() { quilbase::SetReplaceStepHook(nullptr); }
    KillAtStep(const KillAtStep&) = delete;
    KillAtStep& operator=(const KillAtStep&) = delete;

    bool Killed(int n) const { return seen_ >= n; }

private:
    int seen_ = 0;
};

bool IsTemporary(const std::string& name) {
    return name.find(".~new") != std::string::npos;
}

class FileReplace : public ::testing::Test {
protected:
    void SetUp() override { WriteWholeFile(dir.File("a.dat"), kOld); }

    clsString Path(const char* name = "a.dat") const { return clsString(dir.File(name).c_str()); }

    // The old file as it was, and nothing else in the folder.
    void ExpectOldFileAlone() const {
        EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), kOld);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
    }

    TempDir dir;
};

} // namespace

TEST_F(FileReplace, ANewFileIsWrittenAndAnOldOneReplacedKeepingItsPermissions) {
    ASSERT_TRUE(ReplaceFileSafely(Path("b.dat"), Writing("nuovo")));
    EXPECT_EQ(ReadWholeFile(dir.File("b.dat")), "nuovo");

    ASSERT_EQ(chmod(dir.File("a.dat").c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileSafely(Path(), Writing(std::string("x\0y", 3))));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), std::string("x\0y", 3));
    struct stat st {};
    ASSERT_EQ(stat(dir.File("a.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Nothing written is an empty file, not a failure.
    ASSERT_TRUE(ReplaceFileSafely(Path(), Writing("")));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "");
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(FileReplace, TheCheckSeesTheWholeTemporaryBesideTheTarget) {
    clsString seen;
    ReplaceOptions options;
    options.check = [&](const clsString& temporary) {
        seen = temporary;
        // Complete and closed, in the target's folder, the old file untouched.
        EXPECT_EQ(ReadWholeFile(temporary.c_str()), "nuovo");
        EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), kOld);
        return true;
    };
    ASSERT_TRUE(ReplaceFileSafely(Path(), Writing("nuovo"), options));
    EXPECT_EQ(std::string(seen.View().substr(0, dir.File("a.dat.~new").size())),
              dir.File("a.dat.~new"));
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
}

TEST_F(FileReplace, TheCallersFileObjectWritesAndIsClosedAfterwards) {
    clsFile file;
    const clsFile* used = nullptr;
    ASSERT_TRUE(ReplaceFileSafely(Path(), file, [&](clsFile& out) {
        used = &out;
        return out.WriteText("tramite");
    }));
    EXPECT_EQ(used, &file);
    EXPECT_EQ(file.Handle(), nullptr);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "tramite");
}

TEST_F(FileReplace, TheBackupTakesTheOldFileAndNeverReplacesOne) {
    ReplaceOptions options;
    options.backup = Path("a.bak");
    ASSERT_TRUE(ReplaceFileSafely(Path(), Writing("nuovo"), options));
    EXPECT_EQ(ReadWholeFile(dir.File("a.bak")), kOld);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "nuovo");

    // A backup name already taken fails the replacement: both files stay.
    ASSERT_FALSE(ReplaceFileSafely(Path(), Writing("terzo"), options));
    EXPECT_EQ(ReadWholeFile(dir.File("a.bak")), kOld);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "nuovo");
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.bak", "a.dat"}));

    // Without an old file there is nothing to keep.
    options.backup = Path("b.bak");
    ASSERT_TRUE(ReplaceFileSafely(Path("b.dat"), Writing("primo"), options));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.bak", "a.dat", "b.dat"}));
}

TEST_F(FileReplace, AFailedMoveIntoPlaceTakesTheBackupAway) {
    ReplaceOptions options;
    options.backup = Path("a.bak");
    // The temporary vanishes between the check and the move.
    options.check = [](const clsString& temporary) { return quilbase::RemoveFile(temporary); };
    EXPECT_FALSE(ReplaceFileSafely(Path(), Writing("nuovo"), options));
    ExpectOldFileAlone();
}

TEST_F(FileReplace, EveryFailureLeavesTheOldFileAlone) {
    struct Case {
        const char* what;
        FileWriter write;
        std::function<bool(const clsString&)> check;
    };
    const std::string big(4096, 'x');
    const Case cases[] = {
        {"the writer answers false",
         [](clsFile& file) {
             file.WriteText("mezzo");
             return false;
         },
         nullptr},
        {"the check refuses the new content", Writing("nuovo"),
         [](const clsString&) { return false; }},
        // Buffered bytes beyond the limit fail only when they are flushed.
        {"the disk fills up", Writing(big), nullptr},
        {"no writer", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceOptions options;
        options.backup = Path("a.bak");
        options.check = c.check;
        testsupport::FullDisk disk(1024);
        ASSERT_TRUE(disk.Active());
        EXPECT_FALSE(ReplaceFileSafely(Path(), c.write, options));
        ExpectOldFileAlone();
    }
    EXPECT_FALSE(ReplaceFileSafely(clsString(), Writing("x")));
    EXPECT_FALSE(ReplaceFileSafely(Path("manca/a.dat"), Writing("x")));
    ExpectOldFileAlone();
}

TEST_F(FileReplace, AnExceptionOfTheWriterPassesThroughAndLeavesNoTemporary) {
    clsFile file;
    EXPECT_THROW(ReplaceFileSafely(Path(), file,
                                   [](clsFile& out) -> bool {
                                       out.WriteText("mezzo");
                                       throw std::runtime_error("writer failed");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(file.Handle(), nullptr);
    ExpectOldFileAlone();
}

TEST_F(FileReplace, AReadOnlyFolderRefusesAlsoForRoot) {
    // Others may pass through the folder, so only its write permission decides.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    {
        testsupport::NoRootFileRights user;
        ASSERT_TRUE(ReplaceFileSafely(Path("b.dat"), Writing("scrivibile")));
    }
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    bool replaced = true;
    {
        testsupport::NoRootFileRights user;
        replaced = ReplaceFileSafely(Path(), Writing("nuovo"));
    }
    chmod(dir.Path().c_str(), 0755);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), kOld);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(FileReplace, AKillAtAnyStepLeavesTheOldFileOrTheNewOneAtThePath) {
    std::set<std::string> outcomes;
    bool finished = false;
    for (int n = 1; !finished && n < 40; ++n) {
        SCOPED_TRACE("killed at the hook's call " + std::to_string(n));
        const std::string folder = dir.File("k" + std::to_string(n));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/a.dat";
        WriteWholeFile(path, kOld);
        // Left by an earlier kill, so its removal is swept too.
        WriteWholeFile(path + ".~new0000ABCD", "mezzo");
        ReplaceOptions options;
        options.backup = clsString((folder + "/a.bak").c_str());
        {
            KillAtStep kill(n);
            const bool saved =
                ReplaceFileSafely(clsString(path.c_str()), Writing("nuovo"), options);
            finished = !kill.Killed(n);
            EXPECT_EQ(saved, finished);
        }
        const std::string left = ReadWholeFile(path);
        ASSERT_TRUE(left == kOld || left == "nuovo") << "the path holds \"" << left << '"';
        outcomes.insert(left);
        if (finished) break;

        // The next save succeeds and clears what the killed one left.
        options.backup = clsString((folder + "/a.bak2").c_str());
        ASSERT_TRUE(ReplaceFileSafely(clsString(path.c_str()), Writing("terzo"), options));
        EXPECT_EQ(ReadWholeFile(path), "terzo");
        EXPECT_EQ(ReadWholeFile(folder + "/a.bak2"), left);
        const std::vector<std::string> files = FilesIn(folder);
        EXPECT_EQ(std::count_if(files.begin(), files.end(), IsTemporary), 0);
        if (std::find(files.begin(), files.end(), "a.bak") != files.end()) {
            EXPECT_EQ(ReadWholeFile(folder + "/a.bak"), kOld);
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(outcomes, (std::set<std::string>{kOld, "nuovo"}));
}

// The same sweep with a real kill: the child process dies by SIGKILL at its
// n-th step, or halfway through its writing, with whatever it had buffered.
TEST_F(FileReplace, AProcessKilledWhileSavingLeavesTheOldFileOrTheNewOne) {
    const std::string big(3 * 65536, 'n'); // more than one buffer's worth
    bool finished = false;
    for (int n = 0; !finished && n < 40; ++n) {
        SCOPED_TRACE("killed at the hook's call " + std::to_string(n) + " (0: while writing)");
        const std::string folder = dir.File("p" + std::to_string(n));
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string path = folder + "/a.dat";
        WriteWholeFile(path, kOld);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int calls = 0;
            quilbase::SetReplaceStepHook([&calls, n](int) {
                if (++calls == n) raise(SIGKILL);
                return true;
            });
            ReplaceOptions options;
            options.backup = clsString((folder + "/a.bak").c_str());
            const FileWriter write = [&big, n](clsFile& file) {
                const int half = static_cast<int>(big.size() / 2);
                if (!file.WriteBytes(big.data(), half)) return false;
                if (n == 0) raise(SIGKILL);
                return file.WriteBytes(big.data() + half, static_cast<int>(big.size()) - half);
            };
            _exit(ReplaceFileSafely(clsString(path.c_str()), write, options) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        const std::string left = ReadWholeFile(path);
        ASSERT_TRUE(left == kOld || left == big) << "the path holds " << left.size() << " bytes";
        EXPECT_EQ(left == big, finished);

        ASSERT_TRUE(ReplaceFileSafely(clsString(path.c_str()), Writing("terzo")));
        const std::vector<std::string> files = FilesIn(folder);
        EXPECT_EQ(std::count_if(files.begin(), files.end(), IsTemporary), 0);
    }
    EXPECT_TRUE(finished);
}

TEST_F(FileReplace, TheTemporariesOfAKilledSaveGoAtTheNextSaveAndNothingElse) {
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"a.dat.~new0123ABCD", true},
        {"a.dat.~new89ABCDEF", true},
        // Not a name this routine gives a temporary of a.dat.
        {"a.dat.~new0123abcd", false},
        {"a.dat.~new0123ABC", false},
        {"a.dat.~new0123ABCDE", false},
        {"a.dat.~old0123ABCD", false},
        {"b.dat.~new0123ABCD", false},
        {"xa.dat.~new0123ABCD", false},
        {"a.dat.bak", false},
    };
    std::vector<std::string> kept{"a.dat"};
    for (const Case& c : cases) {
        WriteWholeFile(dir.File(c.name), "vecchio");
        if (!c.removed) kept.push_back(c.name);
    }
    // A folder of a temporary's name is never taken for one.
    ASSERT_EQ(mkdir(dir.File("a.dat.~new00000000").c_str(), 0755), 0);
    kept.push_back("a.dat.~new00000000");
    std::sort(kept.begin(), kept.end());

    ASSERT_TRUE(ReplaceFileSafely(Path(), Writing("nuovo")));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "nuovo");
    EXPECT_EQ(FilesIn(dir.Path()), kept);
    for (const Case& c : cases) {
        if (!c.removed) {
            EXPECT_EQ(ReadWholeFile(dir.File(c.name)), "vecchio") << c.name;
        }
    }
}

TEST_F(FileReplace, AReadOnlyFileIsKeptAlsoForRoot) {
    // The owner's write bit decides, whoever runs the save.
    for (const mode_t mode : {0444, 0400, 0466}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(dir.File("a.dat").c_str(), mode), 0);
        ReplaceOptions options;
        options.backup = Path("a.bak");
        EXPECT_FALSE(ReplaceFileSafely(Path(), Writing("nuovo"), options));
        ExpectOldFileAlone();
        struct stat st {};
        ASSERT_EQ(stat(dir.File("a.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
    // Writable by its owner again, it is replaced.
    ASSERT_EQ(chmod(dir.File("a.dat").c_str(), 0644), 0);
    EXPECT_TRUE(ReplaceFileSafely(Path(), Writing("nuovo")));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "nuovo");
}

TEST_F(FileReplace, WhereNoLinkCanBeMadeTheBackupIsACopy) {
    // A second file system: a link of the old file cannot reach it.
    std::string other = "/dev/shm/nimbra-test-XXXXXX";
    struct stat here {};
    struct stat there {};
    if (stat(dir.Path().c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
        here.st_dev == there.st_dev || !mkdtemp(other.data()))
        GTEST_SKIP() << "no second file system to put the backup on";
    ASSERT_EQ(chmod(dir.File("a.dat").c_str(), 0640), 0);
    ReplaceOptions options;
    options.backup = clsString((other + "/a.bak").c_str());
    const bool saved = ReplaceFileSafely(Path(), Writing("nuovo"), options);
    const std::string backup = ReadWholeFile(other + "/a.bak");
    struct stat st {};
    const bool made = stat((other + "/a.bak").c_str(), &st) == 0;
    // A taken backup name is never replaced by the copy.
    const bool again = ReplaceFileSafely(Path(), Writing("terzo"), options);
    const std::string after = ReadWholeFile(other + "/a.bak");
    unlink((other + "/a.bak").c_str());
    rmdir(other.c_str());

    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "nuovo");
    EXPECT_EQ(backup, kOld);
    ASSERT_TRUE(made);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(again);
    EXPECT_EQ(after, kOld);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "nuovo");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
}

// Two saves of one file at once (two programs on one archive): the second
// took the first's temporary, still being written, for one a killed save
// left and removed it, so the first failed with "la cartella non esiste".
// A temporary a live save holds is never removed; both saves complete.
TEST_F(FileReplace, ASaveNeverRemovesTheTemporaryOfAnotherSaveStillWriting) {
    bool inner = false;
    const bool outer = ReplaceFileSafely(Path(), [&](clsFile& file) {
        // Halfway through the first save's writing, the second runs whole.
        if (!file.WriteBytes("pri", 3)) return false;
        inner = ReplaceFileSafely(Path(), Writing("secondo"));
        return file.WriteBytes("mo", 2);
    });
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer) << "errno " << errno;
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "primo") << "the later move wins";
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
}

// A save that reaches its temporary's check or its move while another
// sweeps: the temporary is held until it is moved, not only while written.
TEST_F(FileReplace, ATemporaryIsHeldUntilItIsMoved) {
    bool inner = false;
    ReplaceOptions options;
    options.check = [&](const clsString&) {
        inner = ReplaceFileSafely(Path(), Writing("secondo"));
        return true;
    };
    EXPECT_TRUE(ReplaceFileSafely(Path(), Writing("primo"), options));
    EXPECT_TRUE(inner);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "primo");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
}

// Every state of a file's place that keeps it from being written is told
// apart before anything is written, with the errno of invariant 8, and
// nothing in the folder changes. Read-only states are made by the owner's
// write bit, so root is refused too.
TEST_F(FileReplace, WhatBlocksAReplacementIsToldBeforeAnythingIsWritten) {
    using quilbase::ReplaceBlock;
    const struct {
        const char* what;
        std::string path;
        std::function<void()> make;
        std::function<void()> undo;
        ReplaceBlock block;
        int error;
        std::string folder; // BlockingFolder
    } cases[] = {
        {"a new file", dir.File("nuovo.dat"), [] {}, [] {}, ReplaceBlock::none, 0, dir.Path()},
        {"a writable file", dir.File("a.dat"), [] {}, [] {}, ReplaceBlock::none, 0, dir.Path()},
        {"a read-only file", dir.File("a.dat"),
         [&] { chmod(dir.File("a.dat").c_str(), 0444); },
         [&] { chmod(dir.File("a.dat").c_str(), 0644); }, ReplaceBlock::fileReadOnly, EACCES,
         dir.Path()},
        {"a read-only folder", dir.File("sola/a.dat"),
         [&] {
             mkdir(dir.File("sola").c_str(), 0755);
             WriteWholeFile(dir.File("sola/a.dat"), kOld);
             chmod(dir.File("sola").c_str(), 0555);
         },
         [&] { chmod(dir.File("sola").c_str(), 0755); }, ReplaceBlock::folderReadOnly, EACCES,
         dir.File("sola")},
        {"a folder in its place", dir.File("cartella.dat"),
         [&] { mkdir(dir.File("cartella.dat").c_str(), 0755); }, [] {},
         ReplaceBlock::folderAtPath, EISDIR, dir.Path()},
        {"its folder a file", dir.File("a.dat/b.dat"), [] {}, [] {}, ReplaceBlock::folderIsFile,
         ENOTDIR, dir.File("a.dat")},
        {"deeper under a file", dir.File("a.dat/c/b.dat"), [] {}, [] {},
         ReplaceBlock::folderIsFile, ENOTDIR, dir.File("a.dat")},
        {"its folder missing", dir.File("manca/b.dat"), [] {}, [] {},
         ReplaceBlock::folderMissing, ENOENT, dir.File("manca")},
        // As found: a link to a file on a disk not mounted was replaced by
        // a plain file, or a new file was made where it led.
        {"a link to no file", dir.File("link.dat"),
         [&] { symlink(dir.File("nessuno.dat").c_str(), dir.File("link.dat").c_str()); },
         [&] { unlink(dir.File("link.dat").c_str()); }, ReplaceBlock::linkToNothing, ENOLINK,
         dir.Path()},
        {"a link into a missing folder", dir.File("link.dat"),
         [&] { symlink("manca/a.dat", dir.File("link.dat").c_str()); },
         [&] { unlink(dir.File("link.dat").c_str()); }, ReplaceBlock::linkToNothing, ENOLINK,
         dir.File("manca")},
        {"links in a circle", dir.File("link.dat"),
         [&] {
             symlink("giro.dat", dir.File("link.dat").c_str());
             symlink("link.dat", dir.File("giro.dat").c_str());
         },
         [&] {
             unlink(dir.File("link.dat").c_str());
             unlink(dir.File("giro.dat").c_str());
         },
         ReplaceBlock::linkToNothing, ENOLINK, dir.Path()},
        {"a link to a read-only file", dir.File("link.dat"),
         [&] {
             symlink("a.dat", dir.File("link.dat").c_str());
             chmod(dir.File("a.dat").c_str(), 0444);
         },
         [&] {
             unlink(dir.File("link.dat").c_str());
             chmod(dir.File("a.dat").c_str(), 0644);
         },
         ReplaceBlock::fileReadOnly, EACCES, dir.Path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::vector<std::string> before = FilesIn(dir.Path());
        const clsString path(c.path.c_str());
        EXPECT_EQ(quilbase::BlockOf(path), c.block);
        EXPECT_EQ(quilbase::BlockError(c.block), c.error);
        EXPECT_EQ(quilbase::BlockingFolder(path).ToStd(), c.folder);
        if (c.block != ReplaceBlock::none) {
            errno = 0;
            EXPECT_FALSE(ReplaceFileSafely(path, Writing("nuovo")));
            EXPECT_EQ(errno, c.error);
            EXPECT_EQ(FilesIn(dir.Path()), before);
            EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), kOld);
        }
        c.undo();
    }
}

// A symbolic link is written through, as a person who put the archive on
// another disk and left a link in its place expects: as found, the first
// save replaced the link by a plain file, the file it led to stopped
// receiving the work and the link became the backup. Now the file it leads
// to is replaced in its own folder, with its temporary and its backup
// beside it, and the link stays.
TEST_F(FileReplace, ALinkIsWrittenThroughAndStays) {
    const struct {
        const char* what;
        std::string link;   // what is written
        std::string target; // as the link stands (relative to its folder, or absolute)
        std::string chain;  // a second link between them, when not empty
    } cases[] = {
        {"an absolute link", dir.File("qui/a.dat"), dir.File("altrove/a.dat"), ""},
        {"a relative link", dir.File("qui/a.dat"), "../altrove/a.dat", ""},
        {"a link to a link", dir.File("qui/a.dat"), "b.dat", "../altrove/a.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        const auto in = [&](const std::string& name) { return place.File(name.c_str()); };
        mkdir(in("qui").c_str(), 0755);
        mkdir(in("altrove").c_str(), 0755);
        WriteWholeFile(in("altrove/a.dat"), kOld);
        const std::string link = in("qui/a.dat");
        std::string target = c.target;
        if (target.rfind(dir.Path(), 0) == 0) target = in("altrove/a.dat");
        if (c.chain.empty()) {
            ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        } else {
            ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
            ASSERT_EQ(symlink(c.chain.c_str(), in("qui/b.dat").c_str()), 0);
        }
        EXPECT_EQ(quilbase::FileBehind(link.c_str()).ToStd(), in("altrove/a.dat"));
        quilbase::FileStamp before, written, after;
        ASSERT_TRUE(quilbase::StampOf(link.c_str(), before));
        ReplaceOptions options;
        options.backup = in("altrove/a.~1_1").c_str();
        options.unchangedSince = before;
        options.written = &written;
        ASSERT_TRUE(ReplaceFileSafely(link.c_str(), Writing("nuovo"), options));
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_EQ(ReadWholeFile(in("altrove/a.dat")), "nuovo");
        EXPECT_EQ(ReadWholeFile(in("altrove/a.~1_1")), kOld);
        EXPECT_EQ(FilesIn(in("altrove")), (std::vector<std::string>{"a.dat", "a.~1_1"}));
        EXPECT_EQ(FilesIn(in("qui")).size(), c.chain.empty() ? 1u : 2u);
        ASSERT_TRUE(quilbase::StampOf(link.c_str(), after));
        EXPECT_EQ(written, after) << "the stamp given is the new file's";
    }
}

// A file that is not the one its caller last saw is never replaced: as
// found, a second program saved its stale copy over the first one's work.
// Checked before anything is written and again just before the move, so a
// save made meanwhile is kept too.
TEST_F(FileReplace, AFileChangedSinceItWasSeenIsNeverReplaced) {
    const struct {
        const char* what;
        // When the other program's work reaches the file: before the call,
        // or at the step the hook sees.
        int step;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"written again in place", 0,
         [](const std::string& path) { WriteWholeFile(path, "un altro lavoro"); }},
        {"another file moved in its place", 0,
         [](const std::string& path) {
             WriteWholeFile(path + ".altro", "un altro lavoro");
             rename((path + ".altro").c_str(), path.c_str());
         }},
        {"saved while this one wrote", 9,
         [](const std::string& path) {
             WriteWholeFile(path + ".altro", "un altro lavoro");
             rename((path + ".altro").c_str(), path.c_str());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(dir.File("a.dat"), kOld);
        quilbase::FileStamp seen;
        ASSERT_TRUE(quilbase::StampOf(Path(), seen));
        // A file written within the same clock tick keeps its time: the
        // size tells it here.
        if (c.step == 0) c.change(dir.File("a.dat"));
        quilbase::SetReplaceStepHook([&](int step) {
            if (step == c.step) c.change(dir.File("a.dat"));
            return true;
        });
        ReplaceOptions options;
        options.backup = Path("a.~1_1");
        options.unchangedSince = seen;
        errno = 0;
        EXPECT_FALSE(ReplaceFileSafely(Path(), Writing("nuovo"), options));
        EXPECT_EQ(errno, ESTALE);
        quilbase::SetReplaceStepHook(nullptr);
        EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "un altro lavoro");
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
    }
    // No file there is no work to lose; an unchanged file is replaced.
    quilbase::FileStamp seen;
    ASSERT_TRUE(quilbase::StampOf(Path(), seen));
    ReplaceOptions options;
    options.unchangedSince = seen;
    EXPECT_TRUE(ReplaceFileSafely(Path(), Writing("nuovo"), options));
    ASSERT_EQ(unlink(dir.File("a.dat").c_str()), 0);
    EXPECT_TRUE(ReplaceFileSafely(Path(), Writing("di nuovo"), options));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), "di nuovo");
}

// A file of a long name, one the system takes (as found: an archive of a
// 245-byte name opened, and no save of it could be made, its temporary's
// name being too long, so the work was lost at the close). The temporary
// takes a shorter name; what a killed save left of it goes at the next.
TEST_F(FileReplace, AFileOfALongNameIsReplacedAndItsTemporariesAreFound) {
    const std::string name = std::string(241, 'A') + ".dat";
    const std::string path = dir.File(name.c_str());
    WriteWholeFile(path, kOld);
    {
        KillAtStep kill(5);
        EXPECT_FALSE(ReplaceFileSafely(path.c_str(), Writing("interrotto")));
    }
    EXPECT_EQ(FilesIn(dir.Path()).size(), 3u) << "the killed save's temporary";
    ReplaceOptions options;
    options.backup = dir.File((std::string(241, 'A') + ".~1_1").c_str()).c_str();
    ASSERT_TRUE(ReplaceFileSafely(path.c_str(), Writing("nuovo"), options)) << errno;
    EXPECT_EQ(ReadWholeFile(path), "nuovo");
    const std::vector<std::string> files = FilesIn(dir.Path());
    EXPECT_TRUE(std::none_of(files.begin(), files.end(), IsTemporary))
        << "the killed save's temporary went";
    EXPECT_EQ(quilbase::FitFileName(std::string(300, 'B').c_str(), ".dat").ToStd().size(), 251u);
    EXPECT_EQ(quilbase::FitFileName("breve", ".dat").ToStd(), "breve");
}
