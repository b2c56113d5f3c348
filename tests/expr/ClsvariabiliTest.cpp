#include "expr/Clsvariabili.h"

#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"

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
