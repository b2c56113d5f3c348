// Clsstampabollettini: clsStampaBollettini, the generic payment slips. A
// banded template print that is at the same time the apportionment it
// prints: one band of the template per unit row of the calculation, whose
// variables are the condominium's fields followed by the unit's own (person,
// readings, consumption, days, total) and its non-zero items.
//
// Invariants:
//   1. Only Prepare and the destructor of clsStampa are replaced; the bases
//      come in the order clsStampaModulo, clsRiparto.
//   2. A row whose unit is not among the apportionment's units (the totals
//      row among them) gives no set; the sets keep the order of the rows.
//   3. Items are numbered from 0 over the non-zero amounts only, so a
//      template's "voce0" is always the first amount the unit pays.
#pragma once

#include "calc/Clsriparto.h"
#include "print/Clsstampamodulo.h"

class clsStampaBollettini : public clsStampaModulo, public clsRiparto {
public:
    clsStampaBollettini(TZorvanArchive* archive, int idModulo, int idRiparto)
        : clsStampaModulo(archive, idModulo), clsRiparto(archive, idRiparto) {}
    // One variable set per unit row; the number of sets.
    int Prepare(int id) override;
    ~clsStampaBollettini() override;

    // The sets Prepare made, in order.
    const quilbase::clsCollection<quilbase::clsStrings, int>& Sets() const { return Bands; }
};
