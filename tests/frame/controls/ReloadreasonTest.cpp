// A combo box's list and a tree's nodes are read from a data set that is
// read again first; a data set that cannot be read again raises to the
// caller (the layer, which shows it) saying why, instead of going on as if
// it had been read. The combo box keeps the list it showed.
#include "frame/controls/Quildbcombobox.h"
#include "frame/controls/Quiltreeview.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/frame/controls/Tables.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

constexpr const char* kWhy = "archivio non raggiungibile";

// What f raised as an EDatabaseError; empty when it raised nothing.
std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.what();
    }
    return std::string();
}

// Before, the list was filled from the data set as it stood and nobody was
// told that it could not be read again.
TEST(ReloadReason, AComboBoxWhoseDataSetCannotBeReadAgainSaysWhyAndKeepsItsList) {
    auto data = MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 20}},
                          {{I(1), S("Roma")}, {I(2), S("Bari")}});
    TDataSource source{nullptr};
    source.SetDataSet(data.get());
    TQuilDbComboBox box{nullptr};
    box.SetDataSource(&source);
    box.SetListField("TNAME");
    box.SetKeyField("TID");
    box.RefreshList();
    ASSERT_EQ(box.Items()->Count(), 2);

    data->Append();
    data->Fields(0)->SetValue(I(3));
    data->Fields(1)->SetValue(S("Como"));
    data->Post();
    data->AfterOpen = [](TObject*) { throw EDatabaseError(kWhy); };
    EXPECT_EQ(Raised([&] { box.RefreshList(); }),
              std::string("Non riesco a rileggere l'elenco: ") + kWhy);
    EXPECT_EQ(box.Items()->Count(), 2) << "the list it showed";
    EXPECT_FALSE(data->ControlsDisabled());

    data->AfterOpen = nullptr;
    EXPECT_EQ(Raised([&] { box.RefreshList(); }), "");
    EXPECT_EQ(box.Items()->Count(), 3);
}

// Before, the tree was loaded as if the data set had been read again.
TEST(ReloadReason, ATreeWhoseDataSetCannotBeReadAgainSaysWhy) {
    auto master = MakeTable({{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"PARENT", ftInteger}},
                            {{Null, S("Casa"), Null}, {Null, S("Orto"), Null}});
    TDataSource source{nullptr};
    source.SetDataSet(master.get());
    TForm form{nullptr};
    form.SetBounds(0, 0, 300, 400);
    auto* tree = new TQuilTreeView(&form);
    tree->SetParent(&form);
    tree->SetBounds(0, 0, 280, 380);
    tree->SetListField("NAME");
    tree->SetKeyField("ID");
    tree->SetLinkField("PARENT");
    tree->SetDataSourceMaster(&source);
    form.Show();
    tree->Reload();
    ASSERT_EQ(tree->Items()->Count(), 2);

    master->AfterOpen = [](TObject*) { throw EDatabaseError(kWhy); };
    EXPECT_EQ(Raised([&] { tree->Reload(); }),
              std::string("Non riesco a rileggere i rami dell'albero: ") + kWhy);
    EXPECT_TRUE(tree->Visible());
    EXPECT_FALSE(master->ControlsDisabled());

    master->AfterOpen = nullptr;
    EXPECT_EQ(Raised([&] { tree->Reload(); }), "");
    EXPECT_EQ(tree->Items()->Count(), 2);
}

} // namespace
