#include "expr/Clsparser.h"

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "expr/Clsoperando.h"
#include "expr/Clsvariabili.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

using quilbase::clsString;
using zorvan::clsOperando;
using zorvan::clsParser;

namespace {

// A parser without an archive: the context works, nothing is evaluated.
class ClsParserTest : public ::testing::Test {
protected:
    clsParser parser{nullptr};

    // The text of a variable as the evaluator would read it; "<unknown>" when
    // no scope holds it.
    std::string Value(const char* name) const {
        clsOperando value;
        if (!parser.LookupVariable(name, value)) return "<unknown>";
        return value.GetText().ToStd();
    }

    std::string Error() const {
        clsString text;
        parser.GetError(text);
        return text.ToStd();
    }
};

} // namespace

TEST_F(ClsParserTest, ANewParser) {
    EXPECT_EQ(parser.GetLevel(), 0);
    ASSERT_NE(parser.GetState(), nullptr);
    EXPECT_EQ(parser.GetState()->errorCode, 0);
    EXPECT_EQ(parser.GetState()->stack.GetCount(), 0);
    EXPECT_EQ(parser.GetScopeCount(), 2);
    EXPECT_EQ(parser.GetCurrentScope(), 1);
    EXPECT_EQ(parser.Options().ValueOf(zorvan::kOptionFtField).ToStd(), "@0");
    EXPECT_EQ(parser.FtField().ToStd(), "@0");
    EXPECT_FALSE(parser.decimalComma);
    EXPECT_FALSE(parser.smartExpression);
    EXPECT_FALSE(parser.KeywordCaseSensitive());
    EXPECT_EQ(parser.GetArchive(), nullptr);
    EXPECT_EQ(Error(), "Ok");
}

TEST_F(ClsParserTest, LevelsReuseTheirStates) {
    zorvan::clsExpressionState* outer = parser.GetState();
    EXPECT_EQ(parser.PushState(), 1);
    zorvan::clsExpressionState* inner = parser.GetState();
    EXPECT_NE(inner, outer);
    parser.SetError(zorvan::kErrMacro, 3);
    EXPECT_EQ(parser.PopState(), 0);
    EXPECT_EQ(parser.GetState(), outer);
    EXPECT_EQ(Error(), "Ok"); // the inner error stays with the inner level
    EXPECT_EQ(parser.PopState(), 0);
    EXPECT_EQ(parser.GetState(), outer);

    // The state of level 1 comes back as it was left.
    EXPECT_EQ(parser.PushState(), 1);
    EXPECT_EQ(parser.GetState(), inner);
    EXPECT_EQ(parser.GetState()->errorCode, zorvan::kErrMacro);
    EXPECT_EQ(parser.GetState()->errorPosition, 3);
}

TEST_F(ClsParserTest, TheErrorTableIsInCodeOrder) {
    for (int code = 0; code < zorvan::kParserErrorCount; ++code) {
        EXPECT_EQ(zorvan::kParserErrors[code].code, code);
        EXPECT_STREQ(zorvan::ParserErrorText(code), zorvan::kParserErrors[code].text);
    }
    // Texts the system's messages are known by, misspellings and all.
    EXPECT_STREQ(zorvan::ParserErrorText(0), "Ok");
    EXPECT_STREQ(zorvan::ParserErrorText(4), "Unknown variable");
    EXPECT_STREQ(zorvan::ParserErrorText(5), "Bad (((...)))");
    EXPECT_STREQ(zorvan::ParserErrorText(16), "Missing some parameter or bad )(");
    EXPECT_STREQ(zorvan::ParserErrorText(17), "Missing last \"");
    EXPECT_STREQ(zorvan::ParserErrorText(23), "DefaultIndex>Index in FTOKEN");
    EXPECT_STREQ(zorvan::ParserErrorText(25), "Bad use of = and #");
    // No code reads outside the table.
    EXPECT_STREQ(zorvan::ParserErrorText(-1), "Generic error");
    EXPECT_STREQ(zorvan::ParserErrorText(26), "Generic error");
}

