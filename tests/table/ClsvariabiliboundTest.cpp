// A formula scope bound to a row set: the table store's columns read as
// variables (expr/Clsvariabili.h over the row set's clsScopeColumns face).
#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"
#include "expr/Clsvariabili.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"

#include <gtest/gtest.h>

using zorvan::clsOperando;
using zorvan::clsVariabili;

namespace {

// A scope bound to the table Units reads its fields as Units.<field> at the
// row set's current row; the bound row is not used for reading.
TEST(ClsvariabiliBound, FieldsReadAsTableDotField) {
    testsupport::TableHost host;
    zorvan::clsRowSet units(&host, zorvan::clsRowSet::kKindTable);
    ASSERT_TRUE(testsupport::Define(units, "Units", "Code,Qty", "TL"));
    units.NewRow(false);
    units.SetTextField(0, "A1", 0);
    units.NewRow(false);
    units.SetTextField(0, "B2", 1);
    units.SetIntField(1, 7, 1);

    clsVariabili scope;
    scope.Set("Code", clsOperando("map"));
    scope.Bind(&units, 0);
    EXPECT_EQ(scope.GetPrefix().ToStd(), "Units.");
    EXPECT_EQ(scope.GetCount(), 3);

    struct Case {
        const char* name;
        int index;
        const char* value;
    };
    const Case cases[] = {
        {"Units.Code", 1, "B2"}, {"units.CODE", 1, "B2"}, {"UNITS.qty", 2, "7"}, {"Code", 0, "map"},
        {"Units.Nope", -1, ""},  {"Units.", -1, ""},      {"Qty", -1, ""},
    };
    for (const Case& c : cases) {
        const int index = scope.IndexOf(c.name);
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_EQ(scope.GetValue(index).GetText().ToStd(), c.value) << c.name;
    }
    EXPECT_EQ(scope.GetName(2).ToStd(), "Qty");
    EXPECT_EQ(scope.List(", ", "", true, true).ToStd(), "Code=map, Code=B2, Qty=7");

    scope.Bind(nullptr, -1);
    EXPECT_EQ(scope.GetCount(), 1);
    EXPECT_EQ(scope.IndexOf("Units.Code"), -1);
    scope.Bind(&units, 0);
    scope.Clear();
    EXPECT_EQ(scope.GetCount(), 0);
    EXPECT_EQ(scope.GetRowSet(), nullptr);
    EXPECT_EQ(scope.GetPrefix().ToStd(), "");
}

} // namespace
