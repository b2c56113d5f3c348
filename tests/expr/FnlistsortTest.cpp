#include "tests/support/Formulas.h"

namespace {

using testsupport::FormulaCase;
using FnlistsortTest = testsupport::FormulaTest;

TEST_F(FnlistsortTest, SortOrdersItemsIgnoringLetterCase) {
    const FormulaCase cases[] = {
        {"FSORT('pear,apple,Fig', ',')", "apple,Fig,pear", 0},
        {"FSORT('b,,a', ',')", ",a,b", 0},         // the empty item sorts first
        {"FSORT('b,a,', ',')", "a,b", 0},          // a final separator opens no item
        {"FSORT('10,9,100', ',')", "10,100,9", 0}, // items are texts
        {"FSORT('', ',')", "", 0},
        {"FSORT('c;a', '')", "c;a", 0}, // no separator: one item
        {"FSORT('b;a', ';,')", "a;b", 0},
        {"FSORT('a')", "", 8},
        {"FSORT('a', ',', ',')", "", 8},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlistsortTest, SingleModeMultipliesOrAddsOneList) {
    const FormulaCase cases[] = {
        {"FSUM(',', '1,2,3')", "6", 0},
        {"FMUL(',', '2,3,4')", "24", 0},
        {"FSUM(',', '1.5,2')", "3.5", 0},
        {"FSUM(';', '1;2;')", "3", 0},
        {"FSUM(',', '1 ,2  ')", "3", 0},
        {"FSUM(',', '1,x,3')", "4", 0}, // not a number: 0
        {"FMUL(',', '1,x,3')", "0", 0},
        // An empty item clears the result and ends the list.
        {"FSUM(',', '1,,3')", "0", 0},
        {"FMUL(',', '2,,3')", "0", 0},
        {"FSUM(',', '1, ,3')", "0", 0},
        {"FSUM(',', 1/3)", "0.3333333333", 0},
        {"FSUM('', '1,2')", "1.2", 0}, // no separator: one number, comma decimal
        {"FSUM(',', '3')+1", "4", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlistsortTest, ColumnModeCombinesListsItemByItem) {
    const FormulaCase cases[] = {
        {"FSUM(',', ';', '1,2,3', '10,20,30')", "11;22;33", 0},
        {"FMUL(',', ';', '1,2', '3,4')", "3;8", 0},
        {"FSUM(',', ' | ', '1,2', '3,4', '5,6')", "9 | 12", 0},
        // The shorter later list empties the columns it does not reach.
        {"FSUM(',', ';', '1,2,3', '10,20')", "11;22;", 0},
        {"FSUM(',', ';', '1,,3', '1,1,1')", "2;;4", 0},
        {"FSUM(',', ';', '1,2,3', '1,,1', '1,1,1')", "3;;5", 0},
        // Items of a later list beyond the columns are ignored.
        {"FSUM(',', ';', '1,2', '1,2,3')", "2;4", 0},
        {"FSUM(',', ';', '1,2')", "1;2", 0},
        {"FSUM(',')", "", 0}, // no list at all
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlistsortTest, EmptyListsAndMissingArgumentsFail) {
    const FormulaCase cases[] = {
        {"FSUM(',', '')", "", 24},
        {"FMUL(',', '   ')", "", 24},
        {"FSUM(',', ';', '1', ' ')", "", 24},
        {"FSUM(',', ';', '', '1')", "", 24},
        {"FSUM()", "", 8},
        {"FMUL()", "", 8},
    };
    CHECK_FORMULAS(cases);
    // The error quotes the formula from the function's name.
    EXPECT_EQ(Compute("1+FSUM(',', '')"), "error 24");
    EXPECT_EQ(Error(), "Empty list/item: FSUM(',', '')");
}

} // namespace
