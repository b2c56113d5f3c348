// An image whose bytes do not decode still comes back empty, and now says
// why.
#include "utilities/gui/Utilitiesgrafiche.h"

#include "platform/vcl/gui/Graphics.h"

#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

// Before, the decoder's message was swallowed with the error.
TEST(ImageReason, ADamagedImageComesBackEmptyAndSaysWhy) {
    clsString why;
    auto damaged = LoadImage("bm not a bitmap", &why);
    ASSERT_NE(damaged, nullptr);
    EXPECT_TRUE(damaged->Empty());
    EXPECT_FALSE(why.IsEmpty());
    // Bytes that name no image kind raise nothing: no reason.
    clsString none;
    EXPECT_EQ(LoadImage("GIF89a", &none), nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
