/*
 * Switches a parent's direct children on or off and sets one extended style bit of a window.
 */
#include "utilities/gui/Utilitiescontrols.h"

void EnableChildControls(TWinControl* parent, bool enabled) {
    if (!parent) return;
    for (int i = 0; i < parent->ControlCount(); ++i)
        parent->Controls(i)->SetEnabled(enabled);
}

void SetRightAlignStyle(HWND window, bool right) {
    // The other style bits are read first and written back unchanged.
    LONG style = GetWindowLong(window, GWL_EXSTYLE) & ~WS_EX_RIGHT;
    if (right) style |= WS_EX_RIGHT;
    SetWindowLong(window, GWL_EXSTYLE, style);
}

void SetRightAlignStyle(HWND window, TAlignment alignment) {
    SetRightAlignStyle(window, alignment == taRightJustify);
}
