/*
 * Runs a data set against a small archive of condominium units and checks three things side by
 * side: what its calls answer, what reaches the archive's table, and which notifications and
 * events go out in which order. The DataSet fixture makes the query but leaves it closed, so a
 * test either opens it first or checks the closed state; a linked recorder turns what it hears
 * into text lines. DataSetRules adds field rules before connecting and tries them through setters,
 * whole-row writes and merges. Rows and columns count from 0, and a query's handle holds just
 * until the engine loads again.
 */
#include "components/controls/Zorvandataset.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "table/Fieldinput.h"
#include "tests/support/Condomini.h"
#include "tests/support/Recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::kCondomini;
using testsupport::kInterni;
using testsupport::Recorder;
using testsupport::RecordingLog;

namespace {

using Seen = std::vector<std::string>;

// The units of the archive with a recording client; "Interni" is connected
// by Connect.
class DataSet : public testsupport::CondominiTest {
protected:
    // The recorder is linked before anything is connected, so it also hears the connection itself.
    // The data set stays closed here, and the tests about the closed state and about connecting
    // depend on that.
    void SetUp() override {
        CondominiTest::SetUp();
        interni = MakeDataSet("Interni", kInterni);
        client.LinkTo(interni.get(), interni->GetNotify());
    }

    // Clears the record after connecting, so a test's expected list starts with its own actions
    // and leaves out the kind 2 that connecting sends. The assertion ends this function alone: if
    // connecting fails, the calling test still goes on, with the record uncleared.
    void Connect() {
        interni->SetConnected(true);
        ASSERT_TRUE(interni->GetConnected());
        client.seen.clear();
    }

    // A record of the data set as the client shows it.
    std::string From(int kind, int handle, int row) const {
        // The layout is sender, kind, handle, row: From(64, 0, 3) gives "Interni:64:0:3". The
        // sender is fixed, so a notification the data set merely passes on has to be spelled out
        // with the archive's name.
        return "Interni:" + std::to_string(kind) + ":" + std::to_string(handle) + ":" +
               std::to_string(row);
    }
    std::string Handle() const { return std::to_string(interni->GetSqlId()); }
    std::string Text(const char* field, int row) {
        return interni->GetTextFieldByName(field, row, kPlainField).ToStd();
    }
    // A field of a unit as the archive's table holds it.
    std::string InTable(const char* field, int row) {
        // Goes to the engine's row set, past the data set's query, so it shows whether a write
        // arrived in the table, and it still answers when the data set or the archive is
        // disconnected. The row is a row of the table; it is compared with rows of a query that
        // has no order clause, where both numberings agree.
        const zorvan::clsRowSet* table = archive.GetEngine()->FindRowSet("Interni");
        return table->GetTextField(table->FindField(field), row).ToStd();
    }
    void Note(const char* what) { client.seen.push_back(what); }

    // Declared before the recorder and so destroyed after it, since members go in reverse order:
    // the recorder is gone before the data set it is linked to.
    std::unique_ptr<TZorvanDataSet> interni;
    Recorder client{"Cliente"};
};

} // namespace

// --- Connecting and reloading ---------------------------------------------------------

TEST_F(DataSet, StartsHiddenWithoutAQuery) {
    // Has neither owner nor archive, so it shows the values a data set is born with. A handle of
    // -1 means no open query; an open one has a handle of 0 or more.
    TZorvanDataSet fresh(nullptr);
    EXPECT_FALSE(fresh.Visible());
    EXPECT_EQ(fresh.GetZorvanArchive(), nullptr);
    EXPECT_EQ(fresh.GetSqlId(), -1);
    EXPECT_FALSE(fresh.GetModified());
    EXPECT_TRUE(fresh.GetAutoConnect());
    EXPECT_TRUE(interni->GetSql() == "select * from Interni");
}

// The log takes the text of each query that is run, so a single line means the query ran once. The
// cursor stands on row 0 afterwards although no kind 64 was sent: a client has to take kind 2 as
// news of the position too.
TEST_F(DataSet, ConnectingRunsTheQueryOnceAndSendsKind2Only) {
    RecordingLog log;
    archive.SetTcpLog(&log);
    interni->SetConnected(true);
    // Detached before the local log goes out of scope, because the archive outlives it.
    archive.SetTcpLog(nullptr);
    EXPECT_TRUE(interni->GetConnected());
    EXPECT_EQ(client.seen, Seen{"Interni:2:0:0"});
    EXPECT_EQ(log.lines, Seen{kInterni});
    EXPECT_GE(interni->GetSqlId(), 0);
    EXPECT_EQ(interni->GetRowCount(), 5);
    EXPECT_EQ(interni->GetCurrentRow(), 0);

    // The definition of the result.
    EXPECT_EQ(interni->GetColCount(), 8);
    EXPECT_EQ(interni->GetFieldName(2).ToStd(), "Nome");
    // Names are matched without regard to case: "quota" finds Quota, the fifth column, hence 4.
    EXPECT_EQ(interni->GetFieldColumn("quota"), 4);
    EXPECT_EQ(interni->GetFieldColumn("Assente"), -1);
    // One letter for each column, in column order. Column 7 is the last of the eight and answers
    // U; 8 and -1 lie just outside and answer the null character.
    EXPECT_EQ(interni->GetFieldTypes().ToStd(), "LLTLFCDU");
    EXPECT_EQ(interni->GetFieldTypeByColumn(7), 'U');
    EXPECT_EQ(interni->GetFieldTypeByColumn(8), '\0');
    EXPECT_EQ(interni->GetFieldTypeByColumn(-1), '\0');
    clsStrings names;
    EXPECT_EQ(interni->GetFieldNames(names), 8);
    EXPECT_EQ(names.Join(",").ToStd(),
              "idInterno,idCondominio,Nome,Ordine,Quota,Importo,Data,Matricola");
    EXPECT_FALSE(interni->IsArray(2));
    zorvan::clsTableInfo info;
    EXPECT_TRUE(interni->GetTableInfo(info));
    EXPECT_EQ(info.GetFieldCount(), 8);
}

TEST_F(DataSet, TheArchiveConnectingConnectsItAndDisconnectingDisconnectsIt) {
    // The fixture's archive is already open, so it is closed first to have an opening to hear of.
    // The data set was not connected yet, which is why this first closing leaves no kind 1 in the
    // record.
    archive.SetConnected(false);
    archive.SetConnected(true);
    EXPECT_EQ(client.seen, Seen{"Interni:2:0:0"});
    archive.SetConnected(false);
    EXPECT_FALSE(interni->GetConnected());
    // Without AutoConnect it waits to be told.
    interni->SetAutoConnect(false);
    archive.SetConnected(true);
    EXPECT_FALSE(interni->GetConnected());
    // Still just the two earlier records: with AutoConnect off, the archive's opening neither runs
    // the query nor sends anything.
    EXPECT_EQ(client.seen, (Seen{"Interni:2:0:0", "Interni:1:0:0"}));
}

// A failed connection is told as a disconnection: kind 1 goes out and OnConnectedChanged fires
// once, though the data set was never connected. A client that clears its display on kind 1
// therefore needs no separate case for failure.
TEST_F(DataSet, AQueryThatCannotRunLeavesItUnconnectedWithKind1) {
    interni->SetSql("select * from Assente");
    int changes = 0;
    interni->OnConnectedChanged = [&](TObject*) { ++changes; };
    interni->SetConnected(true);
    EXPECT_FALSE(interni->GetConnected());
    EXPECT_EQ(client.seen, Seen{"Interni:1:0:0"});
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(interni->Reload(true));
}

TEST_F(DataSet, ReloadSends1Then2Then4RunsTheQueryTwiceAndForgetsTheLastRow) {
    Connect();
    // Both calls serve to have row 0 remembered as the row last asked for. Without them the final
    // step could not show that reloading forgets it.
    interni->SetCurrentRow(0);
    interni->SetCurrentRow(0); // asked again: nothing
    client.seen.clear();
    RecordingLog log;
    archive.SetTcpLog(&log);
    EXPECT_TRUE(interni->Reload(true));
    archive.SetTcpLog(nullptr);
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0"}));
    EXPECT_EQ(log.lines, (Seen{kInterni, kInterni}));
    // The query stands on row 0 again; the row last asked was forgotten, so
    // asking for row 0 moves the cursor once more.
    interni->SetCurrentRow(0);
    EXPECT_EQ(client.seen.back(), From(64, interni->GetSqlId(), 0));
    // Three records from the reload and two from the move, a kind 32 and a kind 64. Had the
    // earlier request still been remembered, the count would have stayed at 3.
    EXPECT_EQ(client.seen.size(), 5u);
}

