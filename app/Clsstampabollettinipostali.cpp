#include "app/Clsstampabollettinipostali.h"

#include "app/Coordinata.h"
#include "app/Formati.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"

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
    const char* column;
};

const Testo kInterno[] = {
    {"interno", "Interni.Interno"},
};
const Testo kCondominio[] = {
    {"condominio", "Condomini.Nome"},
    {"cond_indirizzo", "Condomini.Indirizzo"},
    {"cond_indirizzo2", "Condomini.Indirizzo2"},
    {"cond_cap", "Condomini.CAP"},
    {"cond_comune", "Condomini.Comune"},
    {"cond_provincia", "Condomini.Provincia"},
};
const Testo kPersona[] = {
    {"persona", "Persone.Nominativo"},        {"per_indirizzo", "Persone.Indirizzo"},
    {"per_indirizzo2", "Persone.Indirizzo2"}, {"per_cap", "Persone.CAP"},
    {"per_comune", "Persone.Comune"},         {"per_provincia", "Persone.Provincia"},
};

} // namespace

clsStampaBollettiniPostali::~clsStampaBollettiniPostali() = default;

int clsStampaBollettiniPostali::Prepare(int idRiparto) {
    TZorvanArchive* a = Riparto_.Archivio;
    if (!a) return 0;
    // In the units' order, as the table and the generic slips have them, and
    // each unit's instalments in theirs.
    TZorvanQueryHandle query(
        *a, clsString("select * from TotaliRate left join Interni on "
                      "TotaliRate.idInterno=Interni.idInterno left join Condomini on "
                      "Interni.idCondominio=Condomini.idCondominio left join Persone on "
                      "TotaliRate.idPersona=Persone.idPersona where TotaliRate.idRiparto=") +
                Decimal(idRiparto) +
                " order by Interni.Ordine,TotaliRate.idInterno,TotaliRate.Ordine");
    const int h = query.Get();
    if (h < 0) return 0;
    while (!a->SqlEof(h)) {
        const double importo = a->SqlGetDoubleFieldByName(h, "TotaliRate.Importo", kPlainField);
        if (importo > 0) {
            const int ordine = a->SqlGetIntFieldByName(h, "TotaliRate.Ordine", kPlainField);
            const quilbase::clsDateTime data =
                a->SqlGetDateFieldByName(h, "TotaliRate.Data", kPlainField);
            const coordinata::Stampata banca = coordinata::DaStampare(
                a->SqlGetTextFieldByName(h, "Condomini.IBAN", kPlainField));
            auto* set = new clsStrings();
            Bands.Add(set);
            const std::int64_t cents = Centesimi(importo);
            const clsString netta = formati::VariabileImporto(cents) + kEuro;
            const clsString testo = formati::Importo(cents);
            const clsString centesimi = formati::CentesimiInCifre(cents);
            const clsString parole = formati::InLettere(cents);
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
            auto testi = [&](const auto& list) {
                for (const Testo& t : list)
                    set->Put(t.variable, a->SqlGetTextFieldByName(h, t.column, kPlainField));
            };
            testi(kInterno);
            testi(kCondominio);
            set->Put("cond_iban", banca.iban);
            set->Put("cond_abi", banca.abi);
            set->Put("cond_cab", banca.cab);
            set->Put("cond_conto", banca.conto);
            testi(kPersona);
        }
        if (a->SqlNext(h) < 0) break;
    }
    return 0;
}
