// A press or a drag on the print preview whose handler fails is told once,
// with why, when the button is let go; a gesture that goes well says nothing.
#include "app/Paginastampe.h"
#include "app/Cornice.h"
#include "platform/vcl/core/Sysutils.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestra.h"
#include "tests/support/Input.h"

#include <QEvent>
#include <string>
#include <vector>

using apptest::Finestra;

namespace {

// Before, the preview kept why and nobody told the person.
TEST_F(Finestra, APreviewGestureWhoseHandlerFailsIsToldOnceWhenTheButtonIsLetGo) {
    w->cornice->MostraScheda(w->tbsStampe);
    TQuilGrid* preview = w->Stampe().grdPrint;
    const auto moved = preview->OnMouseMove;
    const auto gesture = [&] {
        vcltest::SendMouse(preview, QEvent::MouseButtonPress, 5, 5);
        vcltest::SendMouse(preview, QEvent::MouseMove, 9, 9);
        vcltest::SendMouse(preview, QEvent::MouseMove, 12, 12);
        vcltest::SendMouse(preview, QEvent::MouseButtonRelease, 12, 12);
    };
    preview->OnMouseMove = [moved](TObject* s, TShiftState sh, int x, int y) {
        if (moved) moved(s, sh, x, y);
        throw Exception("la cella non si legge");
    };
    script.shots = "anteprima-clic-non-riuscito";
    gesture();
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{
                  "Il clic o il trascinamento sull'anteprima non \xE8 riuscito: la cella non si "
                  "legge."}));

    preview->OnMouseMove = moved;
    gesture();
    EXPECT_EQ(script.messages.size(), 1u) << "a gesture that goes well says nothing";
}

} // namespace
