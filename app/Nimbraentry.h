// Nimbraentry: the frame every start of the program runs in. It brings up
// the application object, sets the process up as the program expects
// (numbers written with '.', the title "Nimbra"), runs start (which makes
// the forms) and then the message loop.
//
// Invariants:
//   1. No exception leaves it: one that escapes start or the loop is shown
//      with Application->ShowException (an exception of another kind as one
//      with an empty message), and the answer is still 0, the program's exit
//      code.
//   2. An application object that exists already is used, never replaced.
#pragma once

#include <functional>

int RunNimbra(const std::function<void()>& start);
