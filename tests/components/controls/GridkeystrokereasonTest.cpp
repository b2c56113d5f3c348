// A keystroke in the data grid's editor writes the field provisionally; what
// the archive raises then (as a remote archive does when its connection
// goes) is that write's answer: nothing reaches the caller, no box shows, and
// the grid keeps why until the editor's close judges the text again, which
// writes it or tells its refusal once.
#include "QuilBase/Clsstring.h"
#include "components/controls/Zorvandataset.h"
#include "components/controls/Zorvandatasource.h"
#include "components/controls/Zorvangrid.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Condomini.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::kInterni;

namespace {

// An archive component whose field writes raise while failing is set, and
// are refused (answered -1, nothing written) while refusing is set, as a
// server refuses a handle its session no longer holds.
class FailingWrites : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    int SqlSetTextFieldByColumn(const int handle, const int column, const clsString& value,
                                const int index) override {
        if (failing) throw Exception("connessione caduta");
        if (refusing) return -1;
        return TZorvanArchive::SqlSetTextFieldByColumn(handle, column, value, index);
    }
    bool failing = false;
    bool refusing = false;
};

class GridKeystroke : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        archive.SetArchive(clsString(Path().c_str()));
        archive.SetConnected(true);
        ASSERT_TRUE(archive.GetConnected());
        units.SetSql(kInterni);
        units.SetZorvanArchive(&archive);
        units.SetConnected(true);
        ASSERT_TRUE(units.GetConnected());
        source.SetZorvanDataSet(&units);
        grid.SetOptions(grid.Options() << goEditing);
        grid.SetZorvanDataSource(&source);
        grid.ShowData();
        const int nameColumn = units.GetFieldColumn("Nome");
        ASSERT_GE(nameColumn, 0);
        // The first unit's name, in the editor.
        grid.SetCol(grid.FixedCols() + nameColumn);
        grid.SetRow(grid.FixedRows());
        grid.ShowEditor();
        ASSERT_TRUE(grid.EditorMode());
        ASSERT_NE(grid.InplaceEditor(), nullptr);
    }
    void TearDown() override {
        archive.failing = false;
        archive.refusing = false;
        grid.SetZorvanDataSource(nullptr);
        source.SetZorvanDataSet(nullptr);
        units.SetConnected(false);
    }
    std::string Name() { return units.GetTextFieldByName("Nome", 0, kPlainField).ToStd(); }
    // Enter in the editor: its text is judged and written, or refused.
    void Enter() { vcltest::SendKey(grid.InplaceEditor(), Qt::Key_Return, "\r"); }
    // A keystroke's text while the archive fails; nothing may be raised.
    void TypedWhileFailing(const char* text) {
        archive.failing = true;
        EXPECT_NO_THROW(grid.InplaceEditor()->SetText(text));
        EXPECT_EQ(grid.GetKeystrokeError().ToStd(), "connessione caduta");
    }

    std::vector<std::string> boxes;
    TModalHookScope hook{[this](TModalRequest& r) {
        boxes.push_back(r.Text.Str());
        return IDOK;
    }};
    FailingWrites archive{nullptr};
    TZorvanDataSet units{nullptr};
    TZorvanDataSource source{nullptr};
    TZorvanGrid grid{nullptr};
};

TEST_F(GridKeystroke, AWriteThatRaisesIsKeptSilentAndTheCloseWritesTheText) {
    TypedWhileFailing("Rossa");
    EXPECT_EQ(Name(), "Rossi");
    archive.failing = false;
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    Enter();
    EXPECT_EQ(Name(), "Rossa");
    EXPECT_EQ(grid.GetKeystrokeError().ToStd(), "");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
}

TEST_F(GridKeystroke, AWriteThatStillRaisesAtTheCloseIsToldOnce) {
    TypedWhileFailing("Rossa");
    TypedWhileFailing("Rossini");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    Enter();
    archive.failing = false;
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Il campo \"Nome\" non \xE8 stato scritto: connessione caduta."}));
    EXPECT_EQ(Name(), "Rossi");
    EXPECT_TRUE(grid.EditorMode()) << "the text stays for another try";
    // A keystroke the archive takes again is written, and says nothing.
    grid.InplaceEditor()->SetText("Rossetti");
    EXPECT_EQ(grid.GetKeystrokeError().ToStd(), "");
    EXPECT_EQ(Name(), "Rossetti");
}

// A write the archive answers as refused is neither counted as made nor
// kept quiet: the data set stays unmodified, the closing text is told once
// as not written, and the editor keeps it for another try.
TEST_F(GridKeystroke, AWriteTheArchiveRefusesIsToldOnceAndNotCountedAsMade) {
    units.SetModified(false);
    archive.refusing = true;
    grid.InplaceEditor()->SetText("Rossa");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    Enter();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Il campo \"Nome\" non \xE8 stato scritto: l'archivio non l'ha preso."}));
    EXPECT_EQ(Name(), "Rossi");
    EXPECT_FALSE(units.GetModified());
    EXPECT_TRUE(grid.EditorMode()) << "the text stays for another try";
    archive.refusing = false;
    Enter();
    EXPECT_EQ(Name(), "Rossa");
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
