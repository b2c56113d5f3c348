#include "expr/Clsvariabili.h"

#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"

#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>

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
    // A cleared scope takes names as a new one does.
    const std::string longName(70, 'x');
    EXPECT_EQ(scope.Set(longName.c_str(), clsOperando(2.0)), 0);
    EXPECT_EQ(scope.Set("b", clsOperando(3.0)), 0);
    EXPECT_EQ(scope.GetName(1).ToStd(), longName);
    EXPECT_EQ(scope.IndexOf(longName.c_str()), 1);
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

// Names set again and again in one order, as a caller setting each row's
// variables does, with names of other spellings and new names between: each
// Set reaches the one variable of that name, whatever was set before it,
// and the scope reads as a plain map from folded names would.
TEST(ClsVariabili, SettingAgainReachesTheVariableOfThatName) {
    const char* const names[] = {"A",      "b",       "G",   "GIORNI", "g",     "H",
                                 "TOTALE", "totale",  "T",   "Zeta",   "a",     "",
                                 "Gi",     "Giorni2", "NUM", "num",    "PREZZO"};
    const auto folded = [](std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    };
    clsVariabili scope;
    std::map<std::string, std::pair<std::string, int>> model; // folded -> spelling, value
    std::mt19937 caso(7);
    for (int step = 0; step < 4000; ++step) {
        // Mostly the same run of names in order; now and then any name.
        const int n = static_cast<int>(std::size(names));
        const int pick = caso() % 4 == 0 ? static_cast<int>(caso() % n) : step % 9;
        const std::string name = names[pick];
        const int index = scope.Set(name.c_str(), clsOperando(static_cast<double>(step)));
        // The first spelling stays.
        const auto [entry, fresh] = model.try_emplace(folded(name), name, step);
        if (!fresh) entry->second.second = step;
        ASSERT_EQ(folded(scope.GetName(index).ToStd()), folded(name)) << step;
        ASSERT_EQ(scope.GetCount(), static_cast<int>(model.size())) << step;
    }
    for (const auto& [key, entry] : model) {
        const int index = scope.IndexOf(entry.first.c_str());
        ASSERT_GE(index, 0) << key;
        EXPECT_EQ(scope.GetName(index).ToStd(), entry.first);
        EXPECT_EQ(scope.GetValue(index).GetNumber(), entry.second) << key;
    }
}

// New names in their order (a document's variables are handed over sorted),
// with names out of order, other spellings and repeats among them: each
// lands where a search of the names puts it, and the scope reads as a plain
// map from folded names would.
TEST(ClsVariabili, NamesSetInTheirOrderLandWhereASearchPutsThem) {
    const auto folded = [](std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    };
    clsVariabili scope;
    scope.Set("m", clsOperando("before")); // a name the run passes
    std::map<std::string, std::string> model{{"M", "m"}}; // folded -> spelling
    std::mt19937 caso(11);
    for (int step = 0; step < 3000; ++step) {
        std::string name = "it:Voce" + std::to_string(1000 + step);
        switch (caso() % 8) {
        case 0: // out of order
            name = "it:Voce" + std::to_string(1000 + caso() % 4000);
            break;
        case 1: // another spelling of one set before
            name = "IT:VOCE" + std::to_string(1000 + caso() % (step + 1));
            break;
        case 2: // the same name again
            name = "it:Voce" + std::to_string(1000 + (step > 0 ? step - 1 : 0));
            break;
        default:
            break;
        }
        if (step % 500 == 0) name = step % 1000 == 0 ? "" : "zz";
        const int index = scope.Set(name.c_str(), clsOperando(static_cast<double>(step)));
        model.try_emplace(folded(name), name);
        ASSERT_EQ(folded(scope.GetName(index).ToStd()), folded(name)) << step;
        ASSERT_EQ(scope.GetCount(), static_cast<int>(model.size())) << step;
    }
    int index = 0;
    for (const auto& [key, spelling] : model) {
        EXPECT_EQ(scope.GetName(index).ToStd(), spelling) << key;
        EXPECT_EQ(scope.IndexOf(spelling.c_str()), index) << key;
        ++index;
    }
}
