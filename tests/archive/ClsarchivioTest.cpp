/*
 * Exercises the archive object in memory: its sessions, object ids, built-in variables and the
 * lookup of row sets by name. Slot 0 belongs to the owner and slot 1 to the first session, so the
 * tests compare the slot numbers and pointers seen after Login, SetUserId, RemoveUser or Reset has
 * changed the current session. The lookups by name start from that current session and then turn
 * to the owner. Those tests therefore register fake row-set pointers with both and switch sessions
 * to see whose entry answers.
 */
#include "archive/Clsarchivio.h"

#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsuser.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "expr/Clsvariabili.h"
#include "table/Clsrowset.h"

#include <climits>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using zorvan::clsArchivio;
using zorvan::clsOperando;
using zorvan::clsParser;
using zorvan::clsRowSet;
using zorvan::clsUser;

namespace {

// The value of a variable as the parser finds it; "<unknown>" when it has none.
std::string Value(const clsParser& parser, const char* name) {
    // The marker keeps a missing variable apart from the built-in NULL, which exists but has an
    // empty text.
    clsOperando value;
    if (!parser.LookupVariable(name, value)) return "<unknown>";
    return value.GetText().ToStd();
}

// Distinct row-set pointers for the lookup tests. The lookup only hands the
// pointers back; it never looks at the row sets behind them.
class RowSetTokens {
public:
    // The index must stay within 0 to 3, since nothing checks it. The pointers may be compared but
    // not followed, because no row set was ever built in these bytes.
    clsRowSet* operator[](int i) { return reinterpret_cast<clsRowSet*>(&slots_[i]); }

private:
    // Size and alignment of max_align_t give each slot its own address, one fit for any type
    // without extended alignment.
    alignas(std::max_align_t) unsigned char slots_[4][sizeof(std::max_align_t)] = {};
};

} // namespace

TEST(ClsArchivio, ANewArchiveHasTheOwnerAndACurrentSession) {
    clsArchivio archive;
    ASSERT_NE(archive.GetOwner(), nullptr);
    ASSERT_NE(archive.GetCurrentUser(), nullptr);
    EXPECT_EQ(archive.GetOwner()->GetUserIndex(), 0);
    EXPECT_EQ(archive.GetCurrentUser()->GetUserIndex(), 1);
    EXPECT_EQ(archive.GetUser(0), archive.GetOwner());
    EXPECT_EQ(archive.GetUser(1), archive.GetCurrentUser());
    EXPECT_EQ(archive.GetUserCount(), 2);
    EXPECT_EQ(archive.GetOwner()->GetArchive(), &archive);
    // Creating the system tables marks the archive modified.
    EXPECT_TRUE(archive.GetModified());
    EXPECT_FALSE(archive.IsCorrupted());

    // Slots 0 and 1 are taken, so the new session gets 2. Login answers that index and also makes
    // the session current.
    EXPECT_EQ(archive.Login(), 2);
    EXPECT_EQ(archive.GetCurrentUser(), archive.GetUser(2));
    EXPECT_EQ(archive.GetCurrentUser()->GetUserIndex(), 2);
}

TEST(ClsArchivio, ObjectIdsOnlyRise) {
    clsArchivio archive;
    // Every table and result of the new archive drew its id already.
    const int counter = archive.GetObjectIdCounter();
    ASSERT_NE(archive.FindRowSet("ZSYSFILES"), nullptr);
    // The counter holds the last id given out, so equality here means that ZSYSFILES is the last
    // object a new archive creates. Creating another one after it would break this line.
    EXPECT_EQ(archive.FindRowSet("ZSYSFILES")->GetId(), counter);
    EXPECT_LT(archive.FindRowSet("ZSYSOPTIONS")->GetId(), counter);
    EXPECT_EQ(archive.NewObjectId(), counter + 1);
    // The counter only moves up. It stands at counter + 1 after the call above, so an equal or
    // lower value is refused with false, while counter + 40 is taken and the next id becomes
    // counter + 41.
    EXPECT_FALSE(archive.UpdateObjectId(counter + 1));
    EXPECT_FALSE(archive.UpdateObjectId(-5));
    EXPECT_TRUE(archive.UpdateObjectId(counter + 40));
    EXPECT_EQ(archive.NewObjectId(), counter + 41);
    // A counter read from a damaged file cannot overflow.
    EXPECT_TRUE(archive.UpdateObjectId(INT_MAX));
    // The step from INT_MAX wraps to INT_MIN. A plain signed increment would be undefined
    // behaviour there, so the wrap has to be kept if NewObjectId is rewritten.
    EXPECT_EQ(archive.NewObjectId(), INT_MIN);
}

