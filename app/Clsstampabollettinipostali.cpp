/*
 * Turns the stored instalments of one apportionment into variable sets for a banded template.
 * Prepare runs a single query that starts from TotaliRate and joins unit, condominium and person,
 * then walks its rows once. Each row with a positive amount adds one set to Bands, filled with the
 * amount in several forms, the instalment's number and date, the bank coordinate and the texts
 * named by the three tables below. The instalments must already be in the archive, since nothing
 * is calculated here.
 */
#include "app/Clsstampabollettinipostali.h"

#include "app/Coordinata.h"
#include "app/Formati.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "schema/Tabelle.h"

#include <cstdint>
#include <memory>

using formati::Formato;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace {

// The euro sign of the system's code page.
const char* const kEuro = "\x80";

// The texts read per instalment: variable name, then column of the join.
struct Testo {
    const char* variable;
    tabelle::Colonna column;
};

const Testo kInterno[] = {
    {"interno", COLONNA(Interni, Interno)},
};
const Testo kCondominio[] = {
    {"condominio", COLONNA(Condomini, Nome)},
    {"cond_indirizzo", COLONNA(Condomini, Indirizzo)},
    {"cond_indirizzo2", COLONNA(Condomini, Indirizzo2)},
    {"cond_cap", COLONNA(Condomini, CAP)},
    {"cond_comune", COLONNA(Condomini, Comune)},
    {"cond_provincia", COLONNA(Condomini, Provincia)},
};
const Testo kPersona[] = {
    {"persona", COLONNA(Persone, Nominativo)},
    {"per_indirizzo", COLONNA(Persone, Indirizzo)},
    {"per_indirizzo2", COLONNA(Persone, Indirizzo2)},
    {"per_cap", COLONNA(Persone, CAP)},
    {"per_comune", COLONNA(Persone, Comune)},
    {"per_provincia", COLONNA(Persone, Provincia)},
};

} // namespace

clsStampaBollettiniPostali::~clsStampaBollettiniPostali() = default;

int clsStampaBollettiniPostali::Prepare(int idRiparto) {
    TZorvanArchive* a = Riparto_.Archivio;
    // The archive is the one held by the owned apportionment; without it no set is made.
    if (!a) return 0;
    // In the units' order, as the table and the generic slips have them, and
    // each unit's instalments in theirs.
    using tabelle::Qualificato;
    using tabelle::UnisciA;
    // Names are qualified because the joined tables share some: Ordine is in both Interni and
    // TotaliRate, Indirizzo in both Condomini and Persone. Sorting by idInterno after the unit's
    // Ordine keeps units of equal Ordine apart: with units 7 and 9 both at 3, all of 7's
    // instalments come before 9's.
    TZorvanQueryHandle query(
        *a, tabelle::SelezionaTutto(tabelle::Tabella::TotaliRate) +
                UnisciA(COLONNA(TotaliRate, idInterno), COLONNA(Interni, idInterno)) +
                UnisciA(COLONNA(Interni, idCondominio), COLONNA(Condomini, idCondominio)) +
                UnisciA(COLONNA(TotaliRate, idPersona), COLONNA(Persone, idPersona)) + " where " +
                Qualificato(COLONNA(TotaliRate, idRiparto)) + "=" + Decimal(idRiparto) +
                " order by " + Qualificato(COLONNA(Interni, Ordine)) + "," +
                Qualificato(COLONNA(TotaliRate, idInterno)) + "," +
                Qualificato(COLONNA(TotaliRate, Ordine)));
    const int h = query.Get();
    if (h < 0) return 0;
    while (!a->SqlEof(h)) {
        const double importo =
            a->SqlGetDoubleFieldByName(h, Qualificato(COLONNA(TotaliRate, Importo)), kPlainField);
        // Zero and negative instalments get no set, so there can be fewer sets than rows.
        if (importo > 0) {
            const int ordine =
                a->SqlGetIntFieldByName(h, Qualificato(COLONNA(TotaliRate, Ordine)), kPlainField);
            const quilbase::clsDateTime data =
                a->SqlGetDateFieldByName(h, Qualificato(COLONNA(TotaliRate, Data)), kPlainField);
            const coordinata::Stampata banca = coordinata::DaStampare(
                a->SqlGetTextFieldByName(h, Qualificato(COLONNA(Condomini, IBAN)), kPlainField));
            auto* set = new clsStrings();
            Bands.Add(set);
            // Converted to whole cents once, so the four forms below cannot differ by rounding.
            const std::int64_t cents = Centesimi(importo);
            const clsString netta = formati::VariabileImporto(cents) + kEuro;
            const clsString testo = formati::Importo(cents);
            const clsString centesimi = formati::CentesimiInCifre(cents);
            const clsString parole = formati::InLettere(cents);
            // Both names carry the same values: "ratanetta" also yields "ratanetta_testo",
            // "ratanettacent" and "ratanetta_99", and "totrata" likewise.
            for (const char* rata : {"ratanetta", "totrata"}) {
                const clsString name(rata);
                set->Put(name, netta);
                set->Put(name + formati::kTesto, testo);
                set->Put(name + "cent", centesimi);
                set->Put(name + "_99", parole);
            }
            set->Put("ok", "OK");
            set->Put("numerorata", formati::Testo(Formato::Numero, ordine));
            set->Put("datarata", formati::DataEOra(data));
            // Reads from the query's current row, so it must run before SqlNext moves on.
            auto testi = [&](const auto& list) {
                for (const Testo& t : list)
                    set->Put(t.variable,
                             a->SqlGetTextFieldByName(h, Qualificato(t.column), kPlainField));
            };
            testi(kInterno);
            testi(kCondominio);
            set->Put("cond_iban", banca.iban);
            set->Put("cond_abi", banca.abi);
            set->Put("cond_cab", banca.cab);
            set->Put("cond_conto", banca.conto);
            testi(kPersona);
        }
        // A failed step ends the loop instead of relying on SqlEof to do so; the sets already made
        // stay in Bands.
        if (a->SqlNext(h) < 0) break;
    }
    // The result is 0 on every path, so what was prepared is read from Sets().
    return 0;
}
