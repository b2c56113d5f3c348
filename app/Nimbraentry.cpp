#include "app/Nimbraentry.h"

#include "QuilBase/Filereplace.h"
#include "app/Formati.h"
#include "platform/vcl/gui/Forms.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <clocale>

int RunNimbra(const std::function<void()>& start) {
    // Before anything writes a file: a save past the file-size limit is
    // refused like one on a full disk, and the unsaved work stays open.
    quilbase::IgnoreFileSizeSignal();
    try {
        try {
            Application = Application ? Application : new TApplication();
            Application->Initialize();
            std::setlocale(LC_NUMERIC, "C");
            formati::InstallaForme();
            Application->SetTitle("Nimbra");
            if (start) start();
            Application->Run();
        } catch (const Exception&) {
            throw;
        } catch (...) {
            throw Exception("");
        }
    } catch (const Exception& e) {
        if (Application) Application->ShowException(&e);
    }
    return 0;
}

bool OpensMaximized(const QSize& room, const QSize& designed) {
    return designed.width() > room.width() || designed.height() > room.height();
}

void FitToScreen(TForm* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    if (!OpensMaximized(room.size(), QSize(window->Width(), window->Height()))) return;
    // The controls are laid out for the room at once: the maximized state
    // alone left them at the designed size, the record bar and the page tabs
    // below the screen's edge, until (or unless) the window system's answer
    // came back as a resize. Placed by hand, the window is not centred again.
    window->SetPosition(poDesigned);
    window->SetBounds(room.x(), room.y(), room.width(), room.height());
    window->Widget()->setWindowState(window->Widget()->windowState() | Qt::WindowMaximized);
}
