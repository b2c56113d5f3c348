#include "tests/support/Formulas.h"

namespace {

using testsupport::FormulaCase;
using FntokenTest = testsupport::FormulaTest;

TEST_F(FntokenTest, TokenAtAnIndex) {
    const FormulaCase cases[] = {
        {"FTOKEN('a,b,c', ',', 0)", "a", 0},
        {"FTOKEN('a,b,c', ',', 1)", "b", 0},
        {"FTOKEN('a,b,c', ',', 2)", "c", 0},
        {"FTOKEN('a,b,c', ',', 3)", "", 0},
        {"FTOKEN('a,b,', ',', 2)", "", 0}, // a final separator opens no token
        {"FTOKEN(',a', ',', 0)", "", 0},
        {"FTOKEN('', ',', 0)", "", 0},
        {"FTOKEN('abc', '', 0)", "abc", 0}, // no separator: one token
        {"FTOKEN('abc', '', 1)", "", 0},
        {"FTOKEN('a;b', ';,', 1)", "b", 0}, // the first character only
        {"FTOKEN('a,b', ',', -1)", "", 0},
        {"FTOKEN('a,b', ',', 1.5e20)", "", 0},
        {"FTOKEN('''a,b'',c', ',', 1)", "b'", 0}, // quotes mean nothing
        {"FTOKEN(1.25, '.', 1)", "25", 0},
        {"FTOKEN('a,b', ',', 1, 0, 'dropped')", "b", 0},
        {"FTOKEN('a,b', ',')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FntokenTest, DefaultIndexStandsInForAnEmptyToken) {
    const FormulaCase cases[] = {
        {"FTOKEN('a,,c', ',', 1)", "", 0},
        {"FTOKEN('a,,c', ',', 1, 0)", "a", 0},
        {"FTOKEN('a,,c', ',', 1, 1)", "", 0},
        {"FTOKEN('a,b', ',', 1, 0)", "b", 0},
        {"FTOKEN('a,,c', ',', 1, 2)", "", 23},
        // Too few tokens: empty, the default is not used.
        {"FTOKEN('a,b', ',', 5, 0)", "", 0},
        {"FTOKEN('a,b,', ',', 2, 0)", "", 0},
        // A default before the first token gives nothing to stand in.
        {"FTOKEN('a,,c', ',', 1, 0-1)", "", 0},
        {"FTOKENLW(',a', ',', 0, 0)", "", 0}, // equal indexes: no fallback
        {"FTOKENRW('a,b', ',', 1, 0)", "a", 0},
        {"FTOKENRW('a,b', ',', 1, 2)", "", 23},
        {"FTOKENLW('a,b', ',', 1, 5)", "", 23},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FntokenTest, TextUpToAndAfterAToken) {
    const FormulaCase cases[] = {
        {"FTOKENLW('a,b,c', ',', 0)", "a", 0},
        {"FTOKENLW('a,b,c', ',', 1)", "a,b", 0},
        {"FTOKENLW('a,b,c', ',', 2)", "a,b,c", 0}, // the text is used up
        {"FTOKENLW('a,b,c', ',', 3)", "", 0},
        {"FTOKENLW('a,b,', ',', 1)", "a,b,", 0},
        {"FTOKENLW('a,,c', ',', 1)", "a,", 0},
        {"FTOKENRW('a,b,c', ',', 0)", "b,c", 0},
        {"FTOKENRW('a,b,c', ',', 1)", "c", 0},
        {"FTOKENRW('a,b,c', ',', 2)", "", 0},
        {"FTOKENRW(',a', ',', 0)", "a", 0},
        {"FTOKENRW('a,b', ',', -1)", "", 0},
        {"FTOKENLW('a')", "", 8},
        {"FTOKENRW('a', ',')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FntokenTest, FirstSeparatorSplits) {
    const FormulaCase cases[] = {
        {"FTOKENL('abc', ',')", "abc", 0},
        {"FTOKENL('a,b,c', ',')", "a", 0},
        {"FTOKENL(',a', ',')", "", 0},
        {"FTOKENL('abc', '')", "abc", 0},
        {"FTOKENR('abc', ',')", "", 0},
        {"FTOKENR('a,b,c', ',')", "b,c", 0},
        {"FTOKENR('a,', ',')", "", 0},
        {"FTOKENR('abc', '')", "", 0},
        // Only FTOKENR finds the separator without regard to letter case.
        {"FTOKENL('aXb', 'x')", "aXb", 0},
        {"FTOKENR('aXb', 'x')", "b", 0},
        {"FTOKENL('a')", "", 8},
        {"FTOKENR('a', ',', 1)", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FntokenTest, FillPadsOrCutsToAWidth) {
    const FormulaCase cases[] = {
        {"FFILL('42', 5, '0')", "00042", 0},
        {"FFILL('123456', 3, '0')", "456", 0},
        {"FFILL('42', 0-5, '_')", "42___", 0},
        {"FFILL('123456', 0-3, ' ')", "123", 0},
        {"FFILL('abc', 0, 'x')", "", 0},
        {"FFILL('abc', 3, 'x')", "abc", 0},
        {"FFILL('', 2, 'xy')", "xx", 0},
        {"FFILL(7, 3, 0)", "007", 0},
        // A width that does not fit 32 bits reads as the lowest one; no
        // text that long can be made.
        {"FFILL('x', 1.5e20, '_')", "", 0},
        {"FFILL('x', 5)", "", 8},
        {"FFILL('x', 5, '0', 1)", "", 8},
    };
    CHECK_FORMULAS(cases);
}

} // namespace
