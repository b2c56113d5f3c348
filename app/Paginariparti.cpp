// Paginariparti: the controller of the apportionments' page (Paginariparti.h).
#include "app/Paginariparti.h"

#include "app/Cornice.h"
#include "components/controls/Zorvandataset.h"

PaginaRiparti::PaginaRiparti(Cornice& cornice) : Pagina(cornice, {"tbsRiparti"}) {}

void PaginaRiparti::Mostrata(TTabSheet*) {
    for (const char* vista : {"tblLettureView", "tblTabriffeView"})
        cornice_.Find<TZorvanDataSet>(vista)->Reload(true);
}

