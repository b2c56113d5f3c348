/*
 * Exercises a client data set together with what hangs on it: typed fields, lookups, cloned
 * cursors, master and detail sets, and the links through which controls hear of changes. The
 * fixture gives each test an empty, open table, and rows go in through Append, field writes and
 * Post. Events pass from the data set through a data source to a link, where a recorder keeps them
 * in order for comparison. Sources, sets and lookup fields hold pointers to one another, so some
 * tests free one side early and check that the other side lets go.
 */
#include "platform/vcl/core/Db.h"

#include "platform/vcl/core/Dbclient.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A table of people: an auto-increment key, a name, a town key and a parent.
struct People : ::testing::Test {
    TComponent owner{nullptr};
    // Members are built in the order they are declared, so owner has to stand above this line,
    // which takes its address. As a VCL owner it also frees the data set, which is why there is no
    // delete here.
    TClientDataSet* data = new TClientDataSet(&owner);

    void SetUp() override {
        // The name is more than a label: it opens the error message that UnknownFieldNamesRaise
        // expects.
        data->SetName("People");
        data->FieldDefs()->Add("ID", ftAutoInc);
        data->FieldDefs()->Add("NAME", ftString, 30);
        data->FieldDefs()->Add("TOWN", ftInteger);
        data->FieldDefs()->Add("PARENT", ftInteger);
        data->FieldDefs()->Add("BORN", ftDate);
        // The fields must be defined before this call, which builds the table from them and leaves
        // the set open in dsBrowse.
        data->CreateDataSet();
    }
    // Adds one row through whichever set is passed, so it serves clones and detail sets as well.
    // ID is not written, because the table numbers it.
    void Add(TDataSet* ds, const char* name, int town, int parent = 0) {
        ds->Append();
        ds->FieldByName("NAME")->SetAsString(name);
        ds->FieldByName("TOWN")->SetAsInteger(town);
        // A parent of 0 leaves the field unwritten instead of storing 0. A detail set can then
        // keep the master's key that it filled in itself.
        if (parent) ds->FieldByName("PARENT")->SetAsInteger(parent);
        ds->Post();
    }
    // This walks the set's own cursor and leaves it at the end with Eof true, so a test that needs
    // a certain row afterwards has to move there again.
    std::vector<std::string> Names(TDataSet* ds) {
        std::vector<std::string> out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out.push_back(ds->FieldByName("NAME")->AsString().c_str());
        return out;
    }
};

// Records what a link hears.
class Recorder : public TDataLink {
public:
    // Events in the order they arrive. Tests clear the list after their set-up, so that only the
    // step being checked remains.
    std::vector<std::string> heard;

protected:
    void ActiveChanged() override { heard.push_back("active"); }
    void DataSetChanged() override { heard.push_back("changed"); }
    void DataSetScrolled(int distance) override {
        heard.push_back("scrolled " + std::to_string(distance));
    }
    void RecordChanged(TField* field) override {
        // A null field means that no single field is named. It is recorded as "-" so that the
        // pointer is not followed.
        heard.push_back("record " + std::string(field ? field->FieldName().c_str() : "-"));
    }
    void EditingChanged() override { heard.push_back("editing"); }
};

TEST_F(People, StatesFollowEditingAndPosting) {
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_TRUE(data->Bof());
    EXPECT_TRUE(data->Eof()); // empty
    EXPECT_TRUE(data->IsEmpty());
    data->Append();
    EXPECT_EQ(data->State(), dsInsert);
    data->FieldByName("NAME")->SetAsString("Anna");
    data->Post();
    EXPECT_EQ(data->State(), dsBrowse);
    data->Edit();
    EXPECT_EQ(data->State(), dsEdit);
    data->FieldByName("NAME")->SetAsString("Bea");
    // Bea was never posted, so Cancel brings back the stored Anna.
    data->Cancel();
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Anna");
    // A write outside editing is refused and changes nothing.
    EXPECT_THROW(data->FieldByName("NAME")->SetAsString("Carla"), EDatabaseError);
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Anna");
    data->Close();
    EXPECT_EQ(data->State(), dsInactive);
    // The field object outlives Close and reads as null while the set is inactive.
    EXPECT_TRUE(data->FieldByName("NAME")->IsNull());
    data->Open();
    // Close drops the cursor but not the data: the one posted row is there again after Open.
    EXPECT_EQ(data->RecordCount(), 1);
}

TEST_F(People, MovingPostsAPendingEdit) {
    Add(data, "Anna", 1);
    Add(data, "Bea", 1);
    data->First();
    data->Edit();
    data->FieldByName("NAME")->SetAsString("Ada");
    // Next has to post the open edit before it leaves the row, otherwise Ada would be lost.
    data->Next();
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(Names(data), (std::vector<std::string>{"Ada", "Bea"}));
}

