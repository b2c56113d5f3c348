// nimbra_modello: writes the model data file that a first start copies
// beside the program's own data (Modelli/Nimbra.dat). The build runs it on
// the offscreen platform: the templates' configurations are made on a print
// grid, which needs the GUI layer's application object.
//
//   nimbra_modello <file>     exit 0 when the file was written, else 1
//                             (and no file is left)
#include "app/Clsnimbra.h"
#include "app/Modello.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/gui/Forms.h"
#include "table/Memorypolicy.h"

#include <clocale>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    zorvan::KeepFreedMemory();
    if (argc != 2) {
        std::fprintf(stderr, "uso: nimbra_modello <file>\n");
        return 1;
    }
    bool ok = false;
    {
        Application = Application ? Application : new TApplication();
        std::setlocale(LC_NUMERIC, "C");
        TZorvanArchive archive(nullptr);
        archive.SetName("Archivio");
        try {
            ok = CreaFileModello(Applicazione, archive, quilbase::clsString(argv[1]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "nimbra_modello: %s\n", e.what());
        }
    }
    delete Application;
    Application = nullptr;
    if (!ok) std::fprintf(stderr, "nimbra_modello: %s non scritto\n", argv[1]);
    return ok ? 0 : 1;
}