TEST(ClsArchivio, SessionSlotsAreNeverReused) {
    clsArchivio archive;
    EXPECT_TRUE(archive.RemoveUser(1));
    EXPECT_EQ(archive.GetCurrentUser(), nullptr);
    EXPECT_EQ(archive.GetUser(1), nullptr);
    // The emptied slot 1 still counts, so the next login gets 2. An index held from before can
    // therefore never come to mean another session.
    EXPECT_EQ(archive.Login(), 2);
    EXPECT_FALSE(archive.SetUserId(1));
    EXPECT_EQ(archive.GetCurrentUser(), nullptr);
    EXPECT_TRUE(archive.SetUserId(2));
    EXPECT_EQ(archive.GetCurrentUser(), archive.GetUser(2));
    EXPECT_TRUE(archive.SetUserId(0));
    EXPECT_EQ(archive.GetCurrentUser(), archive.GetOwner());
    // The owner is current before these two calls. The null below shows that a failed SetUserId
    // drops the current session instead of keeping the previous one.
    EXPECT_FALSE(archive.SetUserId(-1));
    EXPECT_FALSE(archive.SetUserId(99));
    EXPECT_EQ(archive.GetCurrentUser(), nullptr);
}

TEST(ClsArchivio, RemoveUser) {
    // Of the negative indexes only -2 removes anything: it takes out all sessions but the owner.
    // The others, like an index past the end, are refused and change nothing. Removing session 1
    // leaves session 2 current; removing session 2 leaves none.
    struct Case {
        int index;
        bool removed;
        bool ownerStays;
        bool currentStays; // session 2 is current before the call
    } cases[] = {
        {-1, false, true, true}, {-3, false, true, true}, {5, false, true, true},
        {0, false, true, true}, // the owner goes only with all sessions
        {1, true, true, true},   {2, true, true, false},  {-2, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Each case needs a fresh archive, because a removed slot stays empty for good.
        clsArchivio archive;
        ASSERT_EQ(archive.Login(), 2);
        clsUser* owner = archive.GetOwner();
        EXPECT_EQ(archive.RemoveUser(c.index), c.removed);
        EXPECT_EQ(archive.GetOwner(), owner);
        EXPECT_EQ(archive.GetUser(0), owner);
        EXPECT_EQ(archive.GetCurrentUser() != nullptr, c.currentStays);
    }

    clsArchivio archive;
    archive.Login();
    EXPECT_TRUE(archive.RemoveUser(-2));
    EXPECT_EQ(archive.GetUser(1), nullptr);
    EXPECT_EQ(archive.GetUser(2), nullptr);
    EXPECT_NE(archive.GetUser(0), nullptr);
    // The owner is still there, but a lookup by name begins at the current session and finds
    // nothing when there is none.
    EXPECT_EQ(archive.FindRowSet("ZSYSOPTIONS"), nullptr);
    // Slots 1 and 2 stay used up even after all sessions went, so numbering goes on at 3.
    EXPECT_EQ(archive.Login(), 3);
}

TEST(ClsArchivio, ResetStartsOverWithTwoSessions) {
    clsArchivio archive;
    archive.Login();
    archive.SetModified();
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(archive.Reset(), 1);
    // A newly built archive counts as modified, a reset one does not.
    EXPECT_FALSE(archive.GetModified());
    // Three sessions existed before. Unlike RemoveUser, Reset gives up the old slots and numbers
    // from 0 again.
    EXPECT_EQ(archive.GetUserCount(), 2);
    EXPECT_EQ(archive.GetOwner()->GetUserIndex(), 0);
    EXPECT_EQ(archive.GetCurrentUser()->GetUserIndex(), 1);

    // This takes the owner too, so the next login lands in slot 0.
    archive.ClearUsers();
    EXPECT_EQ(archive.GetOwner(), nullptr);
    EXPECT_EQ(archive.GetCurrentUser(), nullptr);
    EXPECT_EQ(archive.GetUserCount(), 0);
    EXPECT_EQ(archive.Login(), 0);
}

TEST(ClsArchivio, EverySessionHasTheBuiltInTexts) {
    clsArchivio archive;
    // This must stop the test on failure: the loop below indexes the five rows of expected by this
    // count, and a larger one would read past them.
    ASSERT_EQ(zorvan::kBuiltInVariableCount, 5);
    const char* expected[][2] = {
        {"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}, {"TAB", "\t"}, {"NULL", ""},
    };
    for (int i = 0; i < zorvan::kBuiltInVariableCount; ++i) {
        EXPECT_STREQ(zorvan::kBuiltInVariables[i].name, expected[i][0]);
        EXPECT_STREQ(zorvan::kBuiltInVariables[i].value, expected[i][1]);
    }
    archive.Login();
    // No session was removed here, so GetUser gives a session for each index and may be
    // dereferenced.
    for (int user = 0; user < archive.GetUserCount(); ++user) {
        const clsUser& session = *archive.GetUser(user);
        // Scope 0 holds the built-in texts and scope 1 starts empty.
        EXPECT_EQ(session.GetScope(0)->GetCount(), zorvan::kBuiltInVariableCount);
        EXPECT_EQ(session.GetScope(1)->GetCount(), 0);
        for (const auto& variable : zorvan::kBuiltInVariables)
            EXPECT_EQ(Value(session, variable.name), variable.value) << variable.name;
        // Variable names are matched without regard to case.
        EXPECT_EQ(Value(session, "crlf"), "\r\n");
    }
}

TEST(ClsArchivio, AParserClearingItsVariablesGetsItsOwnGlobals) {
    clsArchivio archive;
    clsUser& current = *archive.GetCurrentUser();
    // The changed CR serves as a marker. If the parser or the login below refilled the current
    // session by mistake, it would read "\r" again.
    current.SetGlobalVariable("CR", "changed");

    // A parser of this archive that is not its current session.
    clsParser parser(&archive);
    EXPECT_EQ(Value(parser, "CR"), "\r");
    EXPECT_EQ(Value(parser, "NULL"), "");
    // Clearing fills the built-in texts in again; it does not leave the parser without them.
    parser.ClearVariables();
    EXPECT_EQ(Value(parser, "TAB"), "\t");
    EXPECT_EQ(Value(current, "CR"), "changed");

    // Logging in another session leaves the current one alone too.
    archive.Login();
    EXPECT_EQ(Value(current, "CR"), "changed");
    EXPECT_EQ(Value(*archive.GetCurrentUser(), "CR"), "\r");

    // Cleared directly, the session loses its own change and gets the built-in text back.
    current.ClearVariables();
    EXPECT_EQ(Value(current, "CR"), "\r");
}

TEST(ClsArchivio, VariablesAndMacrosNeedACurrentSession) {
    clsArchivio archive;
    quilbase::clsPCollection<zorvan::clsVariabili> scopes(0);
    EXPECT_EQ(archive.InitUserVariables(), 1);
    // The 1 means that a session was there to load into. It says nothing about macros found, as
    // the substitutions are still empty below.
    EXPECT_EQ(archive.LoadMacros(), 1);
    EXPECT_EQ(archive.ListVariables(scopes), 2);
    // The collection receives the session's own scope objects, not copies.
    EXPECT_EQ(scopes.Get(0), archive.GetCurrentUser()->GetScope(0));
    EXPECT_EQ(archive.GetCurrentUser()->Substitutions().Count(), 0);

    archive.RemoveUser(-2);
    EXPECT_EQ(archive.InitUserVariables(), 0);
    EXPECT_EQ(archive.LoadMacros(), 0);
    EXPECT_EQ(archive.ListVariables(scopes), 0);
}

TEST(ClsArchivio, NoDatabaseIsLinked) {
    clsArchivio archive;
    EXPECT_EQ(archive.FindOdbcDatabase("Anything"), nullptr);
    EXPECT_EQ(archive.FindOdbcDatabase(""), nullptr);
}

// --- Row sets by name --------------------------------------------------------

namespace {

// Sets up the name "Units" twice, with the owner (token 0) and in another case with session 1
// (token 2), while "Condomini" (token 1) is known to the owner alone. Token 3 is left for a test
// to use.
class NamedRowSetsTest : public ::testing::Test {
protected:
    NamedRowSetsTest() {
        owner = archive.GetOwner();
        session = archive.GetCurrentUser();
        owner->RegisterRowSet("Units", tokens[0]);
        owner->RegisterRowSet("Condomini", tokens[1]);
        session->RegisterRowSet("units", tokens[2]); // a private copy
    }

    clsArchivio archive;
    RowSetTokens tokens;
    clsUser* owner = nullptr;
    // Points to session 1 even after another session became current. The archive owns it, so it
    // must not be used once RemoveUser(-2) has run.
    clsUser* session = nullptr;
};

} // namespace

TEST_F(NamedRowSetsTest, TheCurrentSessionComesFirst) {
    EXPECT_EQ(archive.FindRowSet("UNITS"), tokens[2]);
    EXPECT_EQ(archive.FindRowSet("condomini"), tokens[1]);
    // The whole name has to match; a leading part of "Units" is not enough.
    EXPECT_EQ(archive.FindRowSet("Unit"), nullptr);

    // Another session sees the owner's table.
    archive.Login();
    EXPECT_EQ(archive.FindRowSet("Units"), tokens[0]);
    // So does the owner itself.
    archive.SetUserId(0);
    EXPECT_EQ(archive.FindRowSet("Units"), tokens[0]);
    archive.SetUserId(1);
    EXPECT_EQ(archive.FindRowSet("Units"), tokens[2]);
}

TEST_F(NamedRowSetsTest, WhereTheLookupEnded) {
    zorvan::NamedRowSets* where = nullptr;
    EXPECT_EQ(archive.FindNamedRowSet("units", &where, false), tokens[2]);
    EXPECT_EQ(where, session->GetNamedRowSets());
    EXPECT_EQ(archive.FindNamedRowSet("Condomini", &where, false), tokens[1]);
    EXPECT_EQ(where, owner->GetNamedRowSets());
    EXPECT_EQ(archive.FindNamedRowSet("Missing", &where, false), nullptr);
    // After a miss, where names the last list searched, which is the owner's.
    EXPECT_EQ(where, owner->GetNamedRowSets());

    // Own session only: the owner's names are not searched.
    EXPECT_EQ(archive.FindNamedRowSet("Condomini", &where, true), nullptr);
    EXPECT_EQ(where, session->GetNamedRowSets());
    // The out parameter is optional.
    EXPECT_EQ(archive.FindNamedRowSet("Units", nullptr, true), tokens[2]);

    archive.SetUserId(0);
    EXPECT_EQ(archive.FindNamedRowSet("Missing", &where, false), nullptr);
    EXPECT_EQ(where, owner->GetNamedRowSets());
}

TEST_F(NamedRowSetsTest, NamesThatFindNothing) {
    // Starts out non-null, so the null checked below proves that a refused name resets it.
    zorvan::NamedRowSets* where = owner->GetNamedRowSets();
    for (const char* name : {"", "\r", "\rUnits"}) {
        EXPECT_EQ(archive.FindNamedRowSet(name, &where, false), nullptr);
        EXPECT_EQ(where, nullptr);
    }
    // Only a leading "\r" makes a name unusable; at the end it is an ordinary part of the name.
    owner->RegisterRowSet("Units\r", tokens[3]);
    EXPECT_EQ(archive.FindRowSet("Units\r"), tokens[3]); // the whole name is looked up

    archive.RemoveUser(-2);
    EXPECT_EQ(archive.FindNamedRowSet("Units", &where, false), nullptr);
    EXPECT_EQ(where, nullptr);
}
