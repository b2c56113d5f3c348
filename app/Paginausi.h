// Paginausi: the controller of the uses' page ("Usi"): uses of one name
// merged into one, the units and items of the others passing to it.
#pragma once

#include "app/Pagina.h"

class TObject;

class PaginaUsi : public Pagina {
public:
    // Over the window's page "Usi": gives its button its handler.
    explicit PaginaUsi(Cornice& cornice);

    void cmdAccorpaUsiClick(TObject* sender);
};
