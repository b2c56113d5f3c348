/*
 * Tests the component that ties an archive file to an in-memory engine and tells its clients about
 * connecting and disconnecting. A path is set first, then connecting loads that file; kind 2
 * reports success and kind 1 a failed load or a disconnection. With AutoSave on, pending changes
 * are written before a reload or a change of path, and a failed save stops that operation. File
 * contents are checked through separate engines, so memory and disk can be compared, and recorders
 * linked to the component's hub show which messages went out and in what order.
 */
#include "components/data/Zorvanarchive.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Odbc.h"
#include "tests/support/Recorder.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::ReadWholeFile;
using testsupport::Recorder;
using testsupport::RecordingLog;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

using Seen = std::vector<std::string>;

// A log target whose connection the test switches.
class ArchiveComponent : public ::testing::Test {
protected:
    // The recorders put the sender's name first in their texts, so the expected strings such as
    // "Archivio:2:0:0" depend on this name.
    ArchiveComponent() { archive.SetName("Archivio"); }

    std::string File(const char* name) const { return dir.File(name); }

    // Writes an archive with the table Clienti holding one row per name.
    void WriteArchive(const char* name, std::vector<const char*> rows) {
        // A separate engine does the writing, so a test can replace the file underneath a
        // connected component without touching what that component holds in memory.
        clsArchivio engine;
        clsRowSet* table = AddTable(engine, "Clienti", "Nome", "T");
        ASSERT_NE(table, nullptr);
        for (const char* row : rows)
            AddValues(*table, {row});
        // Saved with the default key from the settings, the same one a new component starts with
        // in its Key. A failed assertion here leaves only this helper, and the calling test goes
        // on.
        ASSERT_TRUE(engine.SaveAs(clsString(File(name).c_str()), 0,
                                  quilbase::GetArchiveSettings().defaultKey, {}, ""));
    }

    // Rows of Clienti in the file, read by a fresh engine; -1 when it cannot
    // be read.
    int RowsInFile(const char* name) {
        // A fresh engine sees what is on disk, not what the component holds. A file that opens but
        // has no Clienti table also gives -1, so 0 means a table that is present and empty.
        clsArchivio engine;
        if (engine.Open(clsString(File(name).c_str())) != clsArchivio::kLoadOk) return -1;
        const clsRowSet* table = engine.FindRowSet("Clienti");
        return table ? table->GetRowCount() : -1;
    }

    // Rows of Clienti in the component's engine.
    int RowsInMemory(const TZorvanArchive& component) {
        const clsRowSet* table = component.GetEngine()->FindRowSet("Clienti");
        return table ? table->GetRowCount() : -1;
    }

    // An unsaved change: a new row, with the archive marked modified.
    void AddPendingRow(TZorvanArchive& component, const char* value) {
        // The row goes straight into the engine's table, and the mark is then set by hand because
        // the automatic save depends on it. The component must already hold a loaded Clienti
        // table, otherwise the assertion ends the helper before anything changes.
        clsRowSet* table = component.GetEngine()->FindRowSet("Clienti");
        ASSERT_NE(table, nullptr);
        AddValues(*table, {value});
        component.SetModified(true);
    }

