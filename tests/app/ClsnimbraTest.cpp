// The application object and the schema of a new archive: the global
// instance, the golden schema, what a second creation and the first rows do,
// and the frame's new-archive path through the two hooks.
#include "app/Clsnimbra.h"

#include "QuilBase/Clsstring.h"
#include "tests/app/Support.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using apptest::AppArchive;
using apptest::ByName;
using apptest::SchemaText;
using quilbase::clsString;

namespace {

// Counts the hooks the frame calls, and still builds the schema.
class CountingNimbra : public clsNimbra {
public:
    void CreateArchive() override {
        ++created;
        clsNimbra::CreateArchive();
    }
    int created = 0;
};

std::string Golden() {
    return testsupport::ReadWholeFile(std::string(NIMBRA_APP_TEST_DIR) + "/schema.txt");
}

TEST(Applicazione, IsTheFramesGlobalInstanceWithTheApplicationsIdentity) {
    EXPECT_EQ(GlobalApplication(), &Applicazione);
    EXPECT_EQ(Applicazione.Name().ToStd(), "Nimbra");
    EXPECT_EQ(Applicazione.Tag().ToStd(), "NBX");
    EXPECT_EQ(Applicazione.WebSite().ToStd(), ""); // the setting's default
    EXPECT_FALSE(Applicazione.DiagnosticMode());
    EXPECT_EQ(Applicazione.Archive(), nullptr);
    // A second application object leaves the global instance as it is.
    clsNimbra other;
    EXPECT_EQ(GlobalApplication(), &Applicazione);
}

class Schema : public AppArchive {};

TEST_F(Schema, ANewArchiveHoldsTheGoldenSchemaAtRelease38) {
    ASSERT_TRUE(archive.New(File("nuovo.qvx").c_str(), dir.Path().c_str()));
    nimbra.CreateArchive();
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kNewRelease);
    EXPECT_EQ(SchemaText(archive), Golden());
}

TEST_F(Schema, CreatingItAgainChangesNothing) {
    ASSERT_TRUE(archive.New(File("nuovo.qvx").c_str(), dir.Path().c_str()));
    nimbra.CreateArchive();
    ASSERT_EQ(archive.SqlExecute("insert into Usi(Nome) values('Domestico')"), 1);
    const std::string before = SchemaText(archive);
    nimbra.CreateArchive();
    EXPECT_EQ(SchemaText(archive), before);
    EXPECT_EQ(archive.QueryStr("select Nome from Usi where idUso=1", "?", false).ToStd(),
              "Domestico");
}

// The first row of every table gets key 1, whatever it holds.
TEST_F(Schema, TheFirstRowOfEveryTableGetsKey1) {
    ASSERT_TRUE(archive.New(File("nuovo.qvx").c_str(), dir.Path().c_str()));
    nimbra.CreateArchive();
    for (int t = 0; t < kNimbraTableCount; ++t) {
        const std::string name = NimbraTableName(static_cast<NimbraTable>(t));
        SCOPED_TRACE(name);
        zorvan::clsTableInfo info;
        ASSERT_TRUE(archive.GetTableInfo(name.c_str(), info));
        const std::string field = info.GetFieldName(1).ToStd();
        const char letter = info.GetTypeLetters()[1];
        const std::string value = letter == 'T' ? "'x'" : letter == 'D' ? "'01/02/2024'" : "7";
        ASSERT_EQ(archive.SqlExecute(
                      ("insert into " + name + "(" + field + ") values(" + value + ")").c_str()),
                  1);
        const std::string key = info.GetFieldName(0).ToStd();
        EXPECT_EQ(archive.QueryInt(("select " + key + " from " + name).c_str(), -1, false), 1);
    }
}

TEST_F(Schema, ANewArchiveThroughTheFrameEndsAt44AfterItsFirstOpening) {
    CountingNimbra counting;
    counting.SetArchive(&archive);
    const std::string path = File("nuovo.qvx");
    counting.NewArchive(path.c_str());
    EXPECT_EQ(counting.created, 1);
    EXPECT_FALSE(archive.GetConnected());
    counting.OpenArchive(path.c_str());
    ASSERT_TRUE(archive.GetConnected());
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kNewRelease);
    EXPECT_EQ(counting.UpgradeArchive(), 1);
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
    // Every field was there already; the schema is the golden one.
    EXPECT_TRUE(archive.added.empty());
    EXPECT_EQ(ByName(SchemaText(archive)), ByName(Golden()));

    // Opening an existing archive never creates the schema again.
    counting.OpenArchive(path.c_str());
    EXPECT_EQ(counting.created, 1);
    EXPECT_EQ(archive.GetUserRelease(), clsNimbra::kCurrentRelease);
}

} // namespace
