// Clsstampabollettinipostali: clsStampaBollettiniPostali, the postal payment
// slips. A banded template print over the apportionment it owns: one band
// per instalment with a positive amount, read from the instalments the
// calculation wrote (TotaliRate) joined to the unit, the condominium and the
// person recorded on the instalment.
//
// Invariants:
//   1. Only Prepare and the destructor of clsStampa are replaced.
//   2. The sets follow the rows of the archive's query; a missing unit,
//      condominium or person gives empty texts, never a missing slip.
//   3. An amount is written from its cents by the table of formats
//      (app/Formati): with a point and two decimals and the euro sign (the
//      one byte 0x80 of the system's code page) for the template's formulas,
//      as a person reads it under its name followed by "_testo", in cents
//      and in words.
//   4. The bank coordinate is shown as app/Coordinata shows it: upper case,
//      letters and digits only; ABI and CAB are numbers without leading
//      zeros; one that fails the IBAN check is never cut.
#pragma once

#include "calc/Clsriparto.h"
#include "print/Clsstampamodulo.h"

class clsStampaBollettiniPostali : public clsStampaModulo {
public:
    clsStampaBollettiniPostali(TZorvanArchive* archive, int idModulo, int idRiparto)
        : clsStampaModulo(archive, idModulo), Riparto_(archive, idRiparto) {}
    // One variable set per positive instalment of the apportionment; 0.
    int Prepare(int idRiparto) override;
    ~clsStampaBollettiniPostali() override;

    // The sets Prepare made, in order.
    const quilbase::clsCollection<quilbase::clsStrings, int>& Sets() const { return Bands; }

    // The apportionment the slips print: Calcola it before Prepare.
    clsRiparto& Riparto() { return Riparto_; }

private:
    clsRiparto Riparto_;
};
