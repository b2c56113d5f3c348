#include "app/Nimbraentry.h"

#include "platform/vcl/gui/Forms.h"

#include <clocale>

int RunNimbra(const std::function<void()>& start) {
    try {
        try {
            Application = Application ? Application : new TApplication();
            Application->Initialize();
            std::setlocale(LC_NUMERIC, "C");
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
