/*
 * Checks how a TQuilPrinter keeps its named variables as text and reads them back as numbers,
 * flags, money, rectangles or decoded text. The tests store values with SetVarStr or SetVarInt,
 * then read them through getters that convert the text or fall back on a default. The NeedVar
 * methods also write their default into a missing variable, so later reads find it.
 */
#include "print/Quilprinter.h"
#include "tests/print/Printers.h"

#include <cmath>
#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

class Vars : public ::testing::Test {
protected:
    TQuilPrinter p{nullptr};
};

} // namespace

TEST_F(Vars, NeedVarTreatsThePlaceholderAsMissing) {
    p.SetVarStr("copie", "???");
    EXPECT_FALSE(p.NeedVar("copie", "5"));
    EXPECT_EQ(p.GetVarStr("copie"), "5");
    p.SetVarStr("copie", "7");
    EXPECT_TRUE(p.NeedVar("copie", "5"));
    EXPECT_EQ(p.GetVarStr("copie"), "7");
    EXPECT_EQ(p.NeedVarInt("righe", 12), 12);
    EXPECT_EQ(p.GetVarStr("righe"), "12");
    EXPECT_TRUE(p.NeedVarBool("fronte", true));
    EXPECT_EQ(p.GetVarStr("fronte"), "S\xEC");
    EXPECT_FALSE(p.NeedVarBool("retro", false));
    EXPECT_EQ(p.GetVarStr("retro"), "No");
    // The literal is split because a hex escape takes in every hex digit after it, here the "ac"
    // of "acqua".
    EXPECT_EQ(p.NeedVarStr("titolo", "Riparto\xA7"
                                     "acqua"),
              "Riparto\nacqua");
    EXPECT_EQ(p.NeedVarStr("titolo", "altro"), "Riparto\nacqua");
}

TEST_F(Vars, GettersReadTheStoredTexts) {
    struct Case {
        const char* value; // null: the variable is missing
        const char* getter;
        double expected;
    };
    const Case cases[] = {
        {"42abc", "Int", 42}, // leading digits
        {"abc", "Int", 0},    // no digits: 0, not the default
        {"", "Int", -1},      // empty: the default
        {nullptr, "Int", -1},
        {"-17", "Int", -17},
        {"", "Bool", 1}, // empty is true
        {"No", "Bool", 0},
        {"0", "Bool", 0},
        {"n", "Bool", 0},
        {"S\xEC", "Bool", 1},
        {nullptr, "Bool", 0}, // missing: the default (false here)
        {"12,5", "Double", 12.5},
        {"3.25", "Double", 3.25},
        {"  ", "Double", -1}, // blank: the default
        {nullptr, "Double", -1},
        {"12,3456", "Curr", 12.3456},
        {"", "Curr", 0}, // empty reads 0
        {nullptr, "Curr", -1},
        {"1000000000000000", "Curr", -1}, // 1e19 ten-thousandths: beyond 64 bits, the default
        {"-1e300", "Curr", -1},
    };
    for (const Case& c : cases) {
        // Without this the rows with a null value would read the text left by the row before.
        p.ClearParameters();
        if (c.value) p.SetVarStr("v", c.value);
        const std::string g = c.getter;
        const std::string what = g + "(" + (c.value ? c.value : "missing") + ")";
        if (g == "Int") {
            EXPECT_EQ(p.GetVarInt("v", -1), static_cast<int>(c.expected)) << what;
        } else if (g == "Bool") {
            EXPECT_EQ(p.GetVarBool("v", false), c.expected != 0) << what;
        } else if (g == "Double") {
            EXPECT_DOUBLE_EQ(p.GetVarDouble("v", -1), c.expected) << what;
        } else {
            const Currency got = p.GetVarCurr("v", Currency::FromVal(-10000));
            // Val counts ten-thousandths, so 12.3456 is 123456; rounding absorbs the error of the
            // double product.
            EXPECT_EQ(got.Val, std::llround(c.expected * 10000)) << what;
        }
    }
}

TEST_F(Vars, CurrencyRoundsTiesToEven) {
    // Binary fractions, so the scaled values are exact ties.
    p.SetVarStr("a", "0,03125");
    p.SetVarStr("b", "0.09375");
    // 0.03125 scales to 312.5 and goes down to the even 312; 0.09375 scales to 937.5 and goes up
    // to 938. Rounding halves up would give 313 here.
    EXPECT_EQ(p.GetVarCurr("a", Currency()).Val, 312);
    EXPECT_EQ(p.GetVarCurr("b", Currency()).Val, 938);
}

TEST_F(Vars, TextsDecodeLineBreaksThenTabs) {
    p.SetVarStr("t", "a\xA7"
                     "b|c");
    EXPECT_EQ(p.GetVarStr("t"), "a\nb\tc");
    EXPECT_EQ(p.GetVarStr("manca"), "");
}

TEST_F(Vars, RectanglesAreOffsetByTheOrigin) {
    p.SetVarStr("r", "5,5,100,50");
    // The text holds left, top, width and height: 5+10 and 5+20 give the corner (15, 25), then 100
    // and 50 added to it give (115, 75).
    EXPECT_EQ(p.GetVarRect("r", TRect(10, 20, 0, 0)), TRect(15, 25, 115, 75));
    EXPECT_EQ(p.GetVarRect("manca", TRect(10, 20, 0, 0)), TRect());
    p.SetVarStr("corto", "1,2");
    // The absent width and height count as 0, so right and bottom equal left and top.
    EXPECT_EQ(p.GetVarRect("corto", TRect()), TRect(1, 2, 1, 2));
}

TEST_F(Vars, RemoveRenameAndClear) {
    p.SetVarStr("a", "1");
    p.SetVarInt("b", 2);
    p.SetVarStr("c", "3");
    // Names match without regard to case, so "B" collides with "b"; the refused call leaves both
    // variables as they were.
    EXPECT_FALSE(p.RenameVar("a", "B")) << "the new name exists";
    EXPECT_EQ(p.GetVarInt("a", 0), 1);
    EXPECT_EQ(p.GetVarInt("b", 0), 2);
    EXPECT_FALSE(p.RenameVar("manca", "d"));
    EXPECT_TRUE(p.RenameVar("a", "d"));
    EXPECT_FALSE(p.VarExists("a"));
    EXPECT_EQ(p.GetVarInt("d", 0), 1);
    EXPECT_TRUE(p.RemoveVar("b"));
    EXPECT_FALSE(p.VarExists("b"));
    EXPECT_TRUE(p.SetVarStr("C", "33")) << "replaced under its name";
    EXPECT_EQ(p.GetVarInt("c", 0), 33);
    p.ClearParameters();
    EXPECT_FALSE(p.VarExists("d"));
    EXPECT_FALSE(p.VarExists("c"));
}