TEST_F(People, BofAndEofAtTheEnds) {
    Add(data, "Anna", 1);
    Add(data, "Bea", 1);
    data->First();
    EXPECT_TRUE(data->Bof());
    EXPECT_FALSE(data->Eof());
    data->Next();
    // Standing on the last row is not yet Eof. Only the next move, which finds no further row,
    // sets it, and the cursor then stays on Bea.
    EXPECT_FALSE(data->Eof());
    data->Next(); // past the last record
    EXPECT_TRUE(data->Eof());
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Bea");
    // The first Prior goes from Bea to Anna. The second finds nothing before her, so Bof is set
    // and RecNo, which counts from 1, stays at 1.
    data->Prior();
    data->Prior();
    EXPECT_TRUE(data->Bof());
    EXPECT_EQ(data->RecNo(), 1);
}

TEST_F(People, AutoIncrementNumbersAreNeverReused) {
    Add(data, "Anna", 1);
    Add(data, "Bea", 1);
    data->Last();
    data->Delete();
    Add(data, "Carla", 1);
    // Anna and Bea took 1 and 2. Deleting Bea does not give 2 back, so Carla gets 3.
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 3);
    data->First();
    EXPECT_EQ(data->FieldByName("ID")->AsInteger(), 1);
}

TEST_F(People, LocateMovesOnlyWhenItFinds) {
    Add(data, "Anna", 1);
    Add(data, "Bea", 2);
    Add(data, "Carla", 3);
    data->First();
    EXPECT_TRUE(data->Locate("TOWN", std::int64_t(3), {}));
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Carla");
    EXPECT_FALSE(data->Locate("TOWN", std::int64_t(9), {}));
    // The failed search for 9 leaves the cursor on the row that the search before it had found.
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Carla");
    EXPECT_TRUE(data->Locate("NAME", AnsiString("bea"), TLocateOptions{loCaseInsensitive}));
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_FALSE(data->Locate("NAME", AnsiString("bea"), {}));
    // An unknown field name is an error, unlike a value that is not found, which only answers
    // false.
    EXPECT_THROW(data->Locate("NOPE", std::int64_t(1), {}), EDatabaseError);
}

TEST_F(People, UnknownFieldNamesRaise) {
    EXPECT_EQ(data->FindField("NOPE"), nullptr);
    // FindField ignores case, and for an unknown name it answers null where FieldByName throws.
    EXPECT_EQ(data->FindField("name")->FieldName(), "NAME");
    try {
        data->FieldByName("NOPE");
        // Reached only if nothing was thrown. The try block stands in for EXPECT_THROW because the
        // message has to be checked as well.
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "People: Field 'NOPE' not found");
    }
    EXPECT_THROW(data->FieldByName(""), EDatabaseError);
}

TEST_F(People, FieldTextsByType) {
    // Fields can be written only while a row is being edited or inserted, so this opens one that
    // the Cancel at the end throws away.
    data->Append();
    TField* town = data->FieldByName("TOWN");
    town->SetAsString(" 42 ");
    EXPECT_EQ(town->AsInteger(), 42);
    // The whole text has to be a number. "4x" is not read as 4, and the failed write leaves 42 in
    // place.
    EXPECT_THROW(town->SetAsString("4x"), EConvertError);
    EXPECT_EQ(town->AsInteger(), 42);
    town->SetAsString("");
    // Empty text makes the field null, not zero.
    EXPECT_TRUE(town->IsNull());
    TField* born = data->FieldByName("BORN");
    born->SetAsDateTime(EncodeDate(2024, 3, 12));
    EXPECT_EQ(born->Text(), "12/03/2024");
    born->SetText("01/02/2003");
    // The day comes first in the text, so 01/02/2003 is 1 February and not 2 January.
    EXPECT_EQ(born->AsDateTime(), EncodeDate(2003, 2, 1));
    data->Cancel();
}

