// The archive component and the other programs on one machine: what another
// program saved is never written over, a file whose in-use mark cannot be
// made is read only, and an archive reached through a symbolic link is
// saved through it. As found by running two programs on one archive and by
// archives kept on another disk behind a link:
//   - the program told "in use" saved its stale copy over the archive once
//     the holder had ended, and the holder's saved work survived only in a
//     numbered backup;
//   - with the mark beside the archive read-only, two programs both wrote;
//   - the first save replaced the link by a plain file, and a link to
//     nothing had a new archive made where it led.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Fileinuse.h"
#include "QuilBase/Filereplace.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

using quilbase::clsString;
using zorvan::clsArchivio;

namespace {

namespace fs = std::filesystem;

// An archive of one table and one row, at path.
void WriteArchive(const std::string& path, const char* name) {
    clsArchivio engine;
    zorvan::clsRowSet* table = testsupport::AddTable(engine, "Clienti", "Nome", "T");
    ASSERT_NE(table, nullptr);
    testsupport::AddValues(*table, {name});
    ASSERT_TRUE(engine.SaveAs(path.c_str(), 0, quilbase::GetArchiveSettings().defaultKey, {}, ""));
}

// The names of the file's Clienti, as the next reader finds them.
std::string Clienti(const std::string& path) {
    clsArchivio engine;
    if (engine.Open(path.c_str()) != clsArchivio::kLoadOk) return "<non si apre>";
    std::string names;
    const int h = engine.SqlQuery("select Nome from Clienti", zorvan::QueryRows::All);
    for (; h >= 0 && !engine.SqlEof(h); engine.SqlNext(h))
        names += engine.SqlGetTextFieldByColumn(h, 0, kPlainField).ToStd() + ";";
    return names;
}

bool Begins(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

class Altri : public ::testing::Test {
protected:
    void SetUp() override { WriteArchive(dir.File("a.qvx"), "primo"); }

    // A component of a program that opens path as its own archive.
    void Open(TZorvanArchive& archive, const std::string& path, bool mark = true) {
        archive.MarkInUse = mark;
        archive.BackupOnSaving = true;
        archive.SetArchive(path.c_str());
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }
    // Work of its own, confirmed in the archive in memory.
    static void Work(TZorvanArchive& archive, const char* name) {
        ASSERT_EQ(archive.SqlExecute(clsString("insert into Clienti(Nome) values('") + name + "')"),
                  1);
    }

    testsupport::TempDir dir;
};

} // namespace

// Whatever the mark says, a save never replaces a file that changed on the
// disk since this program read it: it says when it changed, and the other
// work stays. The work goes under another name.
TEST_F(Altri, AFileChangedOnTheDiskSinceItWasReadIsNeverWrittenOver) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"another program's save",
         [](const std::string& path) {
             clsArchivio other;
             ASSERT_EQ(other.Open(path.c_str()), clsArchivio::kLoadOk);
             ASSERT_TRUE(other.SqlExecute("insert into Clienti(Nome) values('altro')", zorvan::QueryRows::All));
             ASSERT_TRUE(other.SaveAs(path.c_str(), 0, quilbase::GetArchiveSettings().defaultKey,
                                      {.backup = true}, ""));
         }},
        {"a copy put over it", [](const std::string& path) { WriteArchive(path + ".copia", "altro");
             testsupport::WriteWholeFile(path, testsupport::ReadWholeFile(path + ".copia"));
             fs::remove(path + ".copia"); }},
        // Its time is from before this program read the file: no time is
        // said (as found: "cambiato sul disco il 01/03/2026", a day before).
        {"a file moved in with a time of its own",
         [](const std::string& path) {
             WriteArchive(path + ".vecchio", "altro");
             fs::last_write_time(path + ".vecchio",
                                 fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
             fs::rename(path + ".vecchio", path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteArchive(dir.File("a.qvx"), "primo");
        // Whatever the mark says: here none keeps the other program off.
        TZorvanArchive archive(nullptr);
        ASSERT_NO_FATAL_FAILURE(Open(archive, dir.File("a.qvx"), false));
        ASSERT_NO_FATAL_FAILURE(Work(archive, "mio"));
        c.change(dir.File("a.qvx"));
        const std::string theirs = testsupport::ReadWholeFile(dir.File("a.qvx"));
        const std::string why = archive.WhyNotWritable(dir.File("a.qvx").c_str()).ToStd();
        const bool datato = std::string(c.what) != "a file moved in with a time of its own";
        EXPECT_TRUE(Begins(why, datato ? "\xE8 stato cambiato sul disco il "
                                       : "\xE8 stato cambiato sul disco, dopo che"))
            << why;
        EXPECT_NE(why.find(", dopo che \xE8 stato letto qui"), std::string::npos) << why;
        EXPECT_FALSE(archive.Save(false));
        EXPECT_EQ(archive.GetSaveError().ToStd(), why);
        archive.AutoSave = true;
        EXPECT_FALSE(archive.TestForSave()) << "nor an automatic save";
        archive.AutoSave = false;
        EXPECT_EQ(testsupport::ReadWholeFile(dir.File("a.qvx")), theirs);
        // Under another name the work is written, and saved there again.
        ASSERT_TRUE(archive.SaveAs(dir.File("b.qvx").c_str(), {}));
        ASSERT_NO_FATAL_FAILURE(Work(archive, "ancora"));
        EXPECT_TRUE(archive.Save(false)) << archive.GetSaveError().ToStd();
        EXPECT_EQ(Clienti(dir.File("b.qvx")), "primo;mio;ancora;");
        EXPECT_EQ(testsupport::ReadWholeFile(dir.File("a.qvx")), theirs);
        archive.SetConnected(false);
        fs::remove(dir.File("b.qvx"));
    }
}

// The other program's save can also come while this one writes: the file
// is looked at again just before the new one takes its place.
TEST_F(Altri, ASaveMadeWhileThisOneWritesIsKept) {
    TZorvanArchive archive(nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(archive, dir.File("a.qvx")));
    ASSERT_NO_FATAL_FAILURE(Work(archive, "mio"));
    bool saved = false;
    quilbase::SetReplaceStepHook([&](int step) {
        // The other program's own save passes here too.
        if (step == 9 && !saved) {
            saved = true;
            WriteArchive(dir.File("a.qvx"), "altro");
        }
        return true;
    });
    EXPECT_FALSE(archive.Save(false));
    quilbase::SetReplaceStepHook(nullptr);
    EXPECT_TRUE(Begins(archive.GetSaveError().ToStd(), "\xE8 stato cambiato sul disco il "))
        << archive.GetSaveError().ToStd();
    EXPECT_EQ(Clienti(dir.File("a.qvx")), "altro;");
}

// A mark that cannot be made keeps nobody off, so a program that cannot
// make it reads the file only: never two writers in silence. A file that
// cannot be written at all is said as such.
TEST_F(Altri, AFileWhoseMarkCannotBeMadeIsReadOnly) {
    const std::string mark = dir.File("a.qvx.~inuso");
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        std::string why;
    } cases[] = {
        {"a folder in the mark's place", [&] { fs::create_directory(mark); },
         [&] { fs::remove(mark); },
         "non si pu\xF2 segnare come aperto da questo programma (al posto del suo segno di file "
         "aperto, " + mark + ", c'\xE8 una cartella), e senza quel segno un altro "
         "programma potrebbe scriverlo nello stesso momento"},
        {"a read-only mark a dead holder left",
         [&] {
             testsupport::WriteWholeFile(mark, "programma=nimbra\n");
             chmod(mark.c_str(), 0444);
         },
         [&] { fs::remove(mark); },
         "non si pu\xF2 segnare come aperto da questo programma (il suo segno di file aperto, " +
             mark + ", non si pu\xF2 scrivere), e senza quel segno un altro programma potrebbe "
             "scriverlo nello stesso momento"},
        {"a read-only folder", [&] { chmod(dir.Path().c_str(), 0555); },
         [&] { chmod(dir.Path().c_str(), 0755); },
         "la cartella " + dir.Path() + " \xE8 in sola lettura"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string before = testsupport::ReadWholeFile(dir.File("a.qvx"));
        TZorvanArchive first(nullptr), second(nullptr);
        ASSERT_NO_FATAL_FAILURE(Open(first, dir.File("a.qvx")));
        ASSERT_NO_FATAL_FAILURE(Open(second, dir.File("a.qvx")));
        for (TZorvanArchive* archive : {&first, &second}) {
            EXPECT_TRUE(archive->GetHeldBy().IsEmpty()) << "nobody holds it";
            EXPECT_EQ(archive->WhyNotWritable(dir.File("a.qvx").c_str()).ToStd(), c.why);
            ASSERT_NO_FATAL_FAILURE(Work(*archive, "mio"));
            EXPECT_FALSE(archive->Save(false));
        }
        EXPECT_EQ(testsupport::ReadWholeFile(dir.File("a.qvx")), before);
        c.undo();
        // The mark made at the next opening, the file is this program's.
        EXPECT_FALSE(first.Save(false)) << "read only until opened again";
        ASSERT_TRUE(first.Reload(true));
        EXPECT_TRUE(first.WhyNotWritable(dir.File("a.qvx").c_str()).IsEmpty());
        ASSERT_NO_FATAL_FAILURE(Work(first, "mio"));
        EXPECT_TRUE(first.Save(false)) << first.GetSaveError().ToStd();
    }
}

// The archive kept on another disk with a link in its usual place: the
// file the link leads to is saved in its own folder, with its backups and
// its mark beside it, and the link stays. Opened by its other name too, it
// is the same file, held by one mark.
TEST_F(Altri, AnArchiveReachedThroughALinkIsSavedThroughIt) {
    fs::create_directory(dir.File("disco"));
    fs::rename(dir.File("a.qvx"), dir.File("disco/a.qvx"));
    fs::create_directory(dir.File("casa"));
    ASSERT_EQ(symlink("../disco/a.qvx", dir.File("casa/a.qvx").c_str()), 0);
    TZorvanArchive archive(nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(archive, dir.File("casa/a.qvx")));
    EXPECT_TRUE(fs::exists(dir.File("disco/a.qvx.~inuso"))) << "the mark beside the file";
    ASSERT_NO_FATAL_FAILURE(Work(archive, "mio"));
    ASSERT_TRUE(archive.Save(false)) << archive.GetSaveError().ToStd();
    EXPECT_TRUE(fs::is_symlink(dir.File("casa/a.qvx")));
    EXPECT_EQ(fs::read_symlink(dir.File("casa/a.qvx")).string(), "../disco/a.qvx");
    EXPECT_EQ(Clienti(dir.File("disco/a.qvx")), "primo;mio;");
    quilbase::clsStrings backups;
    clsArchivio::ListBackups(dir.File("casa/a.qvx").c_str(), backups);
    ASSERT_EQ(backups.Count(), 1);
    EXPECT_EQ(fs::path(backups.ValueAt(0).ToStd()).parent_path(), fs::path(dir.File("disco")));
    EXPECT_EQ(Clienti(backups.ValueAt(0).ToStd()), "primo;");
    for (const auto& entry : fs::directory_iterator(dir.File("casa")))
        EXPECT_EQ(entry.path().filename(), "a.qvx") << "nothing beside the link";
    // Saved by its other name, it is this program's own file: its own mark
    // keeps nothing off.
    ASSERT_NO_FATAL_FAILURE(Work(archive, "diretto"));
    EXPECT_TRUE(archive.WhyNotWritable(dir.File("disco/a.qvx").c_str()).IsEmpty());
    ASSERT_TRUE(archive.SaveAs(dir.File("disco/a.qvx").c_str(), {}))
        << archive.GetSaveError().ToStd();
    ASSERT_TRUE(archive.SaveAs(dir.File("casa/a.qvx").c_str(), {}))
        << archive.GetSaveError().ToStd();
    EXPECT_TRUE(fs::is_symlink(dir.File("casa/a.qvx")));
    // The same file by its own name, in another program: held.
    TZorvanArchive other(nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(other, dir.File("disco/a.qvx")));
    EXPECT_FALSE(other.GetHeldBy().IsEmpty());
    // A second save goes through the link again.
    ASSERT_NO_FATAL_FAILURE(Work(archive, "ancora"));
    ASSERT_TRUE(archive.Save(false)) << archive.GetSaveError().ToStd();
    EXPECT_TRUE(fs::is_symlink(dir.File("casa/a.qvx")));
    EXPECT_EQ(Clienti(dir.File("casa/a.qvx")), "primo;mio;diretto;ancora;");
}

// A link to nothing (the other disk not mounted) is said for what it is;
// nothing is made where it leads, and it is never replaced.
TEST_F(Altri, ALinkToNothingIsNeitherWrittenThroughNorReplaced) {
    const std::string giro =
        "\xE8 un collegamento che non porta a nessun file: rimanda di collegamento in "
        "collegamento senza fine";
    const struct {
        const char* what;
        std::string target;
        std::string why;
    } cases[] = {
        {"its file not there", dir.File("disco/a.qvx"),
         "rimanda a " + dir.File("disco/a.qvx") +
             ", che non c'\xE8: forse \xE8 su un disco non collegato"},
        {"its folder not there", dir.File("smontato/a.qvx"),
         "rimanda a " + dir.File("smontato/a.qvx") +
             ", che non c'\xE8: forse \xE8 su un disco non collegato"},
        // As found: "rimanda a giro.qvx, che non c'\xE8", which was there.
        {"links in a circle", dir.File("giro.qvx"), giro},
    };
    fs::create_directory(dir.File("disco"));
    ASSERT_EQ(symlink(dir.File("collegato.qvx").c_str(), dir.File("giro.qvx").c_str()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string link = dir.File("collegato.qvx");
        ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
        TZorvanArchive archive(nullptr);
        ASSERT_NO_FATAL_FAILURE(Open(archive, dir.File("a.qvx")));
        const std::string& why = c.why;
        EXPECT_EQ(archive.WhyNotWritable(link.c_str()).ToStd(), why);
        EXPECT_FALSE(archive.SaveAs(link.c_str(), {}));
        EXPECT_EQ(archive.GetSaveError().ToStd(), why);
        EXPECT_FALSE(archive.ExportArchive(link.c_str(), ""));
        TZorvanArchive made(nullptr);
        EXPECT_FALSE(made.New(link.c_str(), dir.Path().c_str()));
        EXPECT_TRUE(fs::is_symlink(link));
        std::error_code error;
        EXPECT_FALSE(fs::exists(c.target, error)) << "nothing made where it leads";
        EXPECT_EQ(archive.GetArchive().ToStd(), dir.File("a.qvx"));
        fs::remove(link);
    }
}

// As found: with the archive open through a link, the link made to lead to
// another archive (one another program holds), or a file moved over the
// link, and the close wrote over what stood there, without a word. The
// file a link leads to now is not the one read.
TEST_F(Altri, ALinkThatLeadsElsewhereSinceItWasReadIsNeverWrittenThrough) {
    const struct {
        const char* what;
        std::function<void(const std::string& link)> change;
        bool heldByOther;
    } cases[] = {
        {"the link made to lead to another archive",
         [&](const std::string& link) {
             fs::remove(link);
             fs::create_symlink("b.qvx", link);
         },
         true},
        {"a file moved over the link",
         [&](const std::string& link) {
             WriteArchive(link + ".altro", "altro");
             fs::rename(link + ".altro", link);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteArchive(dir.File("a.qvx"), "primo");
        WriteArchive(dir.File("b.qvx"), "secondo");
        const std::string link = dir.File("l.qvx");
        fs::remove(link);
        fs::create_symlink("a.qvx", link);
        // Another program holds b.qvx.
        TZorvanArchive other(nullptr);
        ASSERT_NO_FATAL_FAILURE(Open(other, dir.File("b.qvx")));
        TZorvanArchive archive(nullptr);
        ASSERT_NO_FATAL_FAILURE(Open(archive, link));
        ASSERT_NO_FATAL_FAILURE(Work(archive, "mio"));
        c.change(link);
        const std::string there = testsupport::ReadWholeFile(link);
        EXPECT_FALSE(archive.Save(false));
        EXPECT_FALSE(archive.GetSaveError().IsEmpty());
        EXPECT_EQ(testsupport::ReadWholeFile(link), there) << archive.GetSaveError().ToStd();
        EXPECT_EQ(Clienti(dir.File("a.qvx")), "primo;");
        if (c.heldByOther) {
            EXPECT_EQ(Clienti(dir.File("b.qvx")), "secondo;");
        }
    }
}

// "Nuovo archivio..." onto a file another program holds: as found, it was
// emptied, and then the window said the file had stayed as it was.
TEST_F(Altri, ANewArchiveNeverEmptiesAFileAnotherProgramHolds) {
    TZorvanArchive other(nullptr);
    ASSERT_NO_FATAL_FAILURE(Open(other, dir.File("a.qvx")));
    const std::string before = testsupport::ReadWholeFile(dir.File("a.qvx"));
    TZorvanArchive archive(nullptr);
    EXPECT_FALSE(archive.New(dir.File("a.qvx").c_str(), dir.Path().c_str()));
    EXPECT_TRUE(Begins(archive.GetSaveError().ToStd(), "\xE8 aperto in un altro programma: "))
        << archive.GetSaveError().ToStd();
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("a.qvx")), before);
}
