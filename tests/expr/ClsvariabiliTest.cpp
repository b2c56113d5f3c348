#include "expr/Clsvariabili.h"

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "expr/Clsoperando.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using zorvan::clsOperando;
using zorvan::clsVariabili;

TEST(ClsVariabili, NamesIgnoreLetterCase) {
    clsVariabili scope;
    EXPECT_EQ(scope.Set("Total", clsOperando(1.0)), 0);
    EXPECT_EQ(scope.Set("TOTAL", clsOperando(2.0)), 0);
    EXPECT_EQ(scope.GetCount(), 1);
    EXPECT_EQ(scope.GetName(0).ToStd(), "Total"); // the first spelling stays
    EXPECT_EQ(scope.GetValue(scope.IndexOf("total")).GetText().ToStd(), "2");
    EXPECT_EQ(scope.IndexOf("Tota"), -1);
    EXPECT_EQ(scope.IndexOf("Totals"), -1);
}

TEST(ClsVariabili, IndexesFollowNameOrder) {
    clsVariabili scope;
    EXPECT_EQ(scope.Set("m", clsOperando("1")), 0);
    EXPECT_EQ(scope.Set("B", clsOperando("2")), 0);
    EXPECT_EQ(scope.Set("z", clsOperando("3")), 2);
    EXPECT_EQ(scope.Set("a", clsOperando("4")), 0);
    EXPECT_EQ(scope.Set("ab", clsOperando("5")), 1);
    const char* order[] = {"a", "ab", "B", "m", "z"};
    ASSERT_EQ(scope.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(scope.GetName(i).ToStd(), order[i]);
        EXPECT_EQ(scope.IndexOf(order[i]), i);
    }
}

TEST(ClsVariabili, OutsideTheScopeReadsEmpty) {
    clsVariabili scope;
    scope.Set("a", clsOperando(1.0));
    for (int index : {-1, 1, 100}) {
        EXPECT_EQ(scope.GetValue(index).Kind(), zorvan::okText);
        EXPECT_EQ(scope.GetValue(index).GetText().ToStd(), "");
        EXPECT_EQ(scope.GetName(index).ToStd(), "");
    }
    scope.Clear();
    EXPECT_EQ(scope.GetCount(), 0);
    EXPECT_EQ(scope.IndexOf("a"), -1);
}

TEST(ClsVariabili, TheScopeKeepsItsOwnCopy) {
    clsVariabili scope;
    clsOperando value("before");
    scope.Set("v", value);
    value.SetText("after");
    EXPECT_EQ(scope.GetValue(0).GetText().ToStd(), "before");
}

TEST(ClsVariabili, List) {
    clsVariabili scope;
    scope.Set("b", clsOperando("x"));
    scope.Set("a", clsOperando(1.0));
    scope.Set("", clsOperando("skipped"));
    scope.Set("Alpha", clsOperando("y"));
    struct Case {
        const char* separator;
        const char* filter;
        bool values;
        bool all;
        const char* text;
    } cases[] = {
        {", ", "", true, true, "a=1, Alpha=y, b=x"}, {", ", "zzz", false, true, "a, Alpha, b"},
        {";", "AL", true, false, "Alpha=y"},         {";", "a", false, false, "a;Alpha"},
        {";", "", false, false, "a;Alpha;b"},        {";", "q", false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scope.List(c.separator, c.filter, c.values, c.all).ToStd(), c.text) << c.filter;
}

namespace {

// A scope bound to the table Units reads its fields as Units.<field> at the
// row set's current row; the bound row is not used for reading.
TEST(ClsvariabiliBound, FieldsReadAsTableDotField) {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet units(&archive, zorvan::clsRowSet::kKindTable);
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
