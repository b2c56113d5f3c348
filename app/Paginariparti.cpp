// Paginariparti: the controller of the apportionments' page (Paginariparti.h).
#include "app/Paginariparti.h"

#include "app/Cornice.h"
#include "app/righe/Riparti.h"
#include "components/controls/Zorvandataset.h"

PaginaRiparti::PaginaRiparti(Cornice& cornice) : Pagina(cornice, {&mainnimbra::righe::kRiparti}) {}

void PaginaRiparti::Mostrata(TTabSheet*) {
    // These views are data sets apart from the tblLetture the readings page works on, so each is
    // reloaded by name at every showing.
    for (const char* vista : {"tblLettureView", "tblTariffeView"})
        cornice_.Find<TZorvanDataSet>(vista)->Reload(true);
}

