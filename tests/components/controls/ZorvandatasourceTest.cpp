/*
 * Checks what a data source passes on from a data set to the controls registered with it. The
 * fixture chains the three: a data set, a source linked to it, and a recorder that notes the
 * messages it receives as sender name, kind and two numbers. Tests drive the data set or the
 * archive and compare that record. Connecting and disconnecting arrive under the source's own
 * name, as kinds 2 and 1, while other relayed events keep their sender's name. Connecting leaves
 * messages itself, so the record is cleared afterwards wherever only later events count.
 */
#include "components/controls/Zorvandatasource.h"

#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "tests/support/Condomini.h"
#include "tests/support/Recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testsupport::kInterni;
using testsupport::Recorder;

namespace {

using Seen = std::vector<std::string>;

// A data set "Interni", a source "Fonte" on it and a bound control "Campo"
// registered with the source, as a control registers.
class DataSource : public testsupport::CondominiTest {
protected:
    // The order is fixed: MakeSource links to whatever dataSet holds at that moment, and the
    // control can register only once the source exists.
    void SetUp() override {
        CondominiTest::SetUp();
        dataSet = MakeDataSet("Interni", kInterni);
        source = MakeSource("Fonte");
        control.LinkTo(source.get(), source->GetNotify());
    }

    std::unique_ptr<TZorvanDataSource> MakeSource(const char* name) {
        auto made = std::make_unique<TZorvanDataSource>(nullptr);
        made->SetName(name);
        made->SetZorvanDataSet(dataSet.get());
        return made;
    }

    // Everything connected, the cursor on row 1, nothing recorded yet.
    void Connect() {
        dataSet->SetConnected(true);
        ASSERT_TRUE(source->GetConnected());
        dataSet->SetCurrentRow(1);
        control.seen.clear();
    }
    std::string Handle() const { return std::to_string(dataSet->GetSqlId()); }

    // Destroyed in reverse order of declaration: the control, then the source, then the data set,
    // so the linked side goes before what it is linked to.
    std::unique_ptr<TZorvanDataSet> dataSet;
    std::unique_ptr<TZorvanDataSource> source;
    Recorder control{"Campo"};
};

} // namespace

TEST_F(DataSource, StartsHiddenUnlinkedAndAutoConnecting) {
    TZorvanDataSource fresh(nullptr);
    EXPECT_FALSE(fresh.Visible());
    EXPECT_FALSE(fresh.GetShowName());
    EXPECT_TRUE(fresh.GetAutoConnect());
    EXPECT_FALSE(fresh.GetConnected());
    EXPECT_EQ(fresh.GetZorvanDataSet(), nullptr);
    EXPECT_EQ(source->GetZorvanDataSet(), dataSet.get());
    EXPECT_EQ(source->GetNotify()->GetSource("FZorvanDataSet"), dataSet.get());
}