// --- The cursor -----------------------------------------------------------------------------

TEST_F(DataSet, SetCurrentRowSendsTheRowsBeforeAndAfterThenFiresOnCursorChanged) {
    Connect();
    interni->OnCursorChanged = [&](TObject*) { Note("OnCursorChanged"); };
    // Kind 32 goes out with handle 0 and the row being left, 0; kind 64 follows with the query's
    // handle and the new row, 3. The event comes last, after the clients have been told. The
    // second, identical call adds nothing to the list.
    interni->SetCurrentRow(3);
    interni->SetCurrentRow(3);
    EXPECT_EQ(client.seen,
              (Seen{From(32, 0, 0), From(64, interni->GetSqlId(), 3), "OnCursorChanged"}));
    EXPECT_EQ(interni->GetCurrentRow(), 3);
    EXPECT_EQ(Text("Nome", kCurrentRow), "Neri");
}

// While closed, the steps answer by direction: the backward ones -1, before the first row, the
// forward ones kNoRow, past the end. Eof and Bof are both true then, so a loop in either direction
// ends before its first turn.
TEST_F(DataSet, StepsMoveTheCursorOnlyWhileConnected) {
    EXPECT_EQ(interni->First(), -1);
    EXPECT_EQ(interni->Previous(), -1);
    EXPECT_EQ(interni->Last(), kNoRow);
    EXPECT_EQ(interni->Next(), kNoRow);
    EXPECT_TRUE(interni->Eof());
    EXPECT_TRUE(interni->Bof());
    Connect();
    EXPECT_FALSE(interni->Eof());
    EXPECT_EQ(interni->Last(), 4);
    EXPECT_EQ(interni->Previous(), 3);
    EXPECT_EQ(interni->First(), 0);
    EXPECT_EQ(interni->Next(), 1);
    Seen walked;
    // Next from the last row, 4, moves to kNoRow and makes Eof true, so the loop reads five rows
    // and leaves the cursor on no row at all. Code that walks the rows this way has to place the
    // cursor again before it uses kCurrentRow.
    for (interni->First(); !interni->Eof(); interni->Next())
        walked.push_back(Text("Nome", kCurrentRow));
    EXPECT_EQ(walked, (Seen{"Rossi", "Bianchi", "Verdi", "Neri", "Gialli"}));
    EXPECT_EQ(interni->GetCurrentRow(), kNoRow);
}

TEST_F(DataSet, PostChangesLetsTheCursorLeaveAndComeBack) {
    Connect();
    interni->SetCurrentRow(2);
    client.seen.clear();
    // The cursor goes from 2 to -1 and back as two full moves, each with its own kind 32 and kind
    // 64. A client therefore sees its row being left just as in a real move, and ends on the row
    // it had.
    interni->PostChanges();
    const int h = interni->GetSqlId();
    EXPECT_EQ(client.seen,
              (Seen{From(32, 0, 2), From(64, h, -1), From(32, 0, -1), From(64, h, 2)}));
}

TEST_F(DataSet, ObjectIdsFindAndSelectRows) {
    EXPECT_EQ(TZorvanDataSet(nullptr).GetRowIdObj(), -1);
    Connect();
    interni->SetCurrentRow(3);
    const int id = interni->GetRowIdObj();
    interni->SetCurrentRow(0);
    // FindRowByIdObj answers the row's number and leaves the cursor alone; SelectRowByIdObj also
    // moves it. An id that no row has gives -1 and keeps the cursor in place, so a caller can try
    // one without saving the position first.
    EXPECT_EQ(interni->FindRowByIdObj(id), 3);
    EXPECT_EQ(interni->GetCurrentRow(), 0);
    EXPECT_EQ(interni->SelectRowByIdObj(id), 3);
    EXPECT_EQ(interni->GetCurrentRow(), 3);
    EXPECT_EQ(interni->SelectRowByIdObj(999999), -1);
    EXPECT_EQ(interni->GetCurrentRow(), 3);
}

// A form sets CurrentRow before it attaches the archive.
TEST_F(DataSet, ACursorMoveWithoutAnArchiveOnlyNotifies) {
    TZorvanDataSet loading(nullptr);
    loading.SetName("Caricato");
    Recorder early("Presto");
    early.LinkTo(&loading, loading.GetNotify());
    // A new data set already answers kNoRow as its current row, yet this first request for kNoRow
    // is still told: it is compared with the last request, and there was none. Kind 64 carries
    // handle -1 because no query is open. The same request made again is dropped, so the count
    // stays at 2.
    loading.SetCurrentRow(kNoRow);
    EXPECT_EQ(early.seen, (Seen{"Caricato:32:0:-2", "Caricato:64:-1:-2"}));
    EXPECT_EQ(loading.GetCurrentRow(), kNoRow);
    loading.SetCurrentRow(kNoRow);
    EXPECT_EQ(early.seen.size(), 2u);
}

// --- Reading ----------------------------------------------------------------------------------

