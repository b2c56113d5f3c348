// The reason a save of the archive component gives its caller when it fails
// (GetSaveError), for each way a file cannot be written, through each of the
// saves; a save that succeeds clears it.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Tcplogtarget.h"
#include "components/data/Zorvanarchive.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

namespace fs = std::filesystem;

class SaveReason : public ::testing::Test {
protected:
    void SetUp() override {
        clsArchivio engine;
        ASSERT_NE(testsupport::AddTable(engine, "Clienti", "Nome", "T"), nullptr);
        ASSERT_TRUE(
            engine.SaveAs(Path("a.qvx"), 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
        archive.SetArchive(Path("a.qvx"));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }

    clsString Path(const char* name) const { return clsString(dir.File(name).c_str()); }

    testsupport::TempDir dir;
    TZorvanArchive archive{nullptr};
};

// How the target is made unwritable, and the reason the caller gets.
struct Unwritable {
    const char* what;
    const char* target;
    void (*make)(const std::string& path);
    const char* reason;
};

const Unwritable kUnwritable[] = {
    {"its folder is not there", "manca/b.qvx", [](const std::string&) {}, "la cartella non esiste"},
    {"the file there is read-only", "b.qvx",
     [](const std::string& path) {
         fs::copy_file(path.substr(0, path.size() - 5) + "a.qvx", path);
         fs::permissions(path, fs::perms::owner_read);
     },
     "il file o la sua cartella sono in sola lettura"},
    {"a folder stands in its place", "b.qvx",
     [](const std::string& path) { fs::create_directory(path); },
     "al suo posto c'\xE8 una cartella"},
};

TEST_F(SaveReason, EachSaveThatFailsTellsWhyAndASaveThatSucceedsClearsIt) {
    for (const Unwritable& c : kUnwritable) {
        SCOPED_TRACE(c.what);
        const std::string target = dir.File(c.target);
        fs::remove_all(dir.File("b.qvx"));
        c.make(target);

        EXPECT_FALSE(archive.SaveAs(clsString(target.c_str()), {}));
        EXPECT_EQ(archive.GetSaveError().ToStd(), c.reason) << "save as";
        EXPECT_EQ(archive.GetArchive(), Path("a.qvx"));

        ASSERT_TRUE(archive.Save(false));
        EXPECT_EQ(archive.GetSaveError().ToStd(), "");

        EXPECT_FALSE(archive.ExportArchive(clsString(target.c_str()), "Clienti"));
        EXPECT_EQ(archive.GetSaveError().ToStd(), c.reason) << "export";
        if (fs::is_regular_file(target)) fs::permissions(target, fs::perms::owner_all);
    }
    // The ordinary save onto a file made read-only.
    fs::permissions(dir.File("a.qvx"), fs::perms::owner_read);
    EXPECT_FALSE(archive.Save(false));
    EXPECT_EQ(archive.GetSaveError().ToStd(), "il file o la sua cartella sono in sola lettura");
    fs::permissions(dir.File("a.qvx"), fs::perms::owner_all);
}

// A log target whose line cannot be sent.
class BrokenLog : public clsTcpLogTarget {
public:
    bool GetConnected() const override { return true; }
    bool SendMessage(const clsString&) override { throw std::runtime_error("rete caduta"); }
};

// The copy to another file keeps, as the saves do, what was raised on its
// way. Before, it answered -1 with GetSaveError empty.
TEST_F(SaveReason, ACopyKeepsWhatWasRaisedOnItsWay) {
    BrokenLog log;
    archive.SetTcpLog(&log);
    EXPECT_EQ(archive.CopyToQvx(Path("b.qvx"), false), -1);
    EXPECT_EQ(archive.GetSaveError().ToStd(), "rete caduta");
    archive.SetTcpLog(nullptr);
    ASSERT_TRUE(archive.Save(false));
    EXPECT_EQ(archive.GetSaveError().ToStd(), "");
}

// A file whose header states fewer tables than it holds loads as the
// engine answers it (connected, flagged damaged), but no save of the
// component goes over it: the tables it did not read are still in its
// bytes. Before, any save wrote what was read over the whole file.
TEST_F(SaveReason, AFileThatLoadedOnlyInPartIsNeverWrittenOver) {
    archive.SetConnected(false);
    const std::string damaged = dir.File("a.qvx");
    const std::string bytes = testsupport::WithTableCount(testsupport::ReadWholeFile(damaged), 0);
    testsupport::WriteWholeFile(damaged, bytes);
    archive.SetArchive(Path("a.qvx"));
    archive.SetConnected(true);
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_TRUE(archive.IsCorrupted());
    EXPECT_EQ(archive.GetDamagedFile(), Path("a.qvx"));
    archive.SetModified(true);
    const struct {
        const char* what;
        std::function<bool()> save;
    } saves[] = {
        {"Save", [&] { return archive.Save(false); }},
        {"SaveAs onto its path", [&] { return archive.SaveAs(Path("a.qvx"), {}); }},
        {"SaveAs through another spelling of it",
         [&] { return archive.SaveAs(Path("./a.qvx"), {}); }},
        {"ExportArchive", [&] { return archive.ExportArchive(Path("a.qvx"), ""); }},
        {"CopyToQvx", [&] { return archive.CopyToQvx(Path("a.qvx"), false) == 1; }},
        {"the due save before a load", [&] {
             archive.AutoSave = true;
             const bool saved = archive.TestForSave();
             archive.AutoSave = false;
             return saved;
         }},
    };
    for (const auto& c : saves) {
        EXPECT_FALSE(c.save()) << c.what;
        EXPECT_NE(archive.GetSaveError().ToStd().find("danneggiato"), std::string::npos) << c.what;
        EXPECT_EQ(testsupport::ReadWholeFile(damaged), bytes) << c.what;
    }
    // What was read goes to another file, which is the archive's from then on.
    ASSERT_TRUE(archive.SaveAs(Path("b.qvx"), {}));
    EXPECT_EQ(archive.GetArchive(), Path("b.qvx"));
    EXPECT_TRUE(archive.Save(false));
    EXPECT_EQ(testsupport::ReadWholeFile(damaged), bytes);
    // A whole load forgets the damage.
    archive.Reload(true);
    EXPECT_TRUE(archive.GetDamagedFile().IsEmpty());
    EXPECT_FALSE(archive.WouldOverwriteDamaged(Path("a.qvx")));
}

// Two programs on one archive (a shared folder, a second start): each saved
// over the other's work, and each save could remove the other's temporary.
// The component that holds the archive the person opens marks it as in use;
// another that opens it reads it only: no save of it goes over the file,
// and its refusal says who holds it. Once the holder lets go, it saves.
TEST_F(SaveReason, AFileAnotherComponentHoldsIsReadAndNeverWrittenOver) {
    archive.SetConnected(false);
    archive.MarkInUse = true;
    archive.SetConnected(true);
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_TRUE(archive.GetHeldBy().IsEmpty());
    EXPECT_TRUE(fs::exists(dir.File("a.qvx.~inuso")));
    const std::string before = testsupport::ReadWholeFile(dir.File("a.qvx"));

    TZorvanArchive other(nullptr);
    other.MarkInUse = true;
    other.SetArchive(Path("a.qvx"));
    other.SetConnected(true);
    ASSERT_TRUE(other.GetConnected()) << "a held file still loads, to be read";
    const std::string who = other.GetHeldBy().ToStd();
    EXPECT_NE(who.find("(processo " + std::to_string(getpid()) + ")"), std::string::npos) << who;
    EXPECT_EQ(other.WhyNotWritable(Path("a.qvx")).ToStd(), "\xE8 aperto in un altro programma: " + who);
    other.SetModified(true);
    EXPECT_FALSE(other.Save(false));
    EXPECT_EQ(other.GetSaveError().ToStd(), "\xE8 aperto in un altro programma: " + who);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("a.qvx")), before);
    // The holder's save as takes its mark along.
    ASSERT_TRUE(archive.SaveAs(Path("b.qvx"), {}));
    EXPECT_TRUE(archive.WhyNotWritable(Path("b.qvx")).IsEmpty()) << "its own mark holds nobody off";
    EXPECT_FALSE(fs::exists(dir.File("a.qvx.~inuso"))) << "the mark went with the archive";
    EXPECT_TRUE(fs::exists(dir.File("b.qvx.~inuso")));
    // Nothing else writes a held file: an export onto it is refused too.
    EXPECT_FALSE(other.ExportArchive(Path("b.qvx"), ""));
    EXPECT_EQ(other.GetSaveError().ToStd().rfind("\xE8 aperto in un altro programma: ", 0), 0u);

