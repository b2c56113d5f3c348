#include "expr/Clsformula.h"

#include "QuilBase/Clsstrings.h"

#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>

using quilbase::clsFormula;
using quilbase::clsOper;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// The names a formula lists, joined by ",".
std::string Names(const char* text, bool specialForms = true, bool finalize = true) {
    const clsFormula formula(text, finalize);
    clsStrings names;
    const int count = formula.ListNames(names, specialForms);
    EXPECT_EQ(count, names.Count());
    return names.Join(",").ToStd();
}

// The tree in prefix form: operands as written, other nodes as
// text[child child ...].
std::string Shape(const clsOper& node) {
    if (node.kind == quilbase::opOperand) return node.text.ToStd();
    std::string out = node.text.ToStd() + "[";
    for (int k = 0; k < node.Count(); ++k) {
        if (k > 0) out += " ";
        out += Shape(*node.Get(k));
    }
    return out + "]";
}

struct NamesCase {
    const char* formula;
    const char* names;
};

} // namespace

TEST(ClsformulaTest, ListsTheNamesOfASetOfFormulas) {
    const NamesCase cases[] = {
        {"FE('Water')*Qty+FNOTA('Note1')", "FE_Water,Qty,NOTA_Note1"},
        {"a+b*a", "a,b"},
        {"2*Price", "2,Price"},
        {"FVAR('Rate')", "Rate"},
        {"FVAR(Rate)", "Rate"},
        {"fvarok(\"Set\")+fe('x')", "Set,FE_x"},
        {"'a b'", "b'"},         // a quoted text is split at its blanks
        {"Order+Andata+x", "x"}, // words beginning with OR or AND are operators
        {"IF(x>=1,'yes',y&z)", "x,1,y,z"},
        {"FT(Units.Code,$S1.B3,[Total],_tmp)", "Units.Code,$S1.B3,[Total],_tmp"},
        {"  Price  *  (Qty - 1 )  ", "Price,Qty,1"},
        {"a<>b = c#d", "a,b,c,d"},
        // Doubled quotes are not special: 'it' and 's' are two texts.
        {"FE('it''s')", "FE_s"},
        {"FNOTA(x)", "x"},
        {"'unclosed", ""},
        {"", ""},
        {"x'y'z", "x,z"}, // a quote right after a name starts the next token
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Names(c.formula), c.names);
    }
}

TEST(ClsformulaTest, SpecialFormsOnlyWhenAsked) {
    EXPECT_EQ(Names("FE('Water')*Qty+FNOTA('Note1')", false), "Qty");
    EXPECT_EQ(Names("FVAR('Rate')", false), "");
}

TEST(ClsformulaTest, ListingAddsToTheNamesAlreadyThere) {
    clsStrings names;
    names.Put("Qty", "Qty");
    names.Put("Other", "Other");
    const clsFormula formula("QTY+Price", true);
    EXPECT_EQ(formula.ListNames(names, true), 3);
    EXPECT_EQ(names.Join(",").ToStd(), "QTY,Other,Price");
}

TEST(ClsformulaTest, TreeFollowsPrecedence) {
    EXPECT_EQ(Shape(clsFormula("1+2*3", true).Root()), "[+[1 *[2 3]]]");
    EXPECT_EQ(Shape(clsFormula("(1+2)*3", true).Root()), "[*[0[+[1 2]] 3]]");
    EXPECT_EQ(Shape(clsFormula("a-b-c", true).Root()), "[-[-[a b] c]]");
    EXPECT_EQ(Shape(clsFormula("a&b=c", true).Root()), "[=[&[a b] c]]");
    EXPECT_EQ(Shape(clsFormula("x<=y", true).Root()), "[<=[x y]]");
    EXPECT_EQ(Shape(clsFormula("F(a,b+1,c)", true).Root()), "[F[a +[b 1] c]]");
    EXPECT_EQ(Shape(clsFormula("G()", true).Root()), "[G[]]");
    const clsFormula finished("1+2", true);
    EXPECT_EQ(finished.Root().kind, quilbase::opRoot);
}

TEST(ClsformulaTest, WithoutFinalizeTheOutputStaysPostfix) {
    const clsFormula formula("a+b*c", false);
    EXPECT_EQ(formula.Root().kind, quilbase::opFunction);
    EXPECT_EQ(Shape(formula.Root()), "[a b c *[] +[]]");
    EXPECT_EQ(Names("a+b*c", true, false), "a,b,c");
}

TEST(ClsformulaTest, NodeListings) {
    const clsFormula formula("FE('Water')*Qty", true);
    const clsOper& top = *formula.Root().Get(0);
    EXPECT_EQ(top.List(true).ToStd(), "FE_Water  'Water', Qty, ");
    EXPECT_EQ(top.List(false).ToStd(), "'Water', Qty, ");
    EXPECT_EQ(top.Get(1)->List(true).ToStd(), "Qty, ");
}

TEST(ClsformulaTest, EmptyTextGivesAnEmptyRoot) {
    clsFormula formula("a+b", true);
    formula.CompileFormula("", true);
    EXPECT_EQ(formula.Root().Count(), 0);
    EXPECT_EQ(Names(""), "");
}

// Runs the work on a thread with a stack of 256 KiB: work that recursed once
// a level would overflow it before 20,000 levels (a frame takes at least
// its return address and frame pointer, 16 bytes), so a modest depth proves
// that there is no recursion.
void OnASmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    auto run = [](void* w) -> void* {
        (*static_cast<const std::function<void()>*>(w))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
              0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

TEST(ClsformulaTest, DeepFormulasNeitherRecurseNorCrash) {
    constexpr int kDepth = 20000;
    OnASmallStack([] {
        std::string deep;
        for (int i = 0; i < kDepth; ++i)
            deep += "(";
        deep += "x";
        for (int i = 0; i < kDepth; ++i)
            deep += ")";
        EXPECT_EQ(Names(deep.c_str()), "x");
        std::string chain = "a";
        for (int i = 0; i < kDepth; ++i)
            chain += "+a";
        const clsFormula formula(clsString(chain.c_str()), true);
        EXPECT_EQ(formula.Root().Count(), 1);
        clsStrings names;
        formula.ListNames(names, true);
        EXPECT_EQ(names.Join(",").ToStd(), "a");
    });
}