TEST_F(ClsParserTest, EveryErrorTextQuotesTheFormulaFromItsPosition) {
    parser.GetState()->sourceText = "Price+Qty*2";
    for (int code = 1; code < zorvan::kParserErrorCount; ++code) {
        EXPECT_EQ(parser.SetError(code, 6), code);
        clsString text;
        EXPECT_EQ(parser.GetError(text), code);
        EXPECT_EQ(text.ToStd(), std::string(zorvan::kParserErrors[code].text) + ": Qty*2");
    }
    parser.SetError(zorvan::kErrUnknownVariable, 6);
    EXPECT_EQ(Error(), "Unknown variable: Qty*2");

    // Only the code changes; the position stays.
    EXPECT_EQ(parser.SetErrorCode(zorvan::kErrParentheses), zorvan::kErrParentheses);
    EXPECT_EQ(Error(), "Bad (((...))): Qty*2");

    struct Case {
        int position;
        const char* text;
    } cases[] = {
        {0, "Error in Function: Price+Qty*2"}, {10, "Error in Function: 2"},
        {11, "Error in Function: "},           {12, "Error in Function: "},
        {-1, "Error in Function: "},
    };
    for (const Case& c : cases) {
        parser.SetError(zorvan::kErrFunction, c.position);
        EXPECT_EQ(Error(), c.text) << c.position;
    }
    parser.SetError(zorvan::kErrOk, 6);
    EXPECT_EQ(Error(), "Ok");
}

TEST_F(ClsParserTest, VariableLines) {
    struct Case {
        const char* line;
        bool stored;
        const char* name;
        const char* value;
    } cases[] = {
        {"Total=2*3", true, "Total", "2*3"},
        {"Total", true, "Total", ""},
        {"x = 5", true, "x ", " 5"}, // nothing is trimmed
        {"a=b=c", true, "a", "b=c"},
        {"empty=", true, "empty", ""},
        {"=5", false, "", ""},
        {"", false, "", ""},
        {"?", false, "", ""},
        {"?=1", false, "", ""},
        // A "?" line stores its formula's result, and without an archive
        // nothing is evaluated: the empty text.
        {"?Computed=2*3", true, "Computed", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parser.AddVariable(c.line), c.stored);
        if (*c.name) {
            EXPECT_EQ(Value(c.name), c.value);
        }
    }
    EXPECT_EQ(parser.GetScope(0)->GetCount(), 0); // all went to the working scope
}

// A line read where it lies is taken as a clsString holding its bytes: the
// "=" is looked for up to a NUL only, and the bytes on both sides of it,
// NULs too, are the name and the value.
TEST_F(ClsParserTest, AVariableLineKeepsItsBytesAsAStringWould) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view line;
        std::string_view name;
        std::string_view value;
    } cases[] = {
        {"a=b\0c"sv, "a"sv, "b\0c"sv},
        // The "=" after the NUL is no separator: the whole line names it.
        {"n\0=v"sv, "n\0=v"sv, ""sv},
        {"\0=v"sv, "\0=v"sv, ""sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.line)));
        EXPECT_TRUE(parser.AddVariableLine(c.line));
        const zorvan::clsVariabili* scope = parser.GetScope(parser.GetCurrentScope());
        ASSERT_NE(scope, nullptr);
        const int at = scope->IndexOf(clsString(c.name));
        ASSERT_GE(at, 0);
        EXPECT_EQ(scope->GetName(at).View(), c.name);
        EXPECT_EQ(scope->GetValue(at).GetText().View(), c.value);
    }
}

TEST_F(ClsParserTest, ListsOfLines) {
    quilbase::clsCStrings lines;
    lines.AddValue("a=1", 1);
    lines.AddValue("=bad", 1);
    lines.AddValue("b=2", 1);
    EXPECT_EQ(parser.AddVariables(lines), 3);
    EXPECT_EQ(Value("a"), "1");
    EXPECT_EQ(Value("b"), "2");

    // SetVariables starts the current scope afresh.
    quilbase::clsStrings pairs;
    pairs.Put("c", "c=3");
    pairs.Add("d=4");
    EXPECT_EQ(parser.SetVariables(pairs), 2);
    EXPECT_EQ(Value("a"), "<unknown>");
    EXPECT_EQ(Value("c"), "3");
    EXPECT_EQ(Value("d"), "4");
}