TEST_F(DataSet, GettersReadAnyRowAndLeaveTheCursorWhereItWas) {
    Connect();
    interni->SetCurrentRow(1);
    client.seen.clear();
    struct Case {
        const char* what;
        std::function<std::string()> read;
        const char* expected; // unit 4, row 3
    };
    // Each reader is wrapped to answer text, so that one loop can check all the types.
    // std::to_string writes a double with six decimals, hence 6 is expected as "6.000000". The key
    // of row 3 is 4 because in this table a key is its row number plus one.
    const Case cases[] = {
        {"text by column", [&] { return interni->GetTextFieldByColumn(2, 3, kPlainField).ToStd(); },
         "Neri"},
        {"text by name", [&] { return Text("Nome", 3); }, "Neri"},
        {"int by column",
         [&] { return std::to_string(interni->GetIntFieldByColumn(0, 3, kPlainField)); }, "4"},
        {"int by name",
         [&] { return std::to_string(interni->GetIntFieldByName("Ordine", 3, kPlainField)); }, "2"},
        {"u64 by column",
         [&] { return std::to_string(interni->GetU64FieldByColumn(7, 3, kPlainField)); },
         "1000000000004"},
        {"u64 by name",
         [&] { return std::to_string(interni->GetU64FieldByName("Matricola", 3, kPlainField)); },
         "1000000000004"},
        {"double by column",
         [&] { return std::to_string(interni->GetDoubleFieldByColumn(4, 3, kPlainField)); },
         "6.000000"},
        {"double by name",
         [&] { return std::to_string(interni->GetDoubleFieldByName("Quota", 3, kPlainField)); },
         "6.000000"},
        {"currency by column",
         [&] {
             return interni->GetCurrFieldByColumn(5, 3, kPlainField).Format(false, false).ToStd();
         },
         "41.00"},
        {"currency by name",
         [&] {
             return interni->GetCurrFieldByName("Importo", 3, kPlainField)
                 .Format(false, false)
                 .ToStd();
         },
         "41.00"},
        {"date by column",
         [&] { return std::to_string(interni->GetDateFieldByColumn(6, 3, kPlainField).Day()); },
         "4"},
        {"date by name",
         [&] { return std::to_string(interni->GetDateFieldByName("Data", 3, kPlainField).Day()); },
         "4"},
        {"row -3 is the current row",
         [&] {
             // The one case that names no row number: the cursor stands on row 1, whose key is 2.
             return std::to_string(
                 interni->GetIntFieldByName("idInterno", kCurrentRow, kPlainField));
         },
         "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(interni->GetCurrentRow(), 1);
    }
    // The cursor check in the loop would also pass if a reader moved to row 3 and came back with
    // the usual notifications. The empty record rules that out.
    EXPECT_TRUE(client.seen.empty());
    // A column or name that cannot be found gives empty text and no failure, so a reader's answer
    // alone does not tell a field that is missing from one that is empty.
    EXPECT_EQ(interni->GetTextFieldByColumn(-1, 3, kPlainField).ToStd(), "");
    EXPECT_EQ(interni->GetTextFieldByName("", 3, kPlainField).ToStd(), "");
}

TEST_F(DataSet, WithoutAnArchiveGettersAnswerTheirDefaults) {
    // The answers fall into two groups. Positions, counts and handles say -1 or kNoRow, which no
    // real row can equal; field values say zero or empty, which a real row can hold. A caller who
    // needs to know the difference has to look at the row or the connection.
    TZorvanDataSet alone(nullptr);
    EXPECT_EQ(alone.GetCurrentRow(), kNoRow);
    EXPECT_EQ(alone.GetRowCount(), -1);
    EXPECT_EQ(alone.FindRowByIdObj(1), -1);
    EXPECT_EQ(alone.GetTextFieldByName("Nome", 0, kPlainField).ToStd(), "");
    EXPECT_EQ(alone.GetIntFieldByName("Ordine", 0, kPlainField), 0);
    EXPECT_EQ(alone.GetU64FieldByColumn(7, 0, kPlainField), 0u);
    EXPECT_EQ(alone.GetDoubleFieldByName("Quota", 0, kPlainField), 0.0);
    const clsCurrency amount = alone.GetCurrFieldByName("Importo", 0, kPlainField);
    // The default amount also has two decimals, so it prints as "0.00", in the same form as the
    // "41.00" read from a row.
    EXPECT_EQ(amount.Decimals(), 2);
    EXPECT_EQ(amount.Format(false, false).ToStd(), "0.00");
    EXPECT_TRUE(alone.GetDateFieldByName("Data", 0, kPlainField) == clsDateTime());
    EXPECT_FALSE(alone.SetTemporaryRow(0));
    EXPECT_EQ(alone.SqlClose(), -1);
    EXPECT_FALSE(alone.Reload(true));
}

// --- Writing ----------------------------------------------------------------------------------

TEST_F(DataSet, AWriteAtTheCurrentRowMarksModifiedAndFiresTheEventButSendsNothing) {
    Connect();
    interni->SetCurrentRow(1);
    client.seen.clear();
    interni->OnAfterSaveField = [&](TObject*, const clsString& field) {
        client.seen.push_back("saved " + field.ToStd());
    };
    // Written through kCurrentRow, the change fires OnAfterSaveField but sends no kind 16, so
    // clients showing this row are not told to read it again. The modification is marked at two
    // levels, on the data set and on the archive.
    EXPECT_TRUE(interni->SetTextFieldByName("Nome", "Rosa", kCurrentRow, kPlainField));
    EXPECT_TRUE(interni->GetModified());
    EXPECT_EQ(InTable("Nome", 1), "Rosa");
    EXPECT_EQ(client.seen, Seen{"saved Nome"});
    EXPECT_TRUE(archive.GetModified());
}

TEST_F(DataSet, AByNameWriteAtTheCurrentRowsNumberSendsKind16After) {
    Connect();
    interni->SetCurrentRow(1);
    client.seen.clear();
    interni->OnAfterSaveField = [&](TObject*, const clsString&) { Note("saved"); };
    // The row is again the current one, but named by its number, 1, and that alone makes the
    // by-name setter send a kind 16. It follows the event, so a handler runs before the clients
    // hear of the change. The notification carries handle 0 and row 0, not the row written.
    EXPECT_TRUE(interni->SetTextFieldByName("Nome", "Viola", 1, kPlainField));
    EXPECT_EQ(client.seen, (Seen{"saved", "Interni:16:0:0"}));
    // By column: never.
    client.seen.clear();
    EXPECT_TRUE(interni->SetTextFieldByColumn(2, "Lilla", 1, kPlainField));
    EXPECT_EQ(client.seen, Seen{"saved"});
}

TEST_F(DataSet, AWriteAtAnotherRowVisitsItSilently) {
    Connect();
    interni->SetCurrentRow(1);
    client.seen.clear();
    // Row 3 is written while row 1 stays current, and neither a cursor kind nor a kind 16 is
    // recorded. A client that shows several rows hears nothing of such a write.
    EXPECT_TRUE(interni->SetIntFieldByName("Ordine", 9, 3, kPlainField));
    EXPECT_EQ(InTable("Ordine", 3), "9");
    EXPECT_EQ(interni->GetCurrentRow(), 1);
    EXPECT_TRUE(client.seen.empty());
}

// Each setter at row 3 while row 0 is current: the value, the field named
// to OnAfterSaveField (asked of the archive for a column).
TEST_F(DataSet, EveryTypedSetterWritesAndNamesItsField) {
    Connect();
    Seen saved;
    interni->OnAfterSaveField = [&](TObject*, const clsString& f) { saved.push_back(f.ToStd()); };
    struct Case {
        const char* field;
        std::function<bool()> write;
        const char* expected;
    };
    TZorvanDataSet& d = *interni;
    // The two cases for a field write different values, so the second cannot pass on what the
    // first left behind: Ordine gets 7 by name, then 8 by column. The values for Matricola, from
    // 5000000000 up, do not fit in 32 bits, so a setter that narrowed them would fail here.
    const Case cases[] = {
        {"Nome", [&] { return d.SetTextFieldByName("Nome", "Blu", 3, kPlainField); }, "Blu"},
        {"Nome", [&] { return d.SetTextFieldByColumn(2, "Rosso", 3, kPlainField); }, "Rosso"},
        {"Ordine", [&] { return d.SetIntFieldByName("Ordine", 7, 3, kPlainField); }, "7"},
        {"Ordine", [&] { return d.SetIntFieldByColumn(3, 8, 3, kPlainField); }, "8"},
        {"Matricola",
         [&] { return d.SetU64FieldByName("Matricola", 5000000000ULL, 3, kPlainField); },
         "5000000000"},
        {"Matricola", [&] { return d.SetU64FieldByColumn(7, 6000000000ULL, 3, kPlainField); },
         "6000000000"},
        {"Quota", [&] { return d.SetDoubleFieldByName("Quota", 2.25, 3, kPlainField); }, "2.25"},
        {"Quota", [&] { return d.SetDoubleFieldByColumn(4, 3.75, 3, kPlainField); }, "3.75"},
        {"Importo",
         [&] { return d.SetCurrFieldByName("Importo", clsCurrency(12.5), 3, kPlainField); },
         "12.5"},
        {"Importo", [&] { return d.SetCurrFieldByColumn(5, clsCurrency(13.75), 3, kPlainField); },
         "13.75"},
        {"Data",
         [&] {
             return d.SetDateFieldByName("Data", clsDateTime(clsString("09/03/2025")), 3,
                                         kPlainField);
         },
         "09/03/2025"},
        {"Data",
         [&] {
             return d.SetDateFieldByColumn(6, clsDateTime(clsString("10/04/2025")), 3, kPlainField);
         },
         "10/04/2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Emptied for each case, since exactly one event with the field's name is expected, also
        // when the write gave just a column number.
        saved.clear();
        EXPECT_TRUE(c.write());
        EXPECT_EQ(InTable(c.field, 3), c.expected);
        EXPECT_EQ(saved, Seen{c.field});
        EXPECT_EQ(interni->GetCurrentRow(), 0);
    }
    EXPECT_TRUE(client.seen.empty());
}

// A field the query does not hold takes nothing: each setter answers false,
// leaves Modified as it was and fires no event, as for any other refusal.
TEST_F(DataSet, EveryTypedSetterRefusesAFieldTheQueryLacks) {
    Connect();
    interni->SetCurrentRow(1);
    interni->SetModified(false);
    int events = 0;
    interni->OnAfterSaveField = [&](TObject*, const clsString&) { ++events; };
    TZorvanDataSet& d = *interni;
    const clsString none = "Nessuno";
    // Well past the query's columns, 0 to 7. The row used with it is the current one and does
    // exist, which leaves the field as the one thing to refuse.
    constexpr int kNoColumn = 99;
    constexpr int row = kCurrentRow;
    const clsDateTime date(clsString("09/03/2025"));
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"text by name", [&] { return d.SetTextFieldByName(none, "Blu", row, kPlainField); }},
        {"text by column",
         [&] { return d.SetTextFieldByColumn(kNoColumn, "Blu", row, kPlainField); }},
        {"int by name", [&] { return d.SetIntFieldByName(none, 7, row, kPlainField); }},
        {"int by column", [&] { return d.SetIntFieldByColumn(kNoColumn, 7, row, kPlainField); }},
        {"u64 by name", [&] { return d.SetU64FieldByName(none, 5ULL, row, kPlainField); }},
        {"u64 by column", [&] { return d.SetU64FieldByColumn(kNoColumn, 5ULL, row, kPlainField); }},
        {"double by name", [&] { return d.SetDoubleFieldByName(none, 2.25, row, kPlainField); }},
        {"double by column",
         [&] { return d.SetDoubleFieldByColumn(kNoColumn, 2.25, row, kPlainField); }},
        {"currency by name",
         [&] { return d.SetCurrFieldByName(none, clsCurrency(1.5), row, kPlainField); }},
        {"currency by column",
         [&] { return d.SetCurrFieldByColumn(kNoColumn, clsCurrency(1.5), row, kPlainField); }},
        {"date by name", [&] { return d.SetDateFieldByName(none, date, row, kPlainField); }},
        {"date by column",
         [&] { return d.SetDateFieldByColumn(kNoColumn, date, row, kPlainField); }},
    };
    // The event counter is not reset between cases, so one stray event makes the later cases fail
    // as well; the first failure is the one to read.
    for (const auto& [what, write] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(write());
        EXPECT_FALSE(d.GetModified());
        EXPECT_EQ(events, 0);
        EXPECT_EQ(d.GetCurrentRow(), 1);
    }
    EXPECT_EQ(InTable("Nome", 1), "Bianchi");
}

