// A mouse handler of the preview that raises leaves the press or move as
// it was, and the preview keeps why.
#include "platform/vcl/core/Sysutils.h"
#include "tests/print/Pagedprinter.h"

#include <gtest/gtest.h>

using printtest::TPagedPrinter;
using quilbase::clsString;

namespace {

// Before, what the handler raised was swallowed without a trace.
TEST(MouseReason, AHandlerThatRaisesKeepsWhy) {
    TPagedPrinter p(1);
    EXPECT_EQ(p.MouseError(), clsString());
    p.OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("premuto");
    };
    p.Press(3, 4);
    EXPECT_EQ(p.MousePreviousX(), 3);
    EXPECT_EQ(p.MouseError(), clsString("premuto"));
    p.OnMouseMove = [](TObject*, TShiftState, int, int) { throw Exception("mosso"); };
    p.Move(5, 6);
    EXPECT_EQ(p.MouseError(), clsString("mosso"));
    // A handler that answers leaves the last reason as it was.
    p.OnMouseMove = nullptr;
    p.Move(7, 8);
    EXPECT_EQ(p.MouseError(), clsString("mosso"));
}

} // namespace
