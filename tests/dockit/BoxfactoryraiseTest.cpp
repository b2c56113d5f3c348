// A box kind whose factory raises makes no box; why is kept for the caller,
// and a person's drag that would have made one is told through the layer.
#include "dockit/Clsbox.h"
#include "dockit/Clsgraf.h"
#include "dockit/Quilflowchart.h"
#include "platform/vcl/core/Sysutils.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using quilgrafica::clsBox;
using quilgrafica::clsGraf;

namespace {

constexpr const char* kRaisingKind = "clsBoxRotta";

void RegisterRaisingKind() {
    quilgrafica::RegisterBoxFunction(kRaisingKind,
                                     [](clsGraf*) -> clsBox* { throw Exception("scatola rotta"); });
}

// Before, the factory's message was lost: null, and nothing said why.
TEST(BoxFactoryRaise, NoBoxAndTheReasonIsKept) {
    RegisterRaisingKind();
    clsGraf graf{nullptr};
    clsString why;
    EXPECT_EQ(quilgrafica::CreateBoxOfKind(&graf, kRaisingKind, &why), nullptr);
    EXPECT_EQ(why, clsString("scatola rotta"));
    // An unknown kind raised nothing: no reason.
    clsString none;
    EXPECT_EQ(quilgrafica::CreateBoxOfKind(&graf, "clsBoxNessuna", &none), nullptr);
    EXPECT_EQ(none, clsString());
}

// Before, the drag silently made no box.
TEST(BoxFactoryRaise, ADragThatCannotMakeItsBoxGoesOnToTheLayer) {
    RegisterRaisingKind();
    TQuilFlowChart chart{nullptr};
    chart.SetBounds(0, 0, 400, 300);
    chart.SetGridAlignTo(false);
    chart.Widget()->grab(); // the first paint gives the graph its page
    chart.SetBoxStyle(kRaisingKind);
    chart.WidgetMousePress(mbLeft, TShiftState(), 10, 10, false);
    chart.WidgetMouseMove(TShiftState(), 120, 80);
    try {
        chart.WidgetMouseRelease(mbLeft, TShiftState(), 120, 80);
        ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "scatola rotta");
    }
    EXPECT_EQ(chart.GetBoxCount(), 0);
}

} // namespace