    // The holder moved on: what the other read was read only, and stays so
    // (as found: it then saved its stale copy over the holder's work).
    EXPECT_FALSE(other.Save(false));
    EXPECT_EQ(other.GetSaveError().ToStd(),
              "quando \xE8 stato aperto qui era aperto in un altro programma (" + who +
                  "), quindi qui resta in sola lettura finch\xE9 non lo riapri");
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("a.qvx")), before);
    // Read again, it is its own: it holds the file and saves.
    ASSERT_TRUE(other.Reload(true));
    EXPECT_TRUE(other.GetHeldBy().IsEmpty());
    EXPECT_TRUE(fs::exists(dir.File("a.qvx.~inuso")));
    other.SetModified(true);
    EXPECT_TRUE(other.Save(false)) << other.GetSaveError().ToStd();
    other.SetConnected(false);
    EXPECT_FALSE(fs::exists(dir.File("a.qvx.~inuso")));
}

// Every state of a file's place that keeps a save out is said before the
// save tries, in words that name it.
TEST_F(SaveReason, WhatKeepsASaveOutIsSaidForEachStateOfItsPlace) {
    const struct {
        const char* what;
        const char* target;
        std::function<void()> make;
        std::function<void()> undo;
        std::string reason;
    } cases[] = {
        {"a file that can be written", "a.qvx", [] {}, [] {}, ""},
        {"a new file", "b.qvx", [] {}, [] {}, ""},
        {"a read-only file", "a.qvx", [&] { chmod(dir.File("a.qvx").c_str(), 0444); },
         [&] { chmod(dir.File("a.qvx").c_str(), 0644); }, "il file \xE8 in sola lettura"},
        {"a read-only folder", "sola/c.qvx",
         [&] {
             fs::create_directory(dir.File("sola"));
             chmod(dir.File("sola").c_str(), 0555);
         },
         [&] { chmod(dir.File("sola").c_str(), 0755); },
         "la cartella " + dir.File("sola") + " \xE8 in sola lettura"},
        {"a folder in its place", "cartella.qvx",
         [&] { fs::create_directory(dir.File("cartella.qvx")); }, [] {},
         "al suo posto c'\xE8 una cartella"},
        {"its folder a file", "a.qvx/c.qvx", [] {}, [] {},
         "la sua cartella " + dir.File("a.qvx") + " \xE8 un file"},
        {"its folder missing", "manca/c.qvx", [] {}, [] {},
         "la cartella " + dir.File("manca") + " non esiste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(archive.WhyNotWritable(Path(c.target)).ToStd(), c.reason);
        c.undo();
    }
}

// A file cut short (an interrupted copy, the commonest damage) does not
// load, and the component keeps which file it was and how its load ended:
// before, the failed load was forgotten, and nothing told it from a file
// that was not there.
TEST_F(SaveReason, AFileThatDidNotLoadWholeIsKeptAsNotToBeWrittenOver) {
    archive.SetConnected(false);
    const std::string whole = testsupport::ReadWholeFile(dir.File("a.qvx"));
    const struct {
        const char* what;
        std::string bytes;
        bool connects;
    } cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), false},
        {"cut before its end marker", whole.substr(0, whole.size() - 1), false},
        {"a count lowered", testsupport::WithTableCount(whole, 0), true},
        {"no archive", "testo\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteWholeFile(dir.File("c.qvx"), c.bytes);
        archive.SetArchive(Path("c.qvx"));
        archive.SetConnected(true);
        EXPECT_EQ(archive.GetConnected(), c.connects);
        EXPECT_EQ(archive.GetDamagedFile(), Path("c.qvx"));
        EXPECT_NE(archive.GetLoadAnswer(), -1);
        EXPECT_FALSE(archive.WhyNotWritable(Path("c.qvx")).IsEmpty());
        archive.SetConnected(false);
        EXPECT_EQ(testsupport::ReadWholeFile(dir.File("c.qvx")), c.bytes);
    }
    // A file that is not there is no damage.
    archive.SetArchive(Path("manca.qvx"));
    archive.SetConnected(true);
    EXPECT_TRUE(archive.GetDamagedFile().IsEmpty());
    EXPECT_EQ(archive.GetLoadAnswer(), clsArchivio::kLoadNoFile);
}

} // namespace
