// The archive computes a formula in its current session, and nothing once no
// session is left.
#include "expr/Clsoperando.h"
#include "tests/support/Archiveformulas.h"

#include <gtest/gtest.h>

namespace {

// The session has the variables of the formula language's own tests: x the
// text 10, y the text 2, FE_A the number 7, Price the text 5.
class ArchiveComputeTest : public testsupport::ArchiveFormulaTest {
protected:
    void SetUp() override {
        parser.AddVariable("x=10");
        parser.AddVariable("y=2");
        parser.AddVariable("Price=5");
        parser.AddVariable2("FE_A", zorvan::clsOperando(7.0));
    }
};

} // namespace

TEST_F(ArchiveComputeTest, TheArchiveComputesInItsCurrentSession) {
    EXPECT_EQ(archive.Compute("Price*3").ToStd(), "15");
    EXPECT_EQ(archive.Compute("Price*").ToStd(), "");
    archive.ClearUsers();
    EXPECT_EQ(archive.Compute("1+1").ToStd(), "");
}
