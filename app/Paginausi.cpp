// Paginausi: the controller of the uses' page (Paginausi.h).
#include "app/Paginausi.h"

#include "QuilBase/Clsstring.h"
#include "app/Clsnimbra.h"
#include "app/Cornice.h"
#include "app/Mainnimbracomuni.h"
#include "app/Tariffecaricate.h"
#include "app/righe/Usi.h"
#include "remote/Zorvanclient.h"
#include "utilities/core/Utilitiescomuni.h"

#include <vector>

using mainnimbra::Chiedi;
using quilbase::clsString;

PaginaUsi::PaginaUsi(Cornice& cornice) : Pagina(cornice, {&mainnimbra::righe::kUsi}) {
    ComandaPulsante("cmdAccorpaUsi", [this] { cmdAccorpaUsiClick(nullptr); });
}

// Asks first, then merges and reports. A refusal, a failed merge and a merge that found nothing
// each return early, so the summary is built only when at least one use took others in.
void PaginaUsi::cmdAccorpaUsiClick(TObject*) {
    if (!Chiedi("Accorpo gli usi che hanno lo stesso nome?")) return;
    // The merge call takes no archive, so the application object is pointed at this window's
    // archive beforehand.
    Applicazione.SetArchive(&cornice_.Archivio());
    std::vector<clsNimbra::UsiAccorpati> accorpati;
    if (!Applicazione.AccorpaUsi(&accorpati)) {
        AppWarning("Non riesco ad accorpare gli usi.");
        return;
    }
    if (accorpati.empty()) {
        AppInformation("Non ho accorpato nulla: non ci sono usi con lo stesso nome.");
        return;
    }
    // Each use that took others, by name: "Bagno" in "BAGNO".
    const auto nome = [](const clsString& n) {
        // An empty name is put into words, since a bare pair of quotes would tell the reader
        // nothing.
        return n.IsEmpty() ? clsString("un uso senza nome") : "\"" + n + "\"";
    };
    clsString detto = "Ho accorpato gli usi con lo stesso nome, con le loro voci e i loro interni:";
    // One line for each kept use: "Cucina" that took "CUCINA" adds "CUCINA" in "Cucina".
    for (const clsNimbra::UsiAccorpati& a : accorpati) {
        std::vector<clsString> doppi;
        for (const clsString& d : a.doppi)
            doppi.push_back(nome(d));
        detto += "\n" + ElencoNomi(doppi) + " in " + nome(a.nome);
    }
    AppInformation(ToAnsi(detto + "."));
}
