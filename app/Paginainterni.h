// Paginainterni: the controller of the units' page ("Interni"): units made
// from the condominium's persons, a unit's person and use chosen from a
// list, a new unit numbered after the last, the parameters added to every
// unit, and the units' order dragged on their grid, which the readings
// follow.
//
// Invariants:
//   1. A new unit takes the condominium chosen and the order after the
//      highest of that condominium.
//   2. Dragging a unit to another place rewrites the order of the readings'
//      values of every unit of the condominium, so the readings list the
//      units in the order of the grid.
#pragma once

#include "app/Pagina.h"

class TObject;

class PaginaInterni : public Pagina {
public:
    // Over the window's page "Interni": gives its commands, buttons, grid
    // and data set their handlers.
    explicit PaginaInterni(Cornice& cornice);

    // The lists of persons and uses read again, so rows added on their
    // pages since show; the grid shown afresh.
    void Mostrata(TTabSheet* foglio) override;

    void actCreaInterniDaPersoneExecute(TObject* sender);
    void cmdIntPerClick(TObject* sender);
    void cmdIntUsiClick(TObject* sender);
    // A parameter of the name and default value asked, added to every unit.
    void cmdParametroClick(TObject* sender);
    void tblInterniNewRecord(TObject* sender);
    // After a drag on the units' grid (invariant 2).
    void grdInterniRowMoved(TObject* sender);
};