TEST_F(DataSet, WholeRowsOfValuesAreReadAndWrittenWhileConnected) {
    clsCStrings values;
    EXPECT_FALSE(interni->GetAllFieldValues(values));
    Connect();
    interni->SetCurrentRow(2);
    EXPECT_TRUE(interni->GetAllFieldValues(values));
    ASSERT_EQ(values.Count(), 8);
    EXPECT_EQ(values.ValueAt(2).ToStd(), "Verdi");
    Seen saved;
    interni->OnAfterSaveField = [&](TObject*, const clsString& f) { saved.push_back(f.ToStd()); };
    // SetAllFieldValues takes no row and writes where the cursor stands, so the cursor is first
    // moved from the row that was read, 2, to the one to be written, 0.
    interni->SetCurrentRow(0);
    EXPECT_TRUE(interni->SetAllFieldValues(values));
    EXPECT_EQ(InTable("Nome", 0), "Verdi");
    // One event stands for the whole row, with "*" in place of a field name, so a handler waiting
    // for a certain field has to reckon with "*" too. Unlike the setters of a single field, this
    // call leaves Modified false.
    EXPECT_EQ(saved, Seen{"*"});
    EXPECT_FALSE(interni->GetModified());
}

// --- Rows ---------------------------------------------------------------------------------------

TEST_F(DataSet, NewDataRowGoesThroughMinus2ToTheNewRowBetweenItsEvents) {
    Connect();
    interni->SetCurrentRow(1);
    client.seen.clear();
    interni->OnBeforeNewRecord = [&](TObject*) { Note("OnBeforeNewRecord"); };
    interni->OnNewRecord = [&](TObject*) { Note("OnNewRecord"); };
    const int row = interni->NewDataRow({.move = true});
    EXPECT_EQ(row, 5);
    const int h = interni->GetSqlId();
    // The first kind 32 carries row 0 although row 1 was current, so its row says nothing about
    // the cursor. The next already carries 5, the new row; then the cursor goes to kNoRow and from
    // there to 5, which clients hear as an ordinary arrival. Kind 256 and OnNewRecord come last,
    // after the move to the new row.
    EXPECT_EQ(client.seen,
              (Seen{"OnBeforeNewRecord", From(32, 0, 0), From(32, 0, 5), From(64, h, kNoRow),
                    From(32, 0, kNoRow), From(64, h, 5), From(256, 0, 0), "OnNewRecord"}));
    EXPECT_EQ(interni->GetRowCount(), 6);
    EXPECT_EQ(interni->GetCurrentRow(), 5);
    // The key comes from the table's counter.
    EXPECT_GT(interni->GetIntFieldByName("idInterno", kCurrentRow, kPlainField), 5);
}

TEST_F(DataSet, AFailingBeforeNewRecordAbandonsTheRow) {
    Connect();
    // The event comes before the row is made, so an exception from the handler passes through
    // NewDataRow with nothing to undo: the five rows remain and no notification has gone out. A
    // handler can use this to veto a new row.
    interni->OnBeforeNewRecord = [](TObject*) { throw std::runtime_error("no"); };
    EXPECT_THROW(std::ignore = interni->NewDataRow({.move = true}), std::runtime_error);
    EXPECT_EQ(interni->GetRowCount(), 5);
    EXPECT_TRUE(client.seen.empty());
}

TEST_F(DataSet, DuplicateRowCopiesReloadsAndStandsOnTheCopy) {
    Connect();
    interni->SetCurrentRow(2);
    client.seen.clear();
    int events = 0;
    interni->OnNewRecord = [&](TObject*) { ++events; };
    const int copy = interni->DuplicateRow(kCurrentRow, {.reload = true});
    ASSERT_GE(copy, 0);
    const int h = interni->GetSqlId();
    // The reload is told first, as kinds 1, 2 and 4, then kind 256, then the move to the copy. The
    // kind 32 carries row 0 because the reloaded query stands on its first row, no longer on row 2
    // where the call began.
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0",
                                 "Interni:256:0:0", From(32, 0, 0), From(64, h, copy)}));
    // A copy fires no OnNewRecord, so a handler that fills new rows with starting values does not
    // touch the copied ones.
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Text("Nome", kCurrentRow), "Verdi");
    // The row copied has key 3; the copy gets a key of its own.
    EXPECT_NE(interni->GetIntFieldByName("idInterno", kCurrentRow, kPlainField), 3);
    EXPECT_EQ(interni->GetRowCount(), 6);
    // Without reloading nothing but the cursor move is sent.
    client.seen.clear();
    const int second = interni->DuplicateRow(0, {});
    EXPECT_EQ(Text("Nome", second), "Rossi");
    EXPECT_EQ(client.seen.back(), From(64, h, second));
    // -2 is kNoRow: with no row to copy from, the answer is -1, which cannot be taken for the
    // number of a new row.
    EXPECT_EQ(interni->DuplicateRow(-2, {}), -1);
}

TEST_F(DataSet, CopyRowCopiesValuesReloadsAndKeepsTheCurrentRow) {
    Connect();
    interni->SetCurrentRow(3);
    // CopyRow answers 0 when it has copied and -1 when it refuses, so its result must not be
    // tested as if it were a bool.
    EXPECT_EQ(interni->CopyRow(0, 1), 0);
    EXPECT_EQ(Text("Nome", 1), "Rossi");
    EXPECT_EQ(interni->GetCurrentRow(), 3);
}

// The copied values sort the row elsewhere: the cursor stays on that row,
// never on another that took its number.
TEST_F(DataSet, CopyRowKeepsTheCursorOnItsRowWhereverTheValuesSortIt) {
    auto byName = MakeDataSet("PerNome", "select * from Interni order by Nome");
    byName->SetConnected(true);
    // By name the order is Bianchi, Gialli, Neri, Rossi, Verdi, so row 4 is Verdi. Copying
    // Bianchi's values onto it sends it to the front when the query runs again. The object id
    // taken below stays with the row while its number changes, which makes it the means to
    // recognise the row.
    byName->SetCurrentRow(4);
    ASSERT_EQ(byName->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(), "Verdi");
    const int id = byName->GetRowIdObj();
    EXPECT_EQ(byName->CopyRow(0, 4), 0);
    EXPECT_EQ(byName->GetRowIdObj(), id);
    EXPECT_EQ(byName->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(), "Bianchi");
    // Two rows now share the name, and the order clause does not settle which of them comes first,
    // so 0 and 1 are both right.
    EXPECT_LT(byName->GetCurrentRow(), 2) << "among the two Bianchi now";
}

