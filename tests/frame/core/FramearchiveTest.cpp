// The frame's archive handling over a real archive component and temporary
// files: the default data file of a first start, opening, creating and
// closing archives, and the deletion of orphaned rows.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "frame/core/Clsvclapplication.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Sessionmarks.h"
#include "tests/support/TempDir.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using quilbase::clsString;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::EnvScope;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

std::string Std(const clsString& text) {
    return text.ToStd();
}

// A component that keeps every statement it runs.
class RecordingArchive : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlExecute(const clsString& sql) override {
        executed.push_back(Std(sql));
        return TZorvanArchive::SqlExecute(sql);
    }
    std::vector<std::string> executed;
};

// An application that defines a table and stores a blob in its new archives.
class Application : public clsVCLApplication {
public:
    using clsVCLApplication::clsVCLApplication;
    bool CreateArchive() override {
        ++created;
        wasConnected = Archive()->GetConnected();
        AddTable(*Archive()->GetEngine(), "Letture", "idLettura,Valore", "LL");
        blobId = Archive()->SetBlob(0, "contenuto", "nota.txt", 0);
        return blobId > 0;
    }
    int created = 0;
    bool wasConnected = false;
    int blobId = 0;
};

// Temporary data and configuration folders, and a frame with a name of its
// own, so that its default data file and its model beside this program are
// the case's alone.
class FrameArchive : public ::testing::Test {
protected:
    FrameArchive() {
        static int serial = 0;
        name_ = "Archivio" + std::to_string(getpid()) + "_" + std::to_string(++serial);
        savedWeb_ = quilbase::GetWebSettings();
        quilbase::WebSettings web = savedWeb_;
        web.host = "";
        web.site = "";
        quilbase::SetWebSettings(web);
        frame_ = std::make_unique<Application>(name_.c_str(), "NBX", "", false);
        frame_->SetArchive(&archive_);
    }
    ~FrameArchive() override {
        std::error_code ignored;
        fs::remove(ModelPath(), ignored);
        fs::remove(fs::path(ModelPath()).parent_path(), ignored); // only when empty
        quilbase::SetWebSettings(savedWeb_);
    }

    std::string DefaultFile() const { return dataHome_ + "/QUIL/" + name_ + "/" + name_ + ".dat"; }
    std::string ModelPath() const { return ProgramFolder().Str() + "Modelli/" + name_ + ".dat"; }
    static void WriteBytes(const std::string& path, std::size_t size, char fill = 'x') {
        fs::create_directories(fs::path(path).parent_path());
        testsupport::WriteWholeFile(path, std::string(size, fill));
    }
    // A saved archive at path with Padri (idPadre, Nome) and Figli (idFiglio,
    // idPadre, Nome); the component stays connected to it.
    void MakeFamily(TZorvanArchive& a, const std::string& path) {
        ASSERT_TRUE(a.New(path.c_str(), dir_.Path().c_str()));
        zorvan::clsRowSet* padri = AddTable(*a.GetEngine(), "Padri", "idPadre,Nome", "LT");
        zorvan::clsRowSet* figli =
            AddTable(*a.GetEngine(), "Figli", "idFiglio,idPadre,Nome", "LLT");
        ASSERT_NE(padri, nullptr);
        ASSERT_NE(figli, nullptr);
        AddValues(*padri, {"1", "Aldo"});
        AddValues(*padri, {"2", "Bice"});
        AddValues(*figli, {"3", "1", "Carlo"});
        AddValues(*figli, {"4", "7", "Dora"}); // no parent 7
        AddValues(*figli, {"5", "2", "Enzo"});
        AddValues(*figli, {"9", "8", "Furio"}); // no parent 8
        ASSERT_TRUE(a.Save(false));
    }
    std::vector<int> Keys(TZorvanArchive& a, const char* sql) {
        std::vector<int> keys;
        const int h = a.SqlQuery(sql, "");
        for (; !a.SqlEof(h); a.SqlNext(h))
            keys.push_back(a.SqlGetIntFieldByName(h, "idFiglio", kPlainField));
        a.SqlClose(h);
        return keys;
    }

    TempDir dir_;
    std::string dataHome_ = dir_.File("data");
    EnvScope data_{"XDG_DATA_HOME", dataHome_.c_str()};
    EnvScope config_{"XDG_CONFIG_HOME", dir_.File("config").c_str()};
    EnvScope appData_{"APPDATA", nullptr};
    std::string name_;
    quilbase::WebSettings savedWeb_;
    RecordingArchive archive_{nullptr};
    std::unique_ptr<Application> frame_;
};

// --- Default data file ----------------------------------------------------------

