// Clsstampabollettini: clsStampaBollettini, the generic payment slips. A
// banded template print over the apportionment it owns: one band of the
// template per unit row of the calculation, whose variables are the
// condominium's fields followed by the unit's own (person, readings,
// consumption, days, total), its non-zero items and the lines of the slip's
// list of amounts. Each number is there twice, from the table of formats
// (app/Formati): as the template's formulas read it ("iniziale": "1234.5")
// and, under its name followed by "_testo", as a person reads it
// ("iniziale_testo": "1234,5"), which the default template prints.
//
// Invariants:
//   1. Only Prepare and the destructor of clsStampa are replaced.
//   2. A row whose unit is not among the apportionment's units (the totals
//      row among them) gives no set; the sets keep the order of the rows.
//   3. Items are numbered from 0 over the non-zero amounts only, so a
//      template's "voce0" is always the first amount the unit pays.
//   4. The slip's lines ("riga_voce", "riga_qta", "riga_importo" + N) are
//      the amounts the total is made of, its own cell and those of 0 left
//      out, at most kRighe of them; the calculation keeps every amount in
//      cents and the total their sum, so the lines add up to "somma", the
//      total the table row and the instalments show. A VAT line names its
//      rate and shows its taxable base as quantity.
//   5. Past kRighe the last of the tariff's own items are summed into one
//      "Altre voci" line standing where the first of them would; VAT and
//      residual lines are summed only when they alone fill the room.
#pragma once

#include "calc/Clsriparto.h"
#include "print/Clsstampamodulo.h"

class clsStampaBollettini : public clsStampaModulo {
public:
    // The lines of amounts the default slip holds.
    static constexpr int kRighe = 8;

    clsStampaBollettini(TZorvanArchive* archive, int idModulo, int idRiparto)
        : clsStampaModulo(archive, idModulo), Riparto_(archive, idRiparto) {}
    // One variable set per unit row; the number of sets.
    int Prepare(int id) override;
    ~clsStampaBollettini() override;

    // The sets Prepare made, in order.
    const quilbase::clsCollection<quilbase::clsStrings, int>& Sets() const { return Bands; }

    // The apportionment the slips print: Calcola it before Prepare.
    clsRiparto& Riparto() { return Riparto_; }

private:
    clsRiparto Riparto_;
};