TEST_F(DataSet, OnBeforeDeleteThatCancelsDeletesNothingAndReloadsNothing) {
    Connect();
    interni->SetCurrentRow(2);
    client.seen.clear();
    Seen asked;
    // The handler gets the rows as a list and a flag to cancel with. The flag is looked at before
    // anything is deleted or reloaded, so no kind 1 goes out and clients keep what they show.
    interni->OnBeforeDelete = [&](TObject*, clsCInts& rows, bool& cancel) {
        asked.push_back(rows.GetText(",").ToStd());
        cancel = true;
    };
    EXPECT_FALSE(interni->DeleteRow(2));
    EXPECT_EQ(asked, Seen{"2"});
    EXPECT_EQ(interni->GetRowCount(), 5);
    EXPECT_TRUE(client.seen.empty());
}

TEST_F(DataSet, DeletingTheCurrentRowReloadsAndStandsOnTheSameNumber) {
    Connect();
    interni->SetCurrentRow(2);
    client.seen.clear();
    EXPECT_TRUE(interni->DeleteRow(2));
    const int h = interni->GetSqlId();
    // The reload puts the cursor on row 0, hence the 0 in the kind 32, and the data set then moves
    // it back to number 2. That number now belongs to the row that followed the deleted one: Neri,
    // formerly row 3.
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0", From(32, 0, 0),
                                 From(64, h, 2)}));
    EXPECT_EQ(interni->GetRowCount(), 4);
    EXPECT_EQ(Text("Nome", kCurrentRow), "Neri");
}

TEST_F(DataSet, DeleteRowsDeletesTheListAsTheHandlerLeftIt) {
    Connect();
    // The list comes by reference and is used as it stands after the handler returns. Row 0 was
    // asked for and row 4 put in its place, so it is Gialli that goes: Rossi is still first, and
    // the last of the four left is Neri.
    interni->OnBeforeDelete = [](TObject*, clsCInts& rows, bool&) {
        rows = clsCInts();
        rows.AddValue(4, 1);
    };
    clsCInts rows;
    rows.AddValue(0, 1);
    EXPECT_TRUE(interni->DeleteRows(rows));
    EXPECT_EQ(interni->GetRowCount(), 4);
    EXPECT_EQ(Text("Nome", 0), "Rossi");
    EXPECT_EQ(Text("Nome", 3), "Neri");
}

TEST_F(DataSet, MoveRowRenumbersTheOrderAndReloads) {
    Connect();
    // The query has no order clause, so both rows keep their places after the reload and just the
    // numbers in Ordine change. A query sorted by Ordine would show them swapped.
    EXPECT_TRUE(interni->MoveRow(0, 1, "Ordine"));
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0"}));
    // The first unit now comes second: the order field counts from 0.
    EXPECT_EQ(Text("Ordine", 0), "1");
    EXPECT_EQ(Text("Ordine", 1), "0");
}

// --- Guards
// ---------------------------------------------------------------------------------------

// Read-only refuses rows and writes, not moves and reloads.
TEST_F(DataSet, ReadOnlyRefusesRowsAndWritesButMovesAndReloads) {
    Connect();
    interni->SetReadOnly(true);
    int events = 0;
    interni->OnAfterSaveField = [&](TObject*, const clsString&) { ++events; };
    interni->OnBeforeDelete = [&](TObject*, clsCInts&, bool&) { ++events; };
    interni->OnBeforeNewRecord = [&](TObject*) { ++events; };
    clsCInts rows;
    rows.AddValue(0, 1);
    // A refusal takes the form each call uses for failure: -1 where a row number or a code is
    // returned, false elsewhere. It comes before the events, so no handler is asked about a change
    // that will not be made.
    EXPECT_EQ(interni->NewDataRow({.move = true}), -1);
    EXPECT_EQ(interni->DuplicateRow(0, {.reload = true}), -1);
    // -1, the archive's own refusal: 0 would read as a copy made.
    EXPECT_EQ(interni->CopyRow(0, 1), -1);
    EXPECT_FALSE(interni->DeleteRow(0));
    EXPECT_FALSE(interni->DeleteRows(rows));
    EXPECT_FALSE(interni->MoveRow(0, 1, "Ordine"));
    EXPECT_FALSE(interni->SetTextFieldByName("Nome", "X", kCurrentRow, kPlainField));
    EXPECT_FALSE(interni->SetIntFieldByColumn(3, 9, 2, kPlainField));
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(interni->GetModified());
    EXPECT_EQ(InTable("Nome", 0), "Rossi");
    EXPECT_EQ(interni->GetRowCount(), 5);
    EXPECT_TRUE(client.seen.empty());

    interni->SetCurrentRow(2);
    EXPECT_EQ(interni->Next(), 3);
    EXPECT_TRUE(interni->Reload(true));
    EXPECT_TRUE(interni->GetConnected());
}

TEST_F(DataSet, WritesWhileTheArchiveIsDisconnectedChangeNothing) {
    Connect();
    interni->SetCurrentRow(1);
    int events = 0;
    interni->OnAfterSaveField = [&](TObject*, const clsString&) { ++events; };
    // Held, the data set misses the archive's kind 1 and stays connected.
    interni->GetNotify()->BeginNotify();
    archive.SetConnected(false);
    interni->GetNotify()->EndNotify();
    ASSERT_TRUE(interni->GetConnected());
    // A connected data set over a closed archive is the state these calls need. Each has to find
    // out that the archive is closed, since the data set's own connected flag still says true.
    EXPECT_FALSE(interni->SetTextFieldByName("Nome", "X", kCurrentRow, kPlainField));
    EXPECT_FALSE(interni->SetTextFieldByName("Nome", "X", 1, kPlainField));
    EXPECT_FALSE(interni->SetAllFieldValues(clsCStrings()));
    EXPECT_EQ(interni->NewDataRow({.move = true}), -1);
    EXPECT_FALSE(interni->DeleteRow(1));
    // Told, it disconnects and still writes nothing.
    archive.SetConnected(true);
    archive.SetConnected(false);
    EXPECT_FALSE(interni->GetConnected());
    EXPECT_FALSE(interni->SetIntFieldByName("Ordine", 5, kCurrentRow, kPlainField));
    EXPECT_FALSE(interni->GetModified());
    EXPECT_EQ(events, 0);
    // The engine is asked directly because the archive is closed by now. Its table can still be
    // read, so the check that follows compares the value itself.
    EXPECT_FALSE(archive.GetEngine()->GetModified());
    EXPECT_EQ(InTable("Nome", 1), "Bianchi");
}