TEST_F(ClsParserTest, AddVariable2) {
    EXPECT_TRUE(parser.AddVariable2("n", clsOperando(2.5)));
    EXPECT_EQ(Value("N"), "2.5");
    EXPECT_TRUE(parser.AddVariable2("N", clsOperando("x")));
    EXPECT_EQ(parser.GetScope(1)->GetCount(), 1);
    EXPECT_EQ(Value("n"), "x");
    EXPECT_FALSE(parser.AddVariable2("", clsOperando("x")));
    EXPECT_EQ(parser.GetScope(1)->GetCount(), 1);
}

TEST_F(ClsParserTest, InnerScopesHideOuterNames) {
    EXPECT_EQ(parser.SetGlobalVariable("Rate", "1"), 0);
    EXPECT_EQ(parser.SetGlobalVariable("Global", "g"), 0); // sorts before Rate
    EXPECT_EQ(Value("rate"), "1");
    parser.AddVariable("RATE=2");
    EXPECT_EQ(Value("Rate"), "2");

    int index = -1;
    EXPECT_EQ(parser.FindVariable("rate", index), parser.GetScope(1));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(parser.FindVariable("global", index), parser.GetScope(0));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(parser.FindVariable("none", index), nullptr);
    EXPECT_EQ(index, -1);

    EXPECT_EQ(parser.PushVariables(), 1);
    EXPECT_EQ(parser.GetCurrentScope(), 2);
    parser.AddVariable("rate=3");
    parser.AddVariable("local=l");
    EXPECT_EQ(Value("Rate"), "3");
    EXPECT_TRUE(parser.PopVariables());
    EXPECT_EQ(Value("Rate"), "2");
    EXPECT_EQ(Value("local"), "<unknown>");

    EXPECT_TRUE(parser.PopVariables());
    EXPECT_EQ(Value("Rate"), "1");
    EXPECT_FALSE(parser.PopVariables());
    EXPECT_EQ(parser.GetScopeCount(), 1);
    EXPECT_EQ(Value("Global"), "g");
}

TEST_F(ClsParserTest, ClearVariablesLeavesTwoFreshScopes) {
    parser.SetGlobalVariable("g", "1");
    parser.AddVariable("w=2");
    parser.PushVariables();
    parser.ClearVariables();
    EXPECT_EQ(parser.GetScopeCount(), 2);
    EXPECT_EQ(parser.GetCurrentScope(), 1);
    EXPECT_EQ(Value("g"), "<unknown>");
    EXPECT_EQ(Value("w"), "<unknown>");
}

TEST_F(ClsParserTest, CellNamesWithDollarsFindThePlainName) {
    parser.AddVariable("$S1.B3=42");
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"$S1.B3", "42"},  {"$S1.$B$3", "42"},     {"$S1.B$3", "42"},       {"$s1.$b3", "42"},
        {"$$S1.B3", "42"}, {"S1.B3", "<unknown>"}, {"$S1.C3", "<unknown>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(c.name), c.value) << c.name;

    // Without a point at index 2 or later the name is taken as it is.
    parser.AddVariable("$A=1");
    EXPECT_EQ(Value("$A"), "1");
    EXPECT_EQ(Value("$$A"), "<unknown>");
    parser.AddVariable("$.x=2");
    EXPECT_EQ(Value("$.x"), "2");
}

TEST_F(ClsParserTest, CopyVariablesLendsTheScopes) {
    parser.AddVariable("a=1");
    {
        quilbase::clsPCollection<zorvan::clsVariabili> copy(1);
        EXPECT_EQ(parser.CopyVariables(copy), 2);
        EXPECT_FALSE(copy.Owns());
        EXPECT_EQ(copy.Get(0), parser.GetScope(0));
        EXPECT_EQ(copy.Get(1), parser.GetScope(1));
    }
    // The copy went without taking the scopes along.
    EXPECT_EQ(Value("a"), "1");
}

