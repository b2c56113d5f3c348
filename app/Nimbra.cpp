// The program's entry: WinMain brings up the VCL application and the main
// window; main hands it the Windows entry's arguments, which it ignores.
//
// The option "-screenshot=<file>" (a name=value option of the frame) makes
// the program write a PNG of its main window once start-up has finished,
// then close it as a user would (the archive is saved). Nobody watches such
// a run: message boxes answer their default button and go to standard error.
#include "app/Clsnimbra.h"
#include "app/Mainnimbra.h"
#include "app/Nimbraentry.h"
#include "table/Memorypolicy.h"
#include "utilities/core/Utilitiescomuni.h"

#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {

void ScreenshotAndClose(TfrmMainNimbra* window, const quilbase::clsString& file) {
    QString path = QString::fromUtf8(file.c_str());
    window->Widget()->grab().toImage().save(path, "PNG");
    window->Close();
}

} // namespace

int WinMain(void*, void*, char*, int) {
    return RunNimbra([] {
        Application->CreateForm(frmMainNimbra);
        // On a screen with less room than its designed size it opens maximized.
        FitToScreen(frmMainNimbra);
        const quilbase::clsString shot = Applicazione.Options().ValueOf("-screenshot");
        if (shot.IsEmpty()) return;
        SetModalHook(TModalHook());
        TfrmMainNimbra* window = frmMainNimbra;
        // Queued once the first showing (settings, archive, page) is over.
        TNotifyEvent show = window->OnShow;
        window->OnShow = [window, shot, show](TObject* sender) {
            if (show) show(sender);
            QTimer::singleShot(0, [window, shot] { ScreenshotAndClose(window, shot); });
        };
    });
}

int main() {
    zorvan::KeepFreedMemory();
    int code = WinMain(nullptr, nullptr, nullptr, 0);
    delete Application;
    return code;
}
