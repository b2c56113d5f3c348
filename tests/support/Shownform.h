// Shownform: a shown form with an edit "Altro" that takes the focus when a
// test leaves a control, for the tests of the custom-drawn controls.
#pragma once

#include "platform/vcl/gui/Stdctrls.h"

#include <QApplication>
#include <QWidget>

namespace testsupport {

// A shown form with an edit "Altro" that takes the focus when a test leaves
// a control. The form owns nothing: controls leave it before they go.
class ShownForm {
public:
    ShownForm() {
        form.SetBounds(0, 0, 640, 420);
        other.SetName("Altro");
        other.SetParent(&form);
        other.SetBounds(600, 390, 30, 24);
        form.Widget()->show();
        QApplication::setActiveWindow(form.Widget());
    }
    ~ShownForm() {
        for (int i = form.ControlCount() - 1; i >= 0; --i)
            form.Controls(i)->SetParent(nullptr);
    }

    void Place(TControl* control, int left, int top, int width, int height) {
        control->SetParent(&form);
        control->SetBounds(left, top, width, height);
    }

    TWinControl form{nullptr};
    TCustomEdit other{nullptr};
};

} // namespace testsupport
