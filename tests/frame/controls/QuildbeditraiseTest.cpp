// What the data set raises when the edit writes the field on leaving goes on
// to the layer, which shows it: the edit does not swallow it.
#include "frame/controls/Quildbedit.h"

#include "platform/vcl/core/Db.h"
#include "tests/frame/controls/Tables.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

namespace {

using frametest::I;
using frametest::MakeTable;

class LeavingEdit : public QuilDbEdit {
public:
    using QuilDbEdit::DoExit;
    using QuilDbEdit::QuilDbEdit;
};

// Before, the failed write on leaving was swallowed: the field kept its old
// value and the person was never told.
TEST(EditLeaving, AWriteThatFailsOnLeavingRaises) {
    auto data = MakeTable({{"INT", ftInteger}}, {{I(7)}});
    TDataSource source{nullptr};
    source.SetDataSet(data.get());
    // Another view of the data set that refuses every change of a field.
    bool refusing = false;
    TDataSource watcher{nullptr};
    watcher.SetDataSet(data.get());
    watcher.OnDataChange = [&refusing](TObject*, TField* field) {
        if (refusing && field) throw EDatabaseError("campo bloccato");
    };
    LeavingEdit edit{nullptr};
    edit.SetFormatted(true);
    edit.SetDataSource(&source);
    edit.SetDataField("INT");
    // A formula is no value while it is typed: it is worked out and written
    // only on leaving.
    vcltest::TypeText(&edit, "=2+3");
    EXPECT_EQ(data->FieldByName("INT")->AsInteger(), 7);
    refusing = true;
    EXPECT_THROW(edit.DoExit(), EDatabaseError);
    refusing = false;
    data->Cancel();
}

} // namespace