    // The path must be set before connecting, because connecting loads the file that the path
    // names. Tests start from here with exactly one row, Rossi, so one pending row makes two. A
    // listener linked earlier has already received kind 2 when this returns.
    void Connect(const char* name) {
        WriteArchive(name, {"Rossi"});
        archive.SetArchive(clsString(File(name).c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
    }

    // Members are destroyed in reverse order: the listener goes first, while the archive it may be
    // linked to still exists, and the folder with the files goes last.
    TempDir dir;
    TZorvanArchive archive{nullptr};
    Recorder listener{"Griglia"};
};

// --- Construction and properties ---------------------------------------------------

TEST_F(ArchiveComponent, StartsEmptyAndUnconnectedWithTheArchiveKeySetting) {
    EXPECT_EQ(archive.Key, quilbase::GetArchiveSettings().defaultKey);
    EXPECT_TRUE(archive.GetArchive().IsEmpty());
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_FALSE(archive.AutoSave);
    EXPECT_FALSE(archive.GetRecover());
    EXPECT_EQ(archive.GetUserId(), 0);
    EXPECT_EQ(archive.GetTcpLog(), nullptr);
    ASSERT_NE(archive.GetEngine(), nullptr);
    ASSERT_NE(archive.GetNotify(), nullptr);
    EXPECT_EQ(archive.GetNotify()->GetOwner(), &archive);
    // Unconnected, the engine's state is not shown.
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(archive.GetUserRelease(), -1);
    EXPECT_EQ(archive.GetZorvanRelease(), -1);
    EXPECT_EQ(archive.GetIncrementalRelease(), 0);
    // Without a connection the setter has no effect, so the engine keeps its 0.
    archive.SetUserRelease(7);
    EXPECT_EQ(archive.GetEngine()->GetUserRelease(), 0);
}

TEST_F(ArchiveComponent, ConnectedPropertiesReachTheEngine) {
    Connect("a.qvx");
    EXPECT_EQ(archive.GetZorvanRelease(), clsArchivio::kFormatVersion);
    archive.SetUserRelease(7);
    archive.SetIncrementalRelease(3);
    EXPECT_EQ(archive.GetEngine()->GetUserRelease(), 7);
    EXPECT_EQ(archive.GetIncrementalRelease(), 3);
    // Writing the two release numbers does not count as a pending change.
    EXPECT_FALSE(archive.GetModified());
    // False never clears a pending change.
    archive.SetModified(false);
    EXPECT_FALSE(archive.GetModified());
    archive.SetModified(true);
    archive.SetModified(false);
    EXPECT_TRUE(archive.GetModified());
}

// --- Connecting ------------------------------------------------------------------------

// A component reads files from outside unless told it holds the user's own
// archive: only then does a load connect the databases ZSYSODBC names (the
// SQLite driver would create the file it names).
TEST_F(ArchiveComponent, OnlyAComponentToldSoLinksTheArchivesDatabases) {
    // The second half needs a real driver to connect, so the whole test is skipped where none is
    // installed.
    const std::string driver = testsupport::SqliteDriverPath();
    if (driver.empty())
        GTEST_SKIP() << "the SQLite ODBC driver (Debian libsqliteodbc) is not installed";
    const std::string database = File("data.db");
    {
        // The block ends this engine before a component opens the file it wrote.
        clsArchivio engine;
        // The table is looked up, not added: an engine that has loaded nothing already has
        // ZSYSODBC.
        clsRowSet* links = engine.FindRowSet("ZSYSODBC");
        ASSERT_NE(links, nullptr);
        const int row = links->NewRow(false);
        links->SetTextFieldByName("Name", "Dati", row);
        links->SetTextFieldByName("Driver", driver.c_str(), row);
        links->SetTextFieldByName("Options", ("Database=" + database + ";").c_str(), row);
        ASSERT_TRUE(engine.SaveAs(clsString(File("fuori.qvx").c_str()), 0,
                                  quilbase::GetArchiveSettings().defaultKey, {}, ""));
    }
    EXPECT_FALSE(archive.LinkOdbc);
    archive.SetArchive(clsString(File("fuori.qvx").c_str()));
    archive.SetConnected(true);
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_EQ(archive.GetEngine()->GetOdbcDatabaseCount(), 0);
    // The driver would have created this file on connecting, so its absence shows that no
    // connection was tried. The second component opens the same archive with LinkOdbc set, and
    // there the file appears.
    EXPECT_FALSE(std::filesystem::exists(database));

    TZorvanArchive own(nullptr);
    own.LinkOdbc = true;
    own.SetArchive(clsString(File("fuori.qvx").c_str()));
    own.SetConnected(true);
    ASSERT_TRUE(own.GetConnected());
    EXPECT_NE(own.GetEngine()->FindOdbcDatabase("Dati"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(database));
}

TEST_F(ArchiveComponent, ConnectingSendsKind2Once) {
    // Linked before connecting, because a later link would miss the kind 2 that the test counts.
    listener.LinkTo(&archive, archive.GetNotify());
    Connect("a.qvx");
    EXPECT_EQ(RowsInMemory(archive), 1);
    archive.SetConnected(true); // unchanged: no reload, nothing sent
    EXPECT_EQ(listener.seen, Seen{"Archivio:2:0:0"});
    archive.SetConnected(false);
    // The second call changes nothing, so kind 1 is sent once.
    archive.SetConnected(false);
    EXPECT_EQ(listener.seen, (Seen{"Archivio:2:0:0", "Archivio:1:0:0"}));
}

TEST_F(ArchiveComponent, AFileThatDoesNotLoadLeavesItUnconnectedWithKind1) {
    WriteArchive("good.qvx", {"Rossi"});
    std::string newer = ReadWholeFile(File("good.qvx"));
    newer[5] = 39; // the version follows the five bytes of the magic number
    std::string cut = ReadWholeFile(File("good.qvx"));
    // Half a file still begins like a valid archive, so this case fails later in the load than the
    // text that is no archive at all.
    cut.resize(cut.size() / 2);
    struct Case {
        const char* what;
        std::string bytes; // empty: no file
    };
    const Case cases[] = {
        {"missing file", ""},
        {"not an archive", "hello, world\r\n"},
        {"version 39", newer},
        {"cut in half", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = File("case.qvx");
        // The cases share one path, so the previous case's file is removed first; an empty byte
        // string then leaves no file there.
        unlink(path.c_str());
        if (!c.bytes.empty()) WriteWholeFile(path, c.bytes);
        TZorvanArchive component(nullptr);
        component.SetName("Prova");
        Recorder client("Cliente");
        client.LinkTo(&component, component.GetNotify());
        component.SetArchive(clsString(path.c_str()));
        component.SetConnected(true);
        EXPECT_FALSE(component.GetConnected());
        // Kind 1 goes out although the component was never connected: a failed attempt is reported
        // just like a disconnection.
        EXPECT_EQ(client.seen, Seen{"Prova:1:0:0"});
        EXPECT_FALSE(component.Reload(true));
        EXPECT_FALSE(component.GetConnected());
        // The file is left as it was.
        EXPECT_EQ(ReadWholeFile(path), c.bytes);
    }
}

TEST_F(ArchiveComponent, ReloadWhileConnectedReadsTheFileAndSendsNothing) {
    listener.LinkTo(&archive, archive.GetNotify());
    Connect("a.qvx");
    // Another engine rewrites the file while the component is connected, so a count of two can
    // come only from a new read.
    WriteArchive("a.qvx", {"Rossi", "Bianchi"});
    EXPECT_TRUE(archive.Reload(true));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_EQ(RowsInMemory(archive), 2);
    // The sole message is the kind 2 from connecting. The component stays connected across the
    // reload, so there is no change of state to report.
    EXPECT_EQ(listener.seen, Seen{"Archivio:2:0:0"});
}

TEST_F(ArchiveComponent, AReloadThatFailsLetsGoOfTheArchive) {
    listener.LinkTo(&archive, archive.GetNotify());
    Connect("a.qvx");
    WriteWholeFile(File("a.qvx"), "hello, world\r\n");
    // Even when not asked to connect: the engine no longer holds the archive.
    EXPECT_FALSE(archive.Reload(false));
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_EQ(listener.seen, (Seen{"Archivio:2:0:0", "Archivio:1:0:0"}));
    EXPECT_EQ(ReadWholeFile(File("a.qvx")), "hello, world\r\n");
}

// --- Automatic save -------------------------------------------------------------------

TEST_F(ArchiveComponent, ANewPathSavesPendingChangesToTheOldOneFirst) {
    listener.LinkTo(&archive, archive.GetNotify());
    Connect("a.qvx");
    archive.AutoSave = true;
    AddPendingRow(archive, "Verdi");
    // The order matters: the pending row is saved while the old path is still set, and only then
    // does the path change and the connection end. Done the other way round, the row would land in
    // b.qvx or be lost.
    archive.SetArchive(clsString(File("b.qvx").c_str()));
    EXPECT_EQ(RowsInFile("a.qvx"), 2); // written with the component's key
    EXPECT_EQ(archive.GetArchive(), clsString(File("b.qvx").c_str()));
    EXPECT_FALSE(archive.GetConnected());
    // Naming a new archive does not create its file.
    EXPECT_EQ(access(File("b.qvx").c_str(), F_OK), -1);
    EXPECT_EQ(listener.seen, (Seen{"Archivio:2:0:0", "Archivio:1:0:0"}));
}

TEST_F(ArchiveComponent, ItsOwnPathGivenBackKeepsThePath) {
    Connect("a.qvx");
    // The argument refers to the very string the setter replaces, so a setter that cleared its own
    // text before copying would lose the path.
    archive.SetArchive(archive.GetArchive()); // a reference to the component's own text
    EXPECT_EQ(archive.GetArchive(), clsString(File("a.qvx").c_str()));
    archive.SetConnected(true);
    EXPECT_TRUE(archive.GetConnected());
}

TEST_F(ArchiveComponent, WithoutAutoSavePendingChangesAreNotWritten) {
    Connect("a.qvx");
    AddPendingRow(archive, "Verdi");
    // False even with a change pending, because AutoSave is off by default.
    EXPECT_FALSE(archive.TestForSave());
    EXPECT_TRUE(archive.Reload(true));
    // The reload threw away the added row, which takes the count from two back to one. The change
    // of path below drops the second addition in the same way.
    EXPECT_EQ(RowsInMemory(archive), 1);
    AddPendingRow(archive, "Verdi");
    archive.SetArchive(clsString(File("b.qvx").c_str()));
    EXPECT_EQ(RowsInFile("a.qvx"), 1);
}

TEST_F(ArchiveComponent, ReloadSavesPendingChangesBeforeReading) {
    Connect("a.qvx");
    archive.AutoSave = true;
    EXPECT_FALSE(archive.TestForSave()); // nothing pending
    AddPendingRow(archive, "Verdi");
    EXPECT_TRUE(archive.Reload(true));
    // Rossi and Verdi are both read back, which works only if the save came before the read. In
    // the opposite order the read would replace the engine's content and leave one row.
    EXPECT_EQ(RowsInMemory(archive), 2);
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(RowsInFile("a.qvx"), 2);
}

TEST_F(ArchiveComponent, AnAutomaticSaveThatFailsKeepsTheChangesLoaded) {
    listener.LinkTo(&archive, archive.GetNotify());
    Connect("a.qvx");
    archive.AutoSave = true;
    AddPendingRow(archive, "Verdi");
    // A folder where the file was: no save can put a file there.
    ASSERT_EQ(unlink(File("a.qvx").c_str()), 0);
    ASSERT_EQ(mkdir(File("a.qvx").c_str(), 0700), 0);
    // False stands for nothing to save as well as for a failed save, so a caller has to look at
    // GetModified to tell the two apart.
    EXPECT_FALSE(archive.TestForSave());
    // The reload gives up before reading, since a read would replace the only copy of the unsaved
    // row.
    EXPECT_FALSE(archive.Reload(true));
    archive.SetArchive(clsString(File("b.qvx").c_str()));
    // The change of path is refused too: the component keeps the old path, its connection and both
    // rows, and its listener hears nothing new.
    EXPECT_EQ(archive.GetArchive(), clsString(File("a.qvx").c_str()));
    EXPECT_TRUE(archive.GetConnected());
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(RowsInMemory(archive), 2);
    EXPECT_EQ(listener.seen, Seen{"Archivio:2:0:0"});
    ASSERT_EQ(rmdir(File("a.qvx").c_str()), 0);
}

// --- Discarding changes -------------------------------------------------------------

TEST_F(ArchiveComponent, DiscardChangesReadsTheFileAgain) {
    listener.LinkTo(&archive, archive.GetNotify());
    // Three answers are possible: -1 when not connected, with nothing done, 1 when the file was
    // read again, and 0 when that read failed and the connection was dropped.
    EXPECT_EQ(archive.DiscardChanges(), -1);
    Connect("a.qvx");
    archive.AutoSave = true; // not consulted: nothing is saved
    AddPendingRow(archive, "Verdi");
    EXPECT_EQ(archive.DiscardChanges(), 1);
    EXPECT_EQ(RowsInMemory(archive), 1);
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(RowsInFile("a.qvx"), 1);
    EXPECT_EQ(listener.seen, Seen{"Archivio:2:0:0"});

    WriteWholeFile(File("a.qvx"), "hello, world\r\n");
    // The changes are gone either way: a failed read leaves no archive to go back to, so the
    // component disconnects and sends kind 1. The next call then answers -1.
    EXPECT_EQ(archive.DiscardChanges(), 0);
    EXPECT_FALSE(archive.GetConnected());
    EXPECT_EQ(listener.seen, (Seen{"Archivio:2:0:0", "Archivio:1:0:0"}));
    EXPECT_EQ(archive.DiscardChanges(), -1);
}

// --- Counting engine loads -----------------------------------------------------------

TEST_F(ArchiveComponent, EveryLoadCountsWhateverItAnswers) {
    // The steps run in order on one component and the counts are running totals, so adding or
    // moving a step changes the number expected of each later one. A step that should load nothing
    // repeats the count before it.
    struct Step {
        const char* what;
        std::function<void()> run;
        std::uint64_t loads; // the count after the step
    };
    WriteArchive("a.qvx", {"Rossi"});
    // The first step has no path to load and cannot connect, yet it raises the count from 0 to 1,
    // because attempts are counted and not successes.
    const Step steps[] = {
        {"no archive named", [&] { archive.SetConnected(true); }, 1},
        {"connecting",
         [&] {
             archive.SetArchive(clsString(File("a.qvx").c_str()));
             archive.SetConnected(true);
         },
         2},
        {"connected again: nothing loads", [&] { archive.SetConnected(true); }, 2},
        {"reload while connected", [&] { archive.Reload(true); }, 3},
        {"discarding changes", [&] { archive.DiscardChanges(); }, 4},
        {"saving loads nothing", [&] { EXPECT_TRUE(archive.Save(false)); }, 4},
        {"disconnecting loads nothing", [&] { archive.SetConnected(false); }, 4},
        {"discarding while not connected does nothing", [&] { archive.DiscardChanges(); }, 4},
        {"reconnecting", [&] { archive.SetConnected(true); }, 5},
        {"a new archive loads what it wrote",
         [&] {
             // New writes the file and then loads it, which takes the count from 5 to 6.
             EXPECT_TRUE(
                 archive.New(clsString(File("b.qvx").c_str()), clsString(dir.Path().c_str())));
         },
         6},
        {"a file that does not load",
         [&] {
             // The file is spoiled before its path is set again, so the last attempt fails and
             // still counts as the seventh.
             WriteWholeFile(File("a.qvx"), "hello, world\r\n");
             archive.SetArchive(clsString(File("a.qvx").c_str()));
             archive.SetConnected(true);
         },
         7},
    };
    EXPECT_EQ(archive.GetLoadCount(), 0u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        EXPECT_EQ(archive.GetLoadCount(), step.loads);
    }
    EXPECT_FALSE(archive.GetConnected());
}

// --- Destruction ----------------------------------------------------------------------

TEST_F(ArchiveComponent, DestroyingAConnectedComponentSendsOnlyKind8) {
    WriteArchive("a.qvx", {"Rossi"});
    // Held by pointer so that the test can destroy it while the listener and the folder are still
    // there.
    auto component = std::make_unique<TZorvanArchive>(nullptr);
    component->SetName("Temporaneo");
    listener.LinkTo(component.get(), component->GetNotify());
    component->AutoSave = true;
    component->SetArchive(clsString(File("a.qvx").c_str()));
    component->SetConnected(true);
    AddPendingRow(*component, "Verdi");
    // Drops the kind 2 from connecting, so whatever is recorded afterwards comes from the
    // destructor. No kind 1 may appear, even though the component was still connected.
    listener.seen.clear();
    component.reset();
    EXPECT_EQ(listener.seen, Seen{"Temporaneo:8:0:0"});
    // Kind 8 made the listener clear its pointer, so it no longer refers to the destroyed
    // component.
    EXPECT_EQ(listener.hub.GetSource("FSource"), nullptr);
    EXPECT_EQ(RowsInFile("a.qvx"), 1); // nothing saved
}

TEST_F(ArchiveComponent, AClientThatGoesAwayIsDropped) {
    // Linked before the listener, so it takes slot 0, the slot that is checked for null once it is
    // gone.
    auto client = std::make_unique<Recorder>("Breve");
    client->LinkTo(&archive, archive.GetNotify());
    listener.LinkTo(&archive, archive.GetNotify());
    client.reset();
    EXPECT_EQ(archive.GetNotify()->GetClient(0), nullptr);
    // The removal is passed on like any other kind.
    EXPECT_EQ(listener.seen, Seen{"Breve:2048:0:0"});
    archive.SetConnected(true); // no archive set: fails, kind 1
    EXPECT_EQ(listener.seen, (Seen{"Breve:2048:0:0", "Archivio:1:0:0"}));
}

// One owner freeing an archive and its client: each is marked as being
// destroyed before either goes, so neither hears the other's kind 8 or 2048;
// free notification must still leave no pointer behind (the sanitizer sees
// a hub that calls a freed client), in either order of creation.
TEST_F(ArchiveComponent, AnOwnerFreesAnArchiveAndItsClientInEitherOrder) {
    // There is no expectation in the loop: the test passes when freeing the form completes without
    // touching a freed component. Both orders are run because the form's list of owned components
    // differs between them.
    for (const bool archiveFirst : {true, false}) {
        SCOPED_TRACE(archiveFirst ? "archive made first" : "client made first");
        auto form = std::make_unique<TComponent>(nullptr);
        TZorvanArchive* component = nullptr;
        Recorder* client = nullptr;
        if (archiveFirst) component = new TZorvanArchive(form.get());
        client = new Recorder("Cliente", form.get());
        if (!archiveFirst) component = new TZorvanArchive(form.get());
        component->SetName("Archivio");
        client->LinkTo(component, component->GetNotify());
        // Frees both owned components, so the two raw pointers must not be used after this.
        form.reset();
    }
}

// --- Received notifications ----------------------------------------------------------

TEST_F(ArchiveComponent, NotifyMeReactsAndPassesOnEveryKindButConnected) {
    struct Case {
        enmNotifyMessage kind;
        bool connectedBefore;
        bool connectedAfter;
        Seen passed; // what the archive's client hears
    };
    // The component acts on a message before passing it on. For kinds 1 and 8 it disconnects
    // first, so its own "Archivio:1:0:0" comes ahead of the source's message. Kind 2 is not passed
    // on: the client hears the component's own kind 2 instead. The remaining kinds leave the
    // connection as it was and go through under the source's name.
    const Case cases[] = {
        {nmDisconnected, true, false, {"Archivio:1:0:0", "Fonte:1:0:0"}},
        {nmConnected, false, true, {"Archivio:2:0:0"}},
        {nmReloaded, true, true, {"Fonte:4:0:0"}},
        {nmStructureChanged, true, true, {"Fonte:512:0:0"}},
        {nmReloadRequest, true, true, {"Fonte:1024:0:0"}},
        {nmDataChanged, true, true, {"Fonte:16:0:0"}},
        {nmCursorChanged, false, false, {"Fonte:64:0:0"}},
        {nmSourceDestroyed, true, false, {"Archivio:1:0:0", "Fonte:8:0:0"}},
        {nmClientRemoved, true, true, {"Fonte:2048:0:0"}},
    };
    WriteArchive("a.qvx", {"Rossi"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TZorvanArchive component(nullptr);
        component.SetName("Archivio");
        component.SetArchive(clsString(File("a.qvx").c_str()));
        component.SetConnected(c.connectedBefore);
        Recorder source("Fonte");
        // Being linked first puts the source in slot 0 of the component's hub, which the check on
        // kind 2048 relies on.
        source.LinkTo(&component, component.GetNotify()); // the source is also a client
        source.hub.AddClient(&component, kAllKinds);
        // Stores the link under the key that is read back below: kind 8 must clear it and the
        // other kinds must leave it alone.
        component.GetNotify()->SetSource("FZorvanArchive", &source);
        // Created after the component was connected, so it does not record the kind 2 of the
        // preparation.
        Recorder client("Cliente");
        client.LinkTo(&component, component.GetNotify());
        // The file gains a row just before delivery, so two rows in memory prove that kind 4 made
        // the component read it again.
        if (c.kind == nmReloaded) WriteArchive("a.qvx", {"Rossi", "Bianchi"});

        source.hub.DeliverKind(&component, c.kind);
        EXPECT_EQ(component.GetConnected(), c.connectedAfter);
        EXPECT_EQ(client.seen, c.passed);
        EXPECT_EQ(component.GetNotify()->GetSource("FZorvanArchive"),
                  c.kind == nmSourceDestroyed ? nullptr : &source);
        // Only the removal message empties the sender's slot; after the other kinds, including 8,
        // the source is still registered as a client.
        EXPECT_EQ(component.GetNotify()->GetClient(0) == nullptr, c.kind == nmClientRemoved);
        if (c.kind == nmReloaded) {
            EXPECT_EQ(RowsInMemory(component), 2);
            // Puts the single row back, so the cases that follow start from the same file.
            WriteArchive("a.qvx", {"Rossi"});
        }
        // Unlinked both ways before the source goes.
        source.hub.RemoveClient(&component);
        component.GetNotify()->SetSource("FZorvanArchive", nullptr);
    }
    // A null message is refused with false.
    EXPECT_FALSE(archive.NotifyMe(nullptr));
}

// --- Sessions and log ---------------------------------------------------------------

TEST_F(ArchiveComponent, LoginKeepsPeersByName) {
    Connect("a.qvx");
    // The first session gets id 2 and the next one 3. Each login also makes its own user the
    // current one.
    EXPECT_EQ(archive.Login("mario", "", ""), 2);
    EXPECT_EQ(archive.GetUserId(), 2);
    EXPECT_EQ(archive.GetEngine()->GetCurrentUser(), archive.GetEngine()->GetUser(2));
    EXPECT_EQ(archive.Login("luigi", "", ""), 3);
    EXPECT_EQ(archive.GetPeerUserID("mario"), 2);
    // A name without a session answers -1, which is not a valid id.
    EXPECT_EQ(archive.GetPeerUserID("anna"), -1);
    EXPECT_TRUE(archive.IsLogged("mario", 2));
    EXPECT_FALSE(archive.IsLogged("mario", 3));
    // Here -1 is not a wildcard: a name that is logged in does not match it.
    EXPECT_FALSE(archive.IsLogged("mario", -1));
    // The lookup of an unknown name gives -1 as well, so merely comparing the two numbers would
    // wrongly report anna as logged in.
    EXPECT_FALSE(archive.IsLogged("anna", -1));

    // Makes mario's session current again without a new login.
    archive.SetUserId(2);
    EXPECT_EQ(archive.GetEngine()->GetCurrentUser(), archive.GetEngine()->GetUser(2));
    EXPECT_FALSE(archive.RemovePeerUser("anna"));
    EXPECT_FALSE(archive.RemoveUser(-1));
    // Neither refused removal touched luigi's session.
    EXPECT_NE(archive.GetEngine()->GetUser(3), nullptr);
    EXPECT_TRUE(archive.RemovePeerUser("luigi"));
    EXPECT_EQ(archive.GetEngine()->GetUser(3), nullptr);
    // A peer's entry goes with its session: a closed session leaves nothing
    // behind (before, the list kept every peer that ever logged in).
    EXPECT_EQ(archive.GetPeerUserID("luigi"), -1);
    EXPECT_EQ(archive.GetPeerUserID("mario"), 2);
    // The star closes the sessions of all peers at once and clears their names, but user 0 stays,
    // which leaves a count of one.
    EXPECT_TRUE(archive.RemovePeerUser("*"));
    EXPECT_NE(archive.GetEngine()->GetUser(0), nullptr);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(archive.GetEngine()->GetUser(id), nullptr) << id;
    EXPECT_EQ(archive.GetEngine()->GetUserCount(), 1);
    EXPECT_EQ(archive.GetPeerUserID("mario"), -1);

    archive.SetConnected(false);
    // Without a connection both calls answer false, even for the star that worked just before.
    EXPECT_FALSE(archive.RemoveUser(0));
    EXPECT_FALSE(archive.RemovePeerUser("*"));
}

TEST_F(ArchiveComponent, LogLinesGoOnlyToAConnectedTarget) {
    RecordingLog log;
    log.connected = false;
    archive.Log2Tcp("nessuno"); // no target: nothing
    archive.SetTcpLog(&log);
    EXPECT_EQ(archive.GetTcpLog(), &log);
    // The target is set but not connected, so this login leaves no line and is not written later
    // either. Only the second login and "riga" are recorded.
    archive.Login("x", "", "");
    log.connected = true;
    archive.Login("x", "", "");
    archive.Log2Tcp("riga");
    log.connected = false;
    archive.Log2Tcp("persa");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"login x", "riga"}));
    // The log is local to this test and ends before the fixture's archive does, so the archive
    // must let go of the pointer first.
    archive.SetTcpLog(nullptr);
}

} // namespace