TEST_F(FrameArchive, OnlyAFileOfAThousandBytesOrMoreIsKept) {
    struct Case {
        const char* what;
        int size; // -1: no file
        bool model;
        int defaultSize; // -1: no default data file yet
        bool switched;
        bool result;
        std::string defaultContent; // "" when none is expected
    } cases[] = {
        {"large enough", 1000, true, -1, false, true, ""},
        {"one byte short, model copied", 999, true, -1, true, true, "model"},
        {"missing, model copied", -1, true, -1, true, true, "model"},
        // Used whatever its size, neither copied over nor downloaded.
        {"missing, default present", -1, true, 3, true, true, "ddd"},
        // Nothing to copy and the download fails: the component names the
        // default data file all the same.
        {"missing, nothing to copy", -1, false, -1, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(dataHome_, ignored);
        fs::remove(ModelPath(), ignored);
        const std::string own = dir_.File("mio.dat");
        fs::remove(own, ignored);
        if (c.size >= 0) WriteBytes(own, static_cast<std::size_t>(c.size));
        if (c.model) {
            fs::create_directories(fs::path(ModelPath()).parent_path());
            testsupport::WriteWholeFile(ModelPath(), "model");
        }
        if (c.defaultSize >= 0)
            WriteBytes(DefaultFile(), static_cast<std::size_t>(c.defaultSize), 'd');
        archive_.SetArchive(own.c_str());

        EXPECT_EQ(frame_->PrepareArchive(), c.result);
        // The path shown and stored reads "/" between its parts.
        EXPECT_EQ(Std(archive_.GetArchive()), c.switched ? DefaultFile() : own);
        if (!c.defaultContent.empty()) {
            EXPECT_EQ(testsupport::ReadWholeFile(DefaultFile()), c.defaultContent);
        }
        // The default data file's folder is made only when it is needed.
        EXPECT_EQ(fs::is_directory(dataHome_ + "/QUIL/" + name_), c.switched);
        EXPECT_FALSE(archive_.GetConnected());
    }
}

// --- Open, save, close ------------------------------------------------------------

TEST_F(FrameArchive, ADamagedFileIsLoadedTwiceAndStaysClosed) {
    const std::string bad = dir_.File("rotto.dat");
    WriteBytes(bad, 2000, '\x7f');
    const std::uint64_t before = archive_.GetLoadCount();
    frame_->OpenArchive(bad.c_str());
    EXPECT_EQ(archive_.GetLoadCount() - before, 2u);
    EXPECT_FALSE(archive_.GetConnected());
    EXPECT_EQ(Std(archive_.GetArchive()), bad);

    const std::string good = dir_.File("buono.dat");
    MakeFamily(archive_, good);
    archive_.SetConnected(false);
    frame_->OpenArchive(good.c_str());
    EXPECT_TRUE(archive_.GetConnected());
}

TEST_F(FrameArchive, ClosingSavesOnlyAConnectedArchive) {
    const std::string path = dir_.File("famiglia.dat");
    MakeFamily(archive_, path);
    archive_.SqlExecute("delete from Figli where idFiglio=3");
    EXPECT_TRUE(frame_->CloseArchive());
    EXPECT_FALSE(archive_.GetConnected());
    frame_->OpenArchive(path.c_str());
    ASSERT_TRUE(archive_.GetConnected());
    EXPECT_EQ(Keys(archive_, "select * from Figli"), (std::vector<int>{4, 5, 9}));

    // Closed: nothing is written.
    EXPECT_TRUE(frame_->CloseArchive());
    fs::remove(path);
    EXPECT_TRUE(frame_->SaveArchive());
    EXPECT_TRUE(frame_->CloseArchive());
    EXPECT_FALSE(fs::exists(path));
}

// A save that fails keeps the archive open with its changes: closing answers
// false, and neither opening another file nor making a new one goes over
// them. Before, the archive was closed all the same and its changes lost.
TEST_F(FrameArchive, AnArchiveThatCannotBeSavedStaysOpenWithItsChanges) {
    const std::string other = dir_.File("altro.dat");
    {
        TZorvanArchive maker(nullptr);
        MakeFamily(maker, other);
    }
    const std::string path = dir_.File("famiglia.dat");
    MakeFamily(archive_, path);
    ASSERT_EQ(archive_.SqlExecute("delete from Figli where idFiglio=3"), 1);
    const auto readOnly = [&](bool on) {
        fs::permissions(path, on ? fs::perms::owner_read
                                 : fs::perms::owner_read | fs::perms::owner_write);
    };
    readOnly(true);
    EXPECT_FALSE(frame_->SaveArchive());
    EXPECT_FALSE(frame_->CloseArchive());
    frame_->OpenArchive(other.c_str());
    EXPECT_FALSE(frame_->NewArchive(dir_.File("nuovo.dat").c_str()));
    EXPECT_FALSE(fs::exists(dir_.File("nuovo.dat")));
    EXPECT_EQ(frame_->created, 0);
    ASSERT_TRUE(archive_.GetConnected());
    EXPECT_EQ(Std(archive_.GetArchive()), path);
    EXPECT_EQ(Keys(archive_, "select * from Figli"), (std::vector<int>{4, 5, 9}));

    // Once the file can be written, the close saves the changes.
    readOnly(false);
    EXPECT_TRUE(frame_->CloseArchive());
    EXPECT_FALSE(archive_.GetConnected());
    frame_->OpenArchive(path.c_str());
    ASSERT_TRUE(archive_.GetConnected());
    EXPECT_EQ(Keys(archive_, "select * from Figli"), (std::vector<int>{4, 5, 9}));

    // An archive without changes has nothing to save: a file that cannot be
    // written closes.
    readOnly(true);
    EXPECT_TRUE(frame_->SaveArchive());
    EXPECT_TRUE(frame_->CloseArchive());
    EXPECT_FALSE(archive_.GetConnected());
    readOnly(false);
}

TEST_F(FrameArchive, WithoutAComponentNothingHappens) {
    clsVCLApplication bare(name_.c_str(), "NBX", "", false);
    EXPECT_TRUE(bare.SaveArchive());
    EXPECT_TRUE(bare.CloseArchive());
    bare.OpenArchive(dir_.File("a.dat").c_str());
    EXPECT_FALSE(bare.NewArchive(dir_.File("b.dat").c_str()));
    EXPECT_FALSE(fs::exists(dir_.File("a.dat")));
    EXPECT_FALSE(fs::exists(dir_.File("b.dat")));
    EXPECT_TRUE(bare.DeleteOrphans("Figli", "idFiglio", "Padri", "idPadre", ""));
    EXPECT_FALSE(bare.PrepareArchive());
    EXPECT_FALSE(fs::exists(dataHome_ + "/QUIL"));
    EXPECT_EQ(bare.UpgradeArchive(), 0);
}

// --- New archive ------------------------------------------------------------------

TEST_F(FrameArchive, ANewArchiveIsSavedClosedAndKeepsItsBlobsBesideIt) {
    const std::string old = dir_.File("vecchio.dat");
    MakeFamily(archive_, old);
    archive_.SqlExecute("delete from Figli where idFiglio=5");

    const std::string folder = dir_.File("nuovo");
    fs::create_directories(folder);
    const std::string path = folder + "/nuovo.dat";
    EXPECT_TRUE(frame_->NewArchive(path.c_str()));

    EXPECT_EQ(frame_->created, 1);
    EXPECT_TRUE(frame_->wasConnected);
    EXPECT_GT(frame_->blobId, 0);
    EXPECT_FALSE(archive_.GetConnected());
    EXPECT_EQ(Std(archive_.GetArchive()), path);
    EXPECT_EQ(Std(archive_.BlobFolder), folder);
    int sideFiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        sideFiles += entry.path().filename() != "nuovo.dat";
    EXPECT_GE(sideFiles, 1);

    frame_->OpenArchive(path.c_str());
    ASSERT_TRUE(archive_.GetConnected());
    EXPECT_NE(archive_.GetEngine()->FindRowSet("Letture"), nullptr);
    EXPECT_EQ(Std(archive_.GetBlob(frame_->blobId)), "contenuto");

    // The archive that was open was saved before the new one was made.
    frame_->OpenArchive(old.c_str());
    ASSERT_TRUE(archive_.GetConnected());
    EXPECT_EQ(Keys(archive_, "select * from Figli"), (std::vector<int>{3, 4, 9}));
}

// --- Orphans ------------------------------------------------------------------------

TEST_F(FrameArchive, OrphansGoInOneStatement) {
    struct Case {
        const char* what;
        const char* extra;
        std::vector<std::string> statements;
        std::vector<int> left;
    } cases[] = {
        {"all orphans", "", {"delete from Figli where idFiglio=4;9"}, {3, 5}},
        {"with a condition",
         "Figli.Nome='Furio'",
         {"delete from Figli where idFiglio=9"},
         {3, 4, 5}},
        {"condition that keeps them all", "Figli.Nome='Carlo'", {}, {3, 4, 5, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeFamily(archive_, dir_.File("orfani.dat"));
        archive_.executed.clear();
        const testsupport::SessionMarks before = testsupport::MarksOf(*archive_.GetEngine());
        EXPECT_TRUE(frame_->DeleteOrphans("Figli", "idFiglio", "Padri", "idPadre", c.extra));
        EXPECT_EQ(archive_.executed, c.statements);
        EXPECT_EQ(testsupport::MarksOf(*archive_.GetEngine()), before); // query closed
        EXPECT_EQ(Keys(archive_, "select * from Figli"), c.left);
    }

    // No orphans left: no statement.
    EXPECT_TRUE(frame_->DeleteOrphans("Figli", "idFiglio", "Padri", "idPadre", ""));
    archive_.executed.clear();
    EXPECT_TRUE(frame_->DeleteOrphans("Figli", "idFiglio", "Padri", "idPadre", ""));
    EXPECT_TRUE(archive_.executed.empty());
}

TEST_F(FrameArchive, OrphansOfAClosedArchiveStay) {
    const std::string path = dir_.File("chiuso.dat");
    MakeFamily(archive_, path);
    archive_.SetConnected(false);
    archive_.executed.clear();
    EXPECT_FALSE(frame_->DeleteOrphans("Figli", "idFiglio", "Padri", "idPadre", ""))
        << "it cannot say that none is left";
    EXPECT_TRUE(archive_.executed.empty());
    archive_.SetConnected(true);
    EXPECT_EQ(Keys(archive_, "select * from Figli"), (std::vector<int>{3, 4, 5, 9}));
}

} // namespace
