// A keystroke in the data grid's editor writes the field at once; what the
// archive raises then (as a remote archive does when its connection goes) is
// a person's key failing, and goes on to the layer, which shows it.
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

// An archive component whose field writes raise while failing is set.
class FailingWrites : public TZorvanArchive {
public:
    using TZorvanArchive::TZorvanArchive;
    void SqlSetTextFieldByColumn(const int handle, const int column, const clsString& value,
                                 const int index) override {
        if (failing) throw Exception("no connection");
        TZorvanArchive::SqlSetTextFieldByColumn(handle, column, value, index);
    }
    bool failing = false;
};

class GridKeystroke : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        failing.SetArchive(clsString(Path().c_str()));
        failing.SetConnected(true);
        ASSERT_TRUE(failing.GetConnected());
        units.SetSql(kInterni);
        units.SetZorvanArchive(&failing);
        units.SetConnected(true);
        ASSERT_TRUE(units.GetConnected());
        source.SetZorvanDataSet(&units);
        grid.SetZorvanDataSource(&source);
        grid.ShowData();
        nameColumn = units.GetFieldColumn("Nome");
        ASSERT_GE(nameColumn, 0);
        // The first unit's name, in the editor.
        grid.SetCol(grid.FixedCols() + nameColumn);
        grid.SetRow(grid.FixedRows());
        grid.ShowEditor();
        ASSERT_TRUE(grid.EditorMode());
        ASSERT_NE(grid.InplaceEditor(), nullptr);
    }
    void TearDown() override {
        failing.failing = false;
        grid.SetZorvanDataSource(nullptr);
        source.SetZorvanDataSet(nullptr);
        units.SetConnected(false);
    }
    std::string Name() { return units.GetTextFieldByName("Nome", 0, -1).ToStd(); }

    FailingWrites failing{nullptr};
    TZorvanDataSet units{nullptr};
    TZorvanDataSource source{nullptr};
    TZorvanGrid grid{nullptr};
    int nameColumn = -1;
};

// Before, the keystroke's write swallowed the raise: the field silently kept
// its old value while the editor showed the new text.
TEST_F(GridKeystroke, AKeystrokeWhoseWriteRaisesGoesOnToTheCaller) {
    failing.failing = true;
    try {
        grid.InplaceEditor()->SetText("Rossa");
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "no connection");
    }
    failing.failing = false;
    EXPECT_EQ(Name(), "Rossi");
}

// Typed through the keyboard, the layer shows the reason in its box; the
// keys that follow, once the archive answers again, are written as before.
TEST_F(GridKeystroke, TheLayerShowsWhyATypedKeyWasNotWritten) {
    std::vector<std::string> boxes;
    TModalHookScope hook([&](TModalRequest& r) {
        boxes.push_back(r.Text.Str());
        return IDOK;
    });
    failing.failing = true;
    vcltest::TypeText(grid.InplaceEditor(), "x");
    failing.failing = false;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "no connection");
    EXPECT_EQ(Name(), "Rossi");
    vcltest::TypeText(grid.InplaceEditor(), "y");
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(Name(), "Rossi");
}

} // namespace
