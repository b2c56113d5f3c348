// The search and the reload that never raise still say why they failed.
#include "frame/controls/Utilitiesdb.h"

#include "tests/frame/controls/Tables.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;

// Before, a search on a field the data set does not have answered false
// and nothing more.
TEST(UtilitiesdbReason, ASearchThatRaisesSaysWhy) {
    auto data = MakeTable({{"ID", ftAutoInc}, {"TOWN", ftInteger}}, {{Null, I(3)}, {Null, I(4)}});
    AnsiString why;
    EXPECT_FALSE(LocateKey(data.get(), "NOPE", 4, &why));
    EXPECT_NE(why.Str().find("NOPE"), std::string::npos) << why.Str();
    // A search that finds nothing raised nothing: no reason.
    AnsiString none;
    EXPECT_FALSE(LocateKey(data.get(), "TOWN", 99, &none));
    EXPECT_TRUE(none.IsEmpty());
}

// Before, a reload that failed left no trace of why.
TEST(UtilitiesdbReason, AReloadThatRaisesAnswersFalseAndSaysWhy) {
    auto data = MakeTable({{"ID", ftAutoInc}, {"TOWN", ftInteger}}, {{Null, I(3)}});
    data->Close();
    data->AfterOpen = [](TObject*) { throw EDatabaseError("archivio non raggiungibile"); };
    AnsiString why;
    EXPECT_FALSE(RefreshDataSet(data.get(), &why));
    EXPECT_EQ(why.Str(), "archivio non raggiungibile");
    EXPECT_FALSE(data->ControlsDisabled());
    data->AfterOpen = nullptr;
    EXPECT_TRUE(RefreshDataSet(data.get(), &why));
    EXPECT_TRUE(data->Active());
}

} // namespace
