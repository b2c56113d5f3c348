// Utilitiescontrols: the common routines that work on windowed controls: the
// enabled state of a parent's children and the right-aligned window style.
//
// Both act on the controls' own state through the VCL layer's calls, so what
// they change is what the controls show and what GetWindowLong answers.
#pragma once

#include "platform/vcl/gui/Stdctrls.h"

// Sets Enabled of every direct child control of parent (none for null).
void EnableChildControls(TWinControl* parent, bool enabled);
// Clears WS_EX_RIGHT in the window's extended style and sets it again when
// right is true.
void SetRightAlignStyle(HWND window, bool right);
// The same for an alignment: only taRightJustify sets the style (taCenter
// counts as left).
void SetRightAlignStyle(HWND window, TAlignment alignment);