TEST_F(ClsParserTest, Options) {
    parser.SetOption("ft_field", "Name");
    EXPECT_EQ(parser.FtField().ToStd(), "Name");
    EXPECT_EQ(parser.Options().ValueOf("FT_FIELD").ToStd(), "Name");
    parser.SetOption("Zeta", "z");
    parser.SetOption("alpha", "a");
    parser.SetOption("ALPHA", "A");
    EXPECT_EQ(parser.FtField().ToStd(), "Name");
    const quilbase::clsStrings& options = parser.Options();
    ASSERT_EQ(options.Count(), 3);
    // A replaced option takes the spelling of its last setting.
    const char* keys[] = {"ALPHA", "ft_field", "Zeta"};
    const char* values[] = {"A", "Name", "z"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(options.KeyAt(i).ToStd(), keys[i]);
        EXPECT_EQ(options.ValueAt(i).ToStd(), values[i]);
    }
    parser.SetOption("FT_FIELDS", "x"); // another name: the lookup field stays
    EXPECT_EQ(parser.FtField().ToStd(), "Name");
}

TEST_F(ClsParserTest, Macros) {
    parser.SetMacro("Tot", "a+b");
    parser.SetMacro("Avg", "(a+b)/2");
    parser.SetMacro("TOT", "a+b+c");
    const quilbase::clsStrings& macros = parser.Macros();
    ASSERT_EQ(macros.Count(), 2);
    EXPECT_EQ(macros.ValueOf("tot").ToStd(), "a+b+c");
    EXPECT_TRUE(parser.DeleteMacro("avg"));
    EXPECT_FALSE(parser.DeleteMacro("avg"));
    EXPECT_EQ(macros.Count(), 1);
    parser.ClearMacros();
    EXPECT_EQ(macros.Count(), 0);
    EXPECT_FALSE(parser.DeleteMacro("tot"));
}

TEST_F(ClsParserTest, SubstitutionsReplaceWholeResults) {
    clsString result("yes");
    EXPECT_FALSE(parser.ApplySubstitutions(result)); // none loaded
    parser.AddSubstitution("YES", "Si");
    parser.AddSubstitution("yes", "second");
    parser.AddSubstitution("no", "");
    EXPECT_EQ(parser.Substitutions().Count(), 3);
    struct Case {
        const char* result;
        bool replaced;
        const char* text;
    } cases[] = {
        {"yes", true, "Si"},                          // the first pair of a key wins
        {"Yes", true, "Si"}, {"yes!", false, "yes!"}, // containing a key is not enough
        {"ye", false, "ye"}, {"no", true, ""},        {"", false, ""},
    };
    for (const Case& c : cases) {
        clsString text(c.result);
        EXPECT_EQ(parser.ApplySubstitutions(text), c.replaced) << c.result;
        EXPECT_EQ(text.ToStd(), c.text);
    }
}

TEST_F(ClsParserTest, FunctionNames) {
    // A new parser knows the built-in names, whatever their letter case.
    EXPECT_EQ(parser.FindFunction("IF"), 288);
    EXPECT_EQ(parser.FindFunction("froundup"), -1);
    EXPECT_EQ(parser.FindFunction("RoundUp"), 368);
    // Names registered later are found before and after sorting.
    const char* names[] = {"ZA", "ZB", "ZC"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(parser.RegisterFunction(names[i], 400 + i));
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(parser.FindFunction(names[i]), 400 + i) << names[i];
            EXPECT_EQ(parser.FindFunction(quilbase::LowerCase(names[i])), 400 + i);
        }
        EXPECT_EQ(parser.FindFunction("FOO"), -1);
        EXPECT_EQ(parser.FindFunction("F"), -1);
        parser.SortFunctions();
    }
    // The names are the parser's own: another parser, made before or after,
    // knows the built-in ones and none of them; a registered name does not
    // hide a built-in one.
    clsParser other(nullptr);
    EXPECT_EQ(other.FindFunction("ZA"), -1);
    EXPECT_EQ(clsParser(nullptr).FindFunction("zb"), -1);
    EXPECT_EQ(other.FindFunction("if"), 288);
    EXPECT_TRUE(other.RegisterFunction("IF", 401));
    EXPECT_EQ(other.FindFunction("IF"), 288);
    EXPECT_EQ(parser.FindFunction("RoundUp"), 368);
}