// After the engine loads again its handles name nothing of the data sets'
// (or another data set's query): each data set forgets its own handle, so
// two of them reloading in either order never close each other's query.
// A typed write needs its row: one that finds none is refused like the
// others, and the data set says why in the program's words.
TEST_F(DataSet, AWriteThatFindsNoRowIsRefusedAndEveryRefusalSaysWhy) {
    struct Case {
        const char* state;
        std::function<void()> make;
        int row;
        const char* why; // empty: written
    } cases[] = {
        {"the current row", [] {}, kCurrentRow, ""},
        {"before the first row", [&] { interni->SetCurrentRow(-1); }, kCurrentRow,
         "non c'\xE8 una scheda in cui scriverlo"},
        {"past the last row", [] {}, 5, "non c'\xE8 una scheda in cui scriverlo"},
        {"read-only", [&] { interni->SetReadOnly(true); }, kCurrentRow,
         "i dati sono di sola lettura"},
        {"archive closed",
         [&] {
             // Held, the data set misses the archive's kind 1.
             interni->GetNotify()->BeginNotify();
             archive.SetConnected(false);
             interni->GetNotify()->EndNotify();
         },
         kCurrentRow, "l'archivio non \xE8 aperto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Starts each case with a fresh query over an open archive. It also makes the first
        // connection, as Connect is not called in this test. It has to come before c.make, which
        // then upsets just the one thing the case is about.
        ASSERT_TRUE(interni->Reload(true));
        interni->SetCurrentRow(2);
        c.make();
        // Taken after c.make, since one case itself moves the cursor to -1: asking for the reason
        // has to leave it where the case put it.
        const int cursor = interni->GetCurrentRow();
        int events = 0;
        interni->OnAfterSaveField = [&](TObject*, const clsString&) { ++events; };
        interni->SetModified(false);
        // Asked before any write is tried, so the reason comes from the present state and the row
        // named. With row 5 the cursor stands on row 2, which exists; the refusal is about the row
        // asked for, one past the last, 4.
        EXPECT_EQ(interni->WriteRefusal(c.row).Str(), c.why);
        EXPECT_EQ(interni->GetCurrentRow(), cursor) << "asking moves nothing";
        const bool written = *c.why == '\0';
        EXPECT_EQ(interni->SetTextFieldByName("Nome", "Rosa", c.row, kPlainField), written);
        EXPECT_EQ(interni->GetModified(), written);
        EXPECT_EQ(events, written ? 1 : 0);
        // Undoes what a case may have left, so that the next can reload: the read-only mark, the
        // closed archive, and the name Rosa that the first case writes into row 2.
        interni->SetReadOnly(false);
        if (!archive.GetConnected()) archive.SetConnected(true);
        archive.DiscardChanges();
    }
}

TEST_F(DataSet, AfterAnEngineLoadTwoDataSetsReloadInEitherOrderWithoutClosingEachOther) {
    struct Load {
        const char* what;
        std::function<void()> run;
    };
    // Three ways to make the engine load again, after which earlier handles no longer stand for
    // the queries they were given to. In the last one the archive's closing and opening also reach
    // the data sets as notifications.
    const Load loads[] = {
        {"reload", [&] { archive.Reload(true); }},
        {"discarded changes", [&] { archive.DiscardChanges(); }},
        {"reconnection",
         [&] {
             archive.SetConnected(false);
             archive.SetConnected(true);
         }},
    };
    for (const Load& load : loads) {
        // After a load, handle numbers are given out again, so the first data set to reload may
        // get the number the other one used to have. If that other one still kept it, its own
        // reload would close the query just opened. Which of the two would suffer depends on the
        // order, so both are tried.
        for (const bool unitsFirst : {true, false}) {
            SCOPED_TRACE(std::string(load.what) + (unitsFirst ? ", units first" : ", units last"));
            auto condomini = MakeDataSet("Condomini", kCondomini);
            auto units = MakeDataSet("Unita", kInterni);
            condomini->SetConnected(true);
            units->SetConnected(true);
            // The two start with different handles, the condominiums with the lower one. If either
            // ended up on the other's query, the counts below would show it: 2 rows against 5.
            ASSERT_LT(condomini->GetSqlId(), units->GetSqlId());
            load.run();
            if (unitsFirst) {
                EXPECT_TRUE(units->Reload(true));
                EXPECT_TRUE(condomini->Reload(true));
            } else {
                EXPECT_TRUE(condomini->Reload(true));
                EXPECT_TRUE(units->Reload(true));
            }
            EXPECT_NE(condomini->GetSqlId(), units->GetSqlId());
            EXPECT_EQ(condomini->GetRowCount(), 2);
            EXPECT_EQ(units->GetRowCount(), 5);
            EXPECT_EQ(condomini->GetTextFieldByName("Nome", 1, kPlainField).ToStd(), "Betulle");
            EXPECT_EQ(units->GetTextFieldByName("Nome", 1, kPlainField).ToStd(), "Bianchi");
        }
    }
}

// A handle of an earlier load may name another data set's query: the
// data set that still holds it writes nothing there.
TEST_F(DataSet, AHandleOfAnEarlierLoadWritesNothing) {
    auto condomini = MakeDataSet("Condomini", kCondomini);
    condomini->SetConnected(true);
    Connect();
    // Kept from before the load, to make sure further down that the very same number is handed out
    // again, this time to the units' query.
    const int stale = condomini->GetSqlId();
    archive.Reload(true);
    EXPECT_EQ(condomini->GetSqlId(), -1);
    EXPECT_TRUE(interni->Reload(true));
    ASSERT_EQ(interni->GetSqlId(), stale); // the number now names the units
    // Were the old number still in use, this would write Cedri over a unit's name: both tables
    // have a field Nome, so the field itself would not stop it.
    EXPECT_FALSE(condomini->SetTextFieldByName("Nome", "Cedri", kCurrentRow, kPlainField));
    EXPECT_EQ(condomini->NewDataRow({.move = true}), -1);
    EXPECT_EQ(Text("Nome", 0), "Rossi");
    EXPECT_EQ(interni->GetRowCount(), 5);
    // Answers 0 although there was no query of its own left to close; a data set without an
    // archive answers -1 to the same call.
    EXPECT_EQ(condomini->SqlClose(), 0);
    EXPECT_EQ(interni->GetRowCount(), 5); // its query is still open
}

TEST_F(DataSet, WithItsArchiveDestroyedItAnswersAsOneWithout) {
    auto own = std::make_unique<TZorvanArchive>(nullptr);
    own->SetName("Proprio");
    own->SetArchive(clsString(Path().c_str()));
    own->SetConnected(true);
    // Moves the data set from the fixture's archive to one the test owns, which can then be
    // destroyed while the data set lives on.
    interni->SetZorvanArchive(own.get());
    Connect();
    own.reset();
    // The archive's end is told with the same kind 1 as a disconnection, so clients need no
    // special case for it. The data set's pointer is cleared as well, which is why the calls below
    // answer and do not reach into a destroyed object.
    EXPECT_EQ(client.seen, Seen{"Interni:1:0:0"});
    EXPECT_FALSE(interni->GetConnected());
    EXPECT_EQ(interni->GetZorvanArchive(), nullptr);
    EXPECT_EQ(interni->GetCurrentRow(), kNoRow);
    EXPECT_EQ(interni->GetRowCount(), -1);
    EXPECT_EQ(interni->GetSqlId(), -1);
    EXPECT_FALSE(interni->Reload(true));
}

// One owner freeing the archive and the data set, in either order of
// creation: no pointer is left behind (the sanitizer watches).
TEST_F(DataSet, AnOwnerFreesTheArchiveAndItsDataSetInEitherOrder) {
    for (const bool archiveFirst : {true, false}) {
        SCOPED_TRACE(archiveFirst ? "archive made first" : "data set made first");
        auto form = std::make_unique<TComponent>(nullptr);
        TZorvanArchive* own = nullptr;
        if (archiveFirst) own = new TZorvanArchive(form.get());
        // Both objects belong to the form, so the test deletes neither. The data set is connected
        // when the form goes, through the archive's opening and not by a call of its own, so there
        // is a link and an open query to take down, not just two idle objects.
        auto* units = new TZorvanDataSet(form.get());
        if (!archiveFirst) own = new TZorvanArchive(form.get());
        own->SetName("Proprio");
        units->SetName("Unita");
        own->SetArchive(clsString(Path().c_str()));
        units->SetSql(kInterni);
        units->SetZorvanArchive(own);
        own->SetConnected(true);
        ASSERT_TRUE(units->GetConnected());
        form.reset();
    }
}

// --- What the data set hears --------------------------------------------------------------------

TEST_F(DataSet, TheArchivesDataChangeIsACursorChangeThenPassedOn) {
    Connect();
    interni->OnCursorChanged = [&](TObject*) { Note("OnCursorChanged"); };
    // Called on the archive, not on the data set. The data set does not reload, so no kind 1, 2 or
    // 4 appears. What it passes on keeps the archive's name as sender, and its own OnCursorChanged
    // comes before that.
    EXPECT_TRUE(archive.MoveRow("Interni", 0, 1, "Ordine"));
    EXPECT_EQ(client.seen, (Seen{"OnCursorChanged", "Archivio:16:0:0"}));
}

TEST_F(DataSet, TheArchivesStructureChangeReloadsThenIsPassedOn) {
    Connect();
    // A new field changes what "select *" yields, so the query has to run again before clients
    // hear of the change. When the kind 512 reaches them, the reload is already behind them and
    // the ninth column can be read.
    EXPECT_GE(archive.AddField("Interni", "Note", 'T', ""), 0);
    EXPECT_EQ(client.seen,
              (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0", "Archivio:512:0:0"}));
    EXPECT_EQ(interni->GetColCount(), 9);
}

TEST_F(DataSet, RefreshSendsTheKindGiven) {
    // Works on a closed data set too, which is why Connect is not called. The two named kinds are
    // 64 and 16, and both go out with handle 0 and row 0.
    interni->Refresh(nmCursorChanged);
    interni->Refresh(nmDataChanged);
    EXPECT_EQ(client.seen, (Seen{"Interni:64:0:0", "Interni:16:0:0"}));
}

TEST_F(DataSet, QueriesVariablesAndDeletedRowsWhileConnected) {
    // While closed, these answer empty, false and 0. GetQuery speaks for the open query, not for
    // the text the data set was given, which is already set at this point and can be read with
    // GetSql.
    EXPECT_EQ(interni->GetQuery().ToStd(), "");
    EXPECT_FALSE(interni->GetDeleted(0));
    EXPECT_EQ(interni->AddVariables("u."), 0);
    Connect();
    EXPECT_EQ(interni->GetQuery().ToStd(), kInterni);
    EXPECT_EQ(interni->GetQueryWhere().ToStd(), "");
    EXPECT_FALSE(interni->GetDeleted(0));
    EXPECT_GT(interni->AddVariables("u."), 0);
}

// --- Field rules ----------------------------------------------------------------------

namespace {

// The units with a name required and Quota kept from 0 to 100, connected.
class DataSetRules : public DataSet {
protected:
    // The rules are given by field name before the query is open, and matched without regard to
    // case: "nome" governs the field the messages call Nome. A sentence given with a rule takes
    // the place of the general one at the start of the refusal.
    void SetUp() override {
        DataSet::SetUp();
        interni->SetFieldRequired("nome");
        interni->SetFieldRequired("Data", "L'interno non ha una data");
        interni->SetInputRange("Quota", zorvan::FieldRange{0, 100});
        Connect();
    }
    // The accented letter is a single byte written as a hex escape. Such an escape takes in all
    // the hex digits that follow it, so a letter from a to f directly after it would become part
    // of the number; here a space ends it.
    static constexpr const char* kNome =
        "Il campo \"Nome\" non pu\xF2 restare vuoto: scrivi un valore.";
    static constexpr const char* kData = "L'interno non ha una data: scrivilo nel campo \"Data\".";
};

} // namespace

// Before, only the form's date picker refused an empty date: a grid's cell,
// a paste, an import or a setter stored it empty. Now the rule is the data
// set's, so every path that writes a row keeps it; a refused write changes
// nothing and says why.
TEST_F(DataSetRules, ARequiredFieldIsNeverEmptiedWhateverWritesIt) {
    // Text made of blanks counts as empty, and so does a date without a value. Quota is judged by
    // its value whether it comes as a number or as text. The writes go to row 1 while the cursor
    // is on row 0, so the rules are seen to hold away from the cursor too.
    const struct {
        const char* way;
        std::function<bool()> write;
        const char* field;
        const char* why;
    } cases[] = {
        {"a text by name", [&] { return interni->SetTextFieldByName("Nome", "", 1, kPlainField); },
         "Nome", kNome},
        {"blanks by column",
         [&] { return interni->SetTextFieldByColumn(2, "   ", 1, kPlainField); }, "Nome", kNome},
        {"no date",
         [&] { return interni->SetDateFieldByName("Data", clsDateTime(), 1, kPlainField); }, "Data",
         kData},
        {"an empty date as text",
         [&] { return interni->SetTextFieldByName("Data", "", 1, kPlainField); }, "Data", kData},
        {"a number beyond its range",
         [&] { return interni->SetDoubleFieldByName("Quota", 150, 1, kPlainField); }, "Quota",
         "Il campo \"Quota\" non accetta \"150\": vi si scrive un numero da 0 a 100."},
        {"a number beyond its range as text",
         [&] { return interni->SetTextFieldByName("Quota", "-1", 1, kPlainField); }, "Quota",
         "Il campo \"Quota\" non accetta \"-1\": vi si scrive un numero da 0 a 100."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // Read from the table just before the attempt, so the comparison does not depend on what
        // the unit held at the start.
        const std::string before = InTable(c.field, 1);
        interni->SetModified(false);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(InTable(c.field, 1), before);
        EXPECT_FALSE(interni->GetModified());
        // Asked after the write here: the row exists and the archive is open, so the state alone
        // would give no reason, and WriteRefusal answers with the rule that the refused value
        // broke. The row asked about is the one the write named.
        EXPECT_EQ(interni->WriteRefusal(1).Str(), c.why);
    }
    // What the rules take is written, and the refusal is forgotten.
    EXPECT_TRUE(interni->SetTextFieldByName("Nome", "Bruni", 1, kPlainField));
    EXPECT_EQ(interni->WriteRefusal(1).Str(), "");
    // 100 is the upper end of the range and is still taken, while 150 was refused.
    EXPECT_TRUE(interni->SetDoubleFieldByName("Quota", 100, 1, kPlainField));
    EXPECT_EQ(InTable("Nome", 1), "Bruni");

    // A person's text is refused by the same rule, in the same words.
    const zorvan::FieldInput vuoto = interni->CheckInput(2, " ");
    EXPECT_FALSE(vuoto.accepted);
    EXPECT_EQ(vuoto.refusal.ToStd(), kNome);
    EXPECT_TRUE(interni->CheckInput(2, "Neri").accepted);
    EXPECT_FALSE(interni->CheckInput(6, "").accepted);
    EXPECT_TRUE(interni->IsFieldRequired(2));
    EXPECT_FALSE(interni->IsFieldRequired(3));
    EXPECT_EQ(interni->RequiredRefusal(3).Str(), "");

    // Copying values onto the row keeps them too.
    clsCStrings values;
    ASSERT_TRUE(interni->GetAllFieldValues(values));
    // Just the name is emptied. The other seven values are the row's own, so the refusal can come
    // from nothing else.
    values.SetValue(2, clsString(), clsString());
    EXPECT_FALSE(interni->SetAllFieldValues(values));
    EXPECT_EQ(InTable("Nome", interni->GetCurrentRow()), Text("Nome", interni->GetCurrentRow()));
    EXPECT_FALSE(Text("Nome", interni->GetCurrentRow()).empty());
}

// A merge is checked line by line before any line goes in: one that would
// empty a required field, leave a new row without it, or put a number
// beyond its range refuses the whole text, naming the line.
TEST_F(DataSetRules, AMergeWithALineBreakingARuleMergesNothing) {
    const std::string intestazione = "\"idInterno\"\t\"Nome\"\t\"Data\"\t\"Quota\"";
    const struct {
        const char* perche;
        std::vector<std::string> righe;
        const char* rifiuto; // "" merges
    } cases[] = {
        {"a unit's name emptied",
         {"2\t\"Bruni\"\t02/01/2024\t", "1\t\"\"\t01/01/2024\t"},
         "riga 3: Il campo \"Nome\" non pu\xF2 restare vuoto: scrivi un valore."},
        {"a new unit without its date",
         {"0\t\"Blu\"\t\t"},
         "riga 2: L'interno non ha una data: scrivilo nel campo \"Data\"."},
        {"a number beyond its range",
         {"1\t\"Rossi\"\t01/01/2024\t200"},
         "riga 2: Il campo \"Quota\" non accetta \"200\": vi si scrive un numero da 0 a 100."},
        {"a unit named, its date kept", {"2\t\"Bruni\""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.perche);
        const std::string nome = InTable("Nome", 0);
        clsCStrings lines;
        lines.AddValue(intestazione.c_str(), 1);
        for (const std::string& r : c.righe)
            lines.AddValue(r.c_str(), 1);
        // A header without the date: a line that names its row keeps it.
        if (!*c.rifiuto) lines.SetValue(0, "\"idInterno\"\t\"Nome\"", clsString());
        // An empty expected text stands for a merge that goes through, so its first character
        // decides the expected result as well.
        EXPECT_EQ(interni->MergeFromList(lines, {.withHeader = true}), !*c.rifiuto);
        EXPECT_EQ(interni->MergeRefusal().Str(), std::string(c.rifiuto));
        // Five also after the merge that succeeds, since its line names a unit that is already
        // there.
        EXPECT_EQ(interni->GetRowCount(), 5);
        EXPECT_EQ(InTable("Nome", 0), nome) << "nothing merged";
    }
    // Written by the last case. The date is still there although neither that case's header nor
    // its line mentions it: a column that is not given is left as it was.
    EXPECT_EQ(InTable("Nome", 1), "Bruni");
    EXPECT_EQ(InTable("Data", 1), "02/01/2024");
}

// A linked field takes only a key its lookup holds, whoever writes it: a
// setter and a merge as the grid's cell and paste do. Before, a setter or
// an imported file stored a unit under condominium 9, which no list shows.
// A unit's condominium here is one not named as the unit (a filter on the
// row's own value), its Ordine one of a fixed list, its Matricola a lookup
// of a table the archive lacks, which cannot be checked and takes anything.
TEST_F(DataSetRules, ALinkedFieldTakesOnlyAKeyItsLookupHolds) {
    // Each part links a field either to a table and its key, with an optional filter after the
    // question mark, or to a fixed list of codes. #Nome# stands for the value of Nome in the row
    // being written. The fixture's rules on Nome, Data and Quota stay in force beside these links.
    interni->SetLinkedFields("idCondominio=Condomini.idCondominio?Nome<>#Nome#:Nome,"
                             "Ordine=|'1':'primo'|'2':'secondo'|'3':'terzo',"
                             "Matricola=Fasce.idFascia:Massimo");
    // Gives row 2 the same name as condominium 1, so for this row the filter leaves that
    // condominium out. Key 1 is refused below for that reason alone; the condominium itself
    // exists.
    ASSERT_TRUE(interni->SetTextFieldByName("Nome", "Aurora", 2, kPlainField));
    const auto refusal = [](const char* field, const char* key) {
        return std::string("Il campo \"") + field + "\" non ha un valore di chiave \"" + key +
               "\".";
    };
    // A key of 0 means no link and passes without a row to match. A blank ahead of a key sent as
    // text does not matter, so " 2" is taken as 2. The fixed list takes its own codes and no
    // others: 3 is among them, 7 is not.
    const struct {
        const char* way;
        int row;
        std::function<bool(int row)> write;
        const char* field;
        std::string why; // empty: written
    } cases[] = {
        {"a key of no row", 1,
         [&](int r) { return interni->SetIntFieldByName("idCondominio", 9, r, kPlainField); },
         "idCondominio", refusal("idCondominio", "9")},
        {"a key as text", 1,
         [&](int r) { return interni->SetTextFieldByColumn(1, " 2", r, kPlainField); },
         "idCondominio", ""},
        {"0, no row", 0,
         [&](int r) { return interni->SetIntFieldByName("idCondominio", 0, r, kPlainField); },
         "idCondominio", ""},
        {"a key the row's own value leaves out", 2,
         [&](int r) { return interni->SetIntFieldByName("idCondominio", 1, r, kPlainField); },
         "idCondominio", refusal("idCondominio", "1")},
        {"a code not in the list", 3,
         [&](int r) { return interni->SetTextFieldByName("Ordine", "7", r, kPlainField); },
         "Ordine", refusal("Ordine", "7")},
        {"a code in the list", 3,
         [&](int r) { return interni->SetIntFieldByColumn(3, 3, r, kPlainField); }, "Ordine", ""},
        {"a lookup that cannot be read", 4,
         [&](int r) { return interni->SetTextFieldByName("Matricola", "77", r, kPlainField); },
         "Matricola", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        const std::string before = InTable(c.field, c.row);
        EXPECT_EQ(c.write(c.row), c.why.empty());
        EXPECT_EQ(interni->WriteRefusal(c.row).Str(), c.why);
        if (!c.why.empty()) {
            EXPECT_EQ(InTable(c.field, c.row), before);
        }
    }

    // A row that already holds a key of no row (an older archive) keeps
    // taking its own values back, so its other fields can still be edited.
    zorvan::clsRowSet* table = archive.GetEngine()->FindRowSet("Interni");
    // Written straight into the engine's table, past the data set, because a setter would refuse
    // 8. The query then has to be reloaded to read the new value.
    ASSERT_EQ(table->SetTextField(table->FindField("idCondominio"), "8", 4), 0);
    interni->Reload(true);
    interni->SetCurrentRow(4);
    clsCStrings values;
    ASSERT_TRUE(interni->GetAllFieldValues(values));
    values.SetValue(2, "Gialli Bis", clsString());
    // Column 1 still holds 8, the key the row already has, so it passes. Changing it to 6, another
    // key of no row, is a new choice and is refused below.
    EXPECT_TRUE(interni->SetAllFieldValues(values));
    values.SetValue(1, "6", clsString());
    EXPECT_FALSE(interni->SetAllFieldValues(values));

    // A merge is checked line by line, the line's own values filling the
    // filter, and a line of a row keeps the key the row holds.
    const struct {
        const char* line;
        std::string why; // empty: merged
    } lines[] = {
        {"0\t7\t\"Blu\"\t1\t\t\t01/03/2024", "riga 2: " + refusal("idCondominio", "7")},
        {"0\t1\t\"Aurora\"\t1\t\t\t01/03/2024", "riga 2: " + refusal("idCondominio", "1")},
        {"0\t2\t\"Blu\"\t5\t\t\t01/03/2024", "riga 2: " + refusal("Ordine", "5")},
        {"5\t8\t\"Gialli\"", ""},
        {"0\t2\t\"Aurora\"\t1\t\t\t01/03/2024", ""},
    };
    // The lines with key 0 make new units and so carry a date, which the fixture requires. Two of
    // them pair the name Aurora with a condominium: 1 is left out by the filter, 2 is taken. The
    // line for unit 5 repeats the 8 it already holds and gives just three of the seven columns.
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        const int count = interni->GetRowCount();
        clsCStrings merge;
        merge.AddValue("idInterno\tidCondominio\tNome\tOrdine\tQuota\tImporto\tData", 1);
        merge.AddValue(l.line, 1);
        EXPECT_EQ(interni->MergeFromList(merge, {.withHeader = true}), l.why.empty());
        EXPECT_EQ(interni->MergeRefusal().Str(), l.why);
        // The count is compared on refusal alone: of the two lines that merge, one names unit 5
        // and the other adds a row.
        if (!l.why.empty()) {
            EXPECT_EQ(interni->GetRowCount(), count);
        }
    }
}

// A long text's line is counted as every sentence of the program counts
// ("1.000 interni"). Before, "riga 1234".
TEST_F(DataSetRules, TheLineOfALongMergeIsCountedAsTheProgramCounts) {
    clsCStrings lines;
    lines.AddValue("\"idInterno\"\t\"Nome\"\t\"Data\"\t\"Quota\"", 1);
    for (int i = 2; i < 1234; ++i)
        lines.AddValue("2\t\"Bruni\"\t02/01/2024\t", 1);
    lines.AddValue("1\t\"Rossi\"\t01/01/2024\t200", 1);
    EXPECT_FALSE(interni->MergeFromList(lines, {.withHeader = true}));
    EXPECT_EQ(interni->MergeRefusal().Str(),
              "riga 1.234: Il campo \"Quota\" non accetta \"200\": vi si scrive un numero da 0 a "
              "100.");
}

// A row made empty is to be confirmed: IncompleteRow names it while it
// lacks a required value, wherever the cursor went since.
TEST_F(DataSetRules, ARowMadeAndLeftWithoutItsValuesIsTheOneToConfirm) {
    EXPECT_EQ(interni->IncompleteRow(), kNoRow);
    const int nuova = interni->NewDataRow({.move = true});
    ASSERT_GE(nuova, 0);
    EXPECT_EQ(interni->IncompleteRow(), nuova);
    // MissingField answers the first required column without a value: 2, Nome, for the new row,
    // then 6, Data, once the name is in, and -1 when nothing is missing.
    EXPECT_EQ(interni->MissingField(kCurrentRow), 2);
    interni->SetCurrentRow(0);
    EXPECT_EQ(interni->IncompleteRow(), nuova) << "left for another row";
    // Written by row number while the cursor stays on row 0, so a row can be completed without
    // going back to it. With the name alone it is still incomplete, because Data is required as
    // well.
    ASSERT_TRUE(interni->SetTextFieldByName("Nome", "Blu", nuova, kPlainField));
    EXPECT_EQ(interni->MissingField(nuova), 6);
    ASSERT_TRUE(interni->SetTextFieldByName("Data", "01/02/2024", nuova, kPlainField));
    // The last required value ends it: the row is no longer reported, with no separate call to
    // confirm it.
    EXPECT_EQ(interni->IncompleteRow(), kNoRow);
    EXPECT_EQ(interni->MissingField(nuova), -1);
}