// The relay, one event at the data set per row: what the control receives.
TEST_F(DataSource, RelaysEveryEventOfTheDataSetWithItsSender) {
    struct Row {
        const char* event;
        std::function<void()> run;
        // A function, not a ready list, because the handle in some messages is read after the
        // event has run, while the table is built before the first Connect.
        std::function<Seen()> expected;
    };
    const auto h = [&] { return Handle(); };
    const Row rows[] = {
        {"a reload while connected", [&] { dataSet->Reload(true); },
         [&] {
             // The reload reaches the control as two rounds of disconnect and connect (1, 2, 1, 2)
             // from the source, then one kind 4 from the data set itself.
             return Seen{"Fonte:1:0:0", "Fonte:2:0:0", "Fonte:1:0:0", "Fonte:2:0:0",
                         "Interni:4:0:0"};
         }},
        {"the archive's structure change",
         [&] { EXPECT_GE(archive.AddField("Interni", "Note", 'T', ""), 0); },
         [&] {
             return Seen{"Fonte:1:0:0",   "Fonte:2:0:0", "Fonte:1:0:0", "Fonte:2:0:0",
                         "Interni:4:0:0", "Fonte:1:0:0", "Fonte:2:0:0", "Archivio:512:0:0"};
         }},
        {"a cursor move", [&] { dataSet->SetCurrentRow(3); },
         [&] {
             // Connect left the cursor on row 1. Kind 32 carries the row being left, 1, and kind
             // 64 the handle and the row reached, 3.
             return Seen{"Interni:32:0:1", "Interni:64:" + h() + ":3"};
         }},
        {"a new row", [&] { EXPECT_GE(dataSet->NewDataRow({.move = true}), 0); },
         [&] {
             // The new row gets number 5. The cursor passes through -2 on the way, so there are
             // two 64 messages, and only the second names row 5.
             return Seen{"Interni:32:0:0",  "Interni:32:0:5",           "Interni:64:" + h() + ":-2",
                         "Interni:32:0:-2", "Interni:64:" + h() + ":5", "Interni:256:0:0"};
         }},
        {"a by-name write at the current row's number",
         [&] { EXPECT_TRUE(dataSet->SetTextFieldByName("Nome", "Rosa", 1, kPlainField)); },
         [&] { return Seen{"Interni:16:0:0"}; }},
        {"a write at row -3",
         [&] {
             // With the cursor on row 1, this write goes to the same row as the one above. Only
             // the write by row number sends a kind 16.
             EXPECT_TRUE(dataSet->SetTextFieldByName("Nome", "Rosa", kCurrentRow, kPlainField));
         },
         [&] { return Seen{}; }},
        {"Refresh(64)", [&] { dataSet->Refresh(nmCursorChanged); },
         [&] { return Seen{"Interni:64:0:0"}; }},
        {"the archive's MoveRow", [&] { EXPECT_TRUE(archive.MoveRow("Interni", 0, 1, "Ordine")); },
         [&] { return Seen{"Archivio:16:0:0"}; }},
        {"the data set disconnects", [&] { dataSet->SetConnected(false); },
         [&] { return Seen{"Fonte:1:0:0"}; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.event);
        Connect();
        row.run();
        EXPECT_EQ(control.seen, row.expected());
    }
}

TEST_F(DataSource, TheDataSetConnectingIsAnnouncedByTheSource) {
    dataSet->SetConnected(true);
    EXPECT_EQ(control.seen, Seen{"Fonte:2:0:0"});
}

TEST_F(DataSource, ADestroyedDataSetDisconnectsTheSourceAndIsForgotten) {
    Connect();
    // The source outlives its data set here, so it must drop both its pointer and the entry in its
    // notifier, or a later call would reach a destroyed object.
    dataSet.reset();
    EXPECT_EQ(control.seen, Seen{"Fonte:1:0:0"});
    EXPECT_FALSE(source->GetConnected());
    EXPECT_EQ(source->GetZorvanDataSet(), nullptr);
    EXPECT_EQ(source->GetNotify()->GetSource("FZorvanDataSet"), nullptr);
}

TEST_F(DataSource, ADestroyedSourceSendsKind8AndAGoneControlIsAnnouncedToTheOthers) {
    Connect();
    auto other = std::make_unique<Recorder>("Altro");
    other->LinkTo(source.get(), source->GetNotify());
    other.reset();
    EXPECT_EQ(control.seen, Seen{"Altro:2048:0:0"});
    source.reset();
    EXPECT_EQ(control.seen, (Seen{"Altro:2048:0:0", "Fonte:8:0:0"}));
    // The data set let go of the source.
    EXPECT_EQ(dataSet->GetNotify()->GetClient(0), nullptr);
}

TEST_F(DataSource, TwoSourcesRelayInTheOrderTheyRegistered) {
    auto second = MakeSource("Seconda");
    Recorder other("Altro");
    other.LinkTo(second.get(), second->GetNotify());
    // Shared, because the handlers can still run after this local is gone: it is destroyed before
    // both recorders, and control even outlives the test body.
    auto order = std::make_shared<Seen>();
    control.react = [order](const clsNotifyMessage* m) {
        order->push_back("Campo " + std::to_string(m->Kind));
    };
    other.react = [order](const clsNotifyMessage* m) {
        order->push_back("Altro " + std::to_string(m->Kind));
    };
    dataSet->SetConnected(true);
    dataSet->SetCurrentRow(2);
    // Both controls get one kind before the next kind is sent. Campo comes first because its
    // source was linked in SetUp, before the second one.
    EXPECT_EQ(*order, (Seen{"Campo 2", "Altro 2", "Campo 32", "Altro 32", "Campo 64", "Altro 64"}));
}

TEST_F(DataSource, ASourceWithoutADataSetRelaysNothingAndStaysConnected) {
    Connect();
    source->SetZorvanDataSet(nullptr);
    // Taking the data set away is silent: the control gets no kind 1, and the source keeps the
    // connected state it had.
    EXPECT_TRUE(source->GetConnected());
    EXPECT_EQ(source->GetNotify()->GetSource("FZorvanDataSet"), nullptr);
    dataSet->SetCurrentRow(3);
    dataSet->Reload(true);
    EXPECT_TRUE(control.seen.empty());
}

TEST_F(DataSource, ASourceLinkedToAConnectedDataSetWaitsForItsNextAnnouncement) {
    dataSet->SetConnected(true);
    auto late = MakeSource("Tardiva");
    Recorder field("Campo2");
    field.LinkTo(late.get(), late->GetNotify());
    dataSet->SetCurrentRow(2);
    EXPECT_FALSE(late->GetConnected());
    EXPECT_TRUE(field.seen.empty());
    dataSet->Reload(true);
    // A source that was already connected would begin with a kind 1, as in the reload case above.
    // This one was not, so its record starts with kind 2.
    EXPECT_EQ(field.seen,
              (Seen{"Tardiva:2:0:0", "Tardiva:1:0:0", "Tardiva:2:0:0", "Interni:4:0:0"}));
}

TEST_F(DataSource, WithoutAutoConnectOrNotificationsItStaysSilent) {
    source->SetAutoConnect(false);
    dataSet->SetConnected(true);
    EXPECT_FALSE(source->GetConnected());
    EXPECT_TRUE(control.seen.empty());

    source->SetAutoConnect(true);
    // The two switches are separate: auto-connect decides whether the source follows the data set,
    // notifications whether the control hears of it.
    source->SetNotifyEnabled(false);
    dataSet->Reload(true);
    EXPECT_TRUE(source->GetConnected()); // it follows the data set
    EXPECT_TRUE(control.seen.empty());
}
