// Programma: the program's entry as a child process of a test runs it.
#pragma once

#include "app/Mainnimbra.h"
#include "app/Nimbraentry.h"

#include <QTimer>
#include <functional>

namespace apptest {

// The program's entry (RunNimbra) with the main window made as the program
// makes it, its splash not waited for; once the window is up, pronto runs
// on it (the test's steps, then word on a pipe). The entry's exit code.
inline int EseguiNimbra(const std::function<void(TfrmMainNimbra&)>& pronto) {
    return RunNimbra([&] {
        Application->CreateForm(frmMainNimbra);
        TfrmMainNimbra* window = frmMainNimbra;
        window->SplashMilliseconds = 0;
        const TNotifyEvent show = window->OnShow;
        window->OnShow = [&, window, show](TObject* sender) {
            if (show) show(sender);
            QTimer::singleShot(0, [&, window] { pronto(*window); });
        };
    });
}

} // namespace apptest
