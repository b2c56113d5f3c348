/*
 * Checks that clsParserLevel raises the parser's level while it lives and lowers it when it goes.
 * Evaluations made inside such a level keep their error there, so the caller's state is left as it
 * was.
 */
#include "expr/Parserlevel.h"

#include "QuilBase/Clsstring.h"
#include "expr/Clsparser.h"
#include "tests/support/Formulas.h"

#include <gtest/gtest.h>
#include <stdexcept>

using zorvan::clsParserLevel;

namespace {

using ParserLevel = testsupport::FormulaTest;

TEST_F(ParserLevel, TheLevelIsLeftOnEveryWayOut) {
    const int before = parser.GetLevel();
    {
        const clsParserLevel level(&parser);
        EXPECT_EQ(parser.GetLevel(), before + 1);
        {
            const clsParserLevel inner(&parser);
            EXPECT_EQ(parser.GetLevel(), before + 2);
        }
        EXPECT_EQ(parser.GetLevel(), before + 1);
    }
    EXPECT_EQ(parser.GetLevel(), before);
    try {
        const clsParserLevel level(&parser);
        // The throw leaves the block with the level still open, so only its destructor, run while
        // the stack unwinds, can bring the count back.
        throw std::runtime_error("inside");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(parser.GetLevel(), before);
    { const clsParserLevel none(nullptr); }
    EXPECT_EQ(parser.GetLevel(), before);
}

// The inner evaluation's error stays on its level: the caller's state keeps
// its own code.
TEST_F(ParserLevel, AnInnerErrorStaysOnItsLevel) {
    EXPECT_EQ(Compute("1+1"), "2");
    {
        const clsParserLevel level(&parser);
        // The failure is real and belongs to the inner level; the 0 read below comes from the
        // outer level's own 1+1.
        EXPECT_EQ(Compute("1+"), "error 16");
    }
    quilbase::clsString text;
    EXPECT_EQ(parser.GetError(text), 0);
}

} // namespace
