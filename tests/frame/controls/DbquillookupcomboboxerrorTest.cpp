// The lookup combo's Backspace and Space on a data set that cannot be put
// into editing: the error goes on to the layer, which shows it.
#include "frame/controls/Dbquillookupcombobox.h"
#include "tests/frame/controls/Tables.h"

#include <gtest/gtest.h>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::S;

class Box : public TDBQuilLookupComboBox {
public:
    using TDBQuilLookupComboBox::KeyPress;
    using TDBQuilLookupComboBox::TDBQuilLookupComboBox;
};

// Before, the key cleared nothing and nobody was told.
TEST(LookupError, AKeyThatCannotClearTheKeyRaises) {
    auto towns = MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 20}},
                           {{I(1), S("Roma")}, {I(2), S("Bari")}});
    auto people = MakeTable({{"NAME", ftString, 20}, {"TOWN", ftInteger}}, {{S("Anna"), I(2)}});
    people->Close();
    people->AddLookupField("TOWNNAME", ftString, "TOWN", towns.get(), "TID", "TNAME");
    people->Open();
    TDataSource source{nullptr}, townSource{nullptr};
    source.SetDataSet(people.get());
    townSource.SetDataSet(towns.get());
    // A source that does not put its data set into editing by itself.
    source.SetAutoEdit(false);
    Box box{nullptr};
    box.SetListSource(&townSource);
    box.SetListField("TNAME");
    box.SetKeyField("TID");
    box.SetDataSource(&source);
    box.SetDataField("TOWNNAME");
    for (char key : {' ', '\b'}) {
        SCOPED_TRACE(static_cast<int>(key));
        EXPECT_THROW(box.KeyPress(key), EDatabaseError);
        EXPECT_EQ(people->State(), dsBrowse);
        EXPECT_FALSE(people->FieldByName("TOWN")->IsNull());
    }
}

} // namespace
