/*
 * Checks that a default-made link reports handle -1 and empty field names, and that one made from
 * three values gives each back unchanged.
 */
#include "table/Clsmaster.h"

#include <gtest/gtest.h>

using zorvan::clsMaster;

TEST(Clsmaster, ALinkWithoutMasterHoldsMinusOneAndTheLinkKeepsItsEnds) {
    const clsMaster none;
    EXPECT_EQ(none.GetMasterHandle(), -1);
    EXPECT_TRUE(none.GetMasterField().IsEmpty());
    EXPECT_TRUE(none.GetDetailField().IsEmpty());

    const clsMaster link(3, "idCondominio", "idCond");
    EXPECT_EQ(link.GetMasterHandle(), 3);
    EXPECT_EQ(link.GetMasterField().ToStd(), "idCondominio");
    EXPECT_EQ(link.GetDetailField().ToStd(), "idCond");
}