TEST_F(People, LookupFieldsReadTheOtherSet) {
    TClientDataSet towns(nullptr);
    towns.FieldDefs()->Add("TID", ftInteger);
    towns.FieldDefs()->Add("TNAME", ftString, 20);
    towns.CreateDataSet();
    for (auto [id, name] : {std::pair{1, "Roma"}, std::pair{2, "Bari"}}) {
        towns.Append();
        towns.FieldByName("TID")->SetAsInteger(id);
        towns.FieldByName("TNAME")->SetAsString(name);
        towns.Post();
    }
    // The new field takes the TOWN of the current row, finds the row of towns with the same TID
    // and shows its TNAME. For Anna, TOWN 2 gives Bari.
    TField* town = data->AddLookupField("TOWNNAME", ftString, "TOWN", &towns, "TID", "TNAME");
    EXPECT_EQ(town->FieldKind(), fkLookup);
    EXPECT_EQ(town->KeyFields(), "TOWN");
    Add(data, "Anna", 2);
    Add(data, "Bea", 7);
    // Puts towns on its first row, so that a lookup that moved its cursor to Bari would show in
    // RecNo.
    towns.First();
    data->First();
    EXPECT_EQ(town->AsString(), "Bari");
    EXPECT_EQ(towns.RecNo(), 1); // looked up without moving
    data->Next();
    // No town has the key 7, so the lookup gives null and does not raise.
    EXPECT_TRUE(town->IsNull());
    // Clearing the lookup field clears its key.
    data->Edit();
    town->Clear();
    EXPECT_TRUE(data->FieldByName("TOWN")->IsNull());
    data->Cancel();
}

TEST_F(People, LookupFieldForgetsAFreedDataSet) {
    auto towns = std::make_unique<TClientDataSet>(nullptr);
    towns->FieldDefs()->Add("TID", ftInteger);
    towns->FieldDefs()->Add("TNAME", ftString, 20);
    towns->CreateDataSet();
    TField* town = data->AddLookupField("TOWNNAME", ftString, "TOWN", towns.get(), "TID", "TNAME");
    towns.reset();
    // The field outlives the set it looks in, so it has to drop its pointer when that set is
    // freed. Otherwise the read of Anna's town below would go through freed memory.
    EXPECT_EQ(town->LookupDataSet(), nullptr);
    Add(data, "Anna", 2);
    EXPECT_TRUE(town->IsNull());
}

TEST_F(People, ClonesShareOneTable) {
    TClientDataSet clone(nullptr);
    // The clone is made while the table is still empty, so both name lists below prove that later
    // rows from either side reach the other.
    clone.CloneCursor(data);
    Add(data, "Anna", 1);
    Add(&clone, "Bea", 1);
    EXPECT_EQ(Names(data), (std::vector<std::string>{"Anna", "Bea"}));
    EXPECT_EQ(Names(&clone), (std::vector<std::string>{"Anna", "Bea"}));
    // Each keeps its own cursor.
    data->First();
    clone.Last();
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Anna");
    EXPECT_EQ(clone.FieldByName("NAME")->AsString(), "Bea");
    // A deletion through one moves the other off the vanished record.
    clone.Delete();
    EXPECT_EQ(Names(data), (std::vector<std::string>{"Anna"}));
    Add(&clone, "Carla", 1);
    EXPECT_EQ(clone.FieldByName("ID")->AsInteger(), 3); // the counter is the table's
}

TEST_F(People, MasterLinkShowsTheChildrenOfTheCurrentRecord) {
    // The rows get the IDs 1 to 4 in this order, so a parent of 1 means Anna and 2 means Bea.
    // Master and detail then read the same table through separate cursors.
    Add(data, "Anna", 1);
    Add(data, "Bea", 1, 1);
    Add(data, "Carla", 1, 1);
    Add(data, "Dora", 1, 2);
    TClientDataSet children(nullptr);
    children.CloneCursor(data);
    TDataSource source(nullptr);
    source.SetDataSet(data);
    // The detail shows the rows whose PARENT equals the ID of the master's current row, so the
    // index field and the master field form a pair.
    children.SetIndexFieldNames("PARENT");
    children.SetMasterFields("ID");
    children.SetMasterSource(&source);
    data->First();
    // Names moves only the detail's cursor. The master stays on Anna, which is why one Next below
    // reaches Bea.
    EXPECT_EQ(Names(&children), (std::vector<std::string>{"Bea", "Carla"}));
    data->Next();
    EXPECT_EQ(Names(&children), (std::vector<std::string>{"Dora"}));
    data->Next();
    // The master is now on Carla, ID 3, and no row has 3 as its parent.
    EXPECT_TRUE(children.IsEmpty());
    // A new child takes the master's key.
    data->First();
    Add(&children, "Elsa", 1);
    EXPECT_EQ(children.FieldByName("PARENT")->AsInteger(), 1);
    EXPECT_EQ(Names(&children), (std::vector<std::string>{"Bea", "Carla", "Elsa"}));
}

