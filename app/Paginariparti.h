// Paginariparti: the controller of the apportionments' page ("Riparti",
// with its instalments): the readings and tariffs an apportionment picks
// from are read again as the page shows, so rows added on their pages show.
#pragma once

#include "app/Pagina.h"

class PaginaRiparti : public Pagina {
public:
    explicit PaginaRiparti(Cornice& cornice);

    void Mostrata(TTabSheet* foglio) override;
};
