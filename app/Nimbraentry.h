// Nimbraentry: the frame every start of the program runs in. It brings up
// the application object, sets the process up as the program expects
// (numbers written with '.' for files and formulas, and in the table of
// formats' forms for a person; the title "Nimbra"; a write past the
// file-size limit failing instead of ending the process), runs start
// (which makes the forms) and then the message loop; and the main window's
// first size on a screen smaller than the window.
//
// Invariants:
//   1. No exception leaves it: one that escapes start or the loop is shown
//      with Application->ShowException (an exception of another kind as one
//      with an empty message), and the answer is still 0, the program's exit
//      code.
//   2. An application object that exists already is used, never replaced.
//   3. A window opens maximized exactly when its designed size does not fit
//      the screen's free room (the desktop's panels left out) in width or in
//      height; otherwise it keeps its designed size.
#pragma once

#include <functional>

class QSize;
class TForm;

int RunNimbra(const std::function<void()>& start);

// Whether a window of the designed size opens maximized on a screen whose
// free room is room (invariant 3): centred at its own size it would start
// with its edges, the record bar and the page tabs among them, off the
// screen, out of a person's reach.
bool OpensMaximized(const QSize& room, const QSize& designed);

// Maximizes window, before it first shows, when OpensMaximized says so for
// the primary screen's free room.
void FitToScreen(TForm* window);