TEST_F(People, OrderFollowsTheIndexFields) {
    Add(data, "Carla", 3);
    Add(data, "Anna", 1);
    Add(data, "Bea", 3);
    data->SetIndexFieldNames("TOWN");
    // Carla and Bea share town 3 and keep the order in which they were added, so rows with equal
    // keys must not be swapped.
    EXPECT_EQ(Names(data), (std::vector<std::string>{"Anna", "Carla", "Bea"}));
}

TEST_F(People, LinksHearChangesUnlessControlsAreDisabled) {
    Add(data, "Anna", 1);
    Add(data, "Bea", 1);
    Add(data, "Carla", 1);
    TDataSource source(nullptr);
    source.SetDataSet(data);
    Recorder link;
    link.SetDataSource(&source);
    // Joining a set that is already open is heard as a single "active".
    EXPECT_EQ(link.heard, (std::vector<std::string>{"active"}));
    link.heard.clear();
    data->First();
    data->Next();
    // The link joined on the third record: its window of one moves back two.
    EXPECT_EQ(link.heard, (std::vector<std::string>{"scrolled -2", "scrolled 1"}));
    link.heard.clear();
    data->DisableControls();
    data->First();
    data->Last();
    EXPECT_TRUE(link.heard.empty());
    data->EnableControls();
    // The moves made while controls were disabled are not replayed. One "changed" stands for all
    // of them.
    EXPECT_EQ(link.heard, (std::vector<std::string>{"changed"}));
    link.heard.clear();
    data->Edit();
    data->FieldByName("TOWN")->SetAsInteger(5);
    // Edit is heard as a change of state, and the write that follows names the field it touched.
    EXPECT_EQ(link.heard, (std::vector<std::string>{"editing", "record TOWN"}));
}

TEST_F(People, TheWindowFollowsTheCursor) {
    for (const char* name : {"A", "B", "C", "D", "E"})
        Add(data, name, 1);
    TDataSource source(nullptr);
    source.SetDataSet(data);
    Recorder link;
    link.SetDataSource(&source);
    // The link now sees three rows at a time, so after First its window holds A, B and C.
    link.SetBufferCount(3);
    data->First();
    EXPECT_EQ(link.RecordCount(), 3);
    data->MoveBy(3); // D: the window moves by one
    EXPECT_EQ(link.heard.back(), "scrolled 1");
    // The window has become B, C, D, so the current row D sits in its last place, index 2.
    EXPECT_EQ(link.ActiveRecord(), 2);
    // This selects which row of the window the fields read: index 0 is B. Setting it back to 2
    // makes them read the current row D again.
    link.SetActiveRecord(0);
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "B");
    link.SetActiveRecord(2);
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "D");
}

TEST_F(People, FreedSourcesAndSetsLeaveNoPointers) {
    auto source = std::make_unique<TDataSource>(nullptr);
    Recorder link;
    link.SetDataSource(source.get());
    source->SetDataSet(data);
    // Drops what joining the set was heard as, so that the next check sees only the freeing of the
    // source.
    link.heard.clear();
    source.reset();
    EXPECT_EQ(link.DataSource(), nullptr);
    // The link hears that its data went, so a control lets go of its field.
    EXPECT_EQ(link.heard, (std::vector<std::string>{"active"}));
    data->First(); // reaches no freed source

    TDataSource kept(nullptr);
    auto set = std::make_unique<TClientDataSet>(nullptr);
    set->FieldDefs()->Add("X", ftInteger);
    set->CreateDataSet();
    kept.SetDataSet(set.get());
    link.SetDataSource(&kept);
    link.heard.clear();
    // This time the set goes while the source stays. The source must forget the set, and the link
    // must turn inactive although it still has a source.
    set.reset();
    EXPECT_EQ(kept.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.heard, (std::vector<std::string>{"active"}));

    // A detail set whose master source goes shows what it holds unfiltered.
    TClientDataSet detail(nullptr);
    detail.CloneCursor(data);
    auto master = std::make_unique<TDataSource>(nullptr);
    master->SetDataSet(data);
    detail.SetMasterFields("ID");
    detail.SetIndexFieldNames("PARENT");
    detail.SetMasterSource(master.get());
    master.reset();
    EXPECT_EQ(detail.MasterSource(), nullptr);
}

TEST_F(People, DeleteAndOpenOnEmptyOrMissingTables) {
    EXPECT_THROW(data->Delete(), EDatabaseError);
    TClientDataSet none(nullptr);
    // This set has no field definitions and no table, so Open has nothing to show. The failure
    // must leave it inactive, not half open.
    EXPECT_THROW(none.Open(), EDatabaseError);
    EXPECT_FALSE(none.Active());
    // Edit on an empty set appends.
    data->Edit();
    EXPECT_EQ(data->State(), dsInsert);
    data->Cancel();
}

} // namespace
