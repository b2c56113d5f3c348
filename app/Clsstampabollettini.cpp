#include "app/Clsstampabollettini.h"

#include "components/Zorvanarchive.h"

#include <memory>

using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Two decimals with a point, no grouping: 1234.5 -> "1234.50".
clsString DueDecimali(double value) {
    return clsString().SetDouble(value, 2, false, false);
}

// The archive's text of a one-value query by key; empty without one.
clsString Scalare(TZorvanArchive* archive, const char* sql, int key) {
    if (!archive) return clsString();
    return archive->QueryStr(clsString(sql) + clsString().SetInt(key), clsString(), false);
}

} // namespace

clsStampaBollettini::~clsStampaBollettini() = default;

int clsStampaBollettini::Prepare(int) {
    Bands.Clear(true);
    for (int i = 0; i < Calcoli.Count(); ++i) {
        const clsCalcolo* riga = Calcoli.Get(i);
        if (!riga) continue;
        const clsInterno* interno = Interni.Get(riga->idInterno);
        if (!interno) continue;
        auto set = std::make_unique<clsStrings>();
        const clsString persona =
            Scalare(clsRiparto::Archivio,
                    "select Nominativo from Persone where idPersona=", interno->idPersona);
        const clsString uso =
            Scalare(clsRiparto::Archivio, "select Nome from Usi where idUso=", interno->idUso);
        for (int v = 0; v < Variabili.Count(); ++v) {
            const clsString* key = Variabili.GetKey(v);
            const clsString* value = Variabili.GetValue(v);
            set->Put(key ? *key : clsString(), value ? *value : clsString());
        }
        set->Put("persona", persona);
        set->Put("interno", interno->Interno);
        set->Put("iniziale", DueDecimali(riga->LetturaIniziale));
        set->Put("finale", DueDecimali(riga->LetturaFinale));
        set->Put("num_persone", DueDecimali(riga->NumPersone));
        set->Put("consumo", DueDecimali(riga->ConsumoInFattura));
        set->Put("residuo", DueDecimali(riga->LetturaResiduo));
        set->Put("somma", DueDecimali(riga->Totale));
        set->Put("uso", uso);
        set->Put("giorni", clsString().SetDouble(Giorni, 0, false, false));
        set->Put("giorni_anno", clsString().SetDouble(GiorniAnno, 0, false, false));
        int n = 0;
        for (int k = 0; k < riga->Importi.Count(); ++k) {
            const clsImporto* importo = riga->Importi.Get(k);
            if (!importo || importo->Importo == 0) continue;
            const clsString numero = clsString().SetInt(n);
            set->Put(clsString("voce") + numero, importo->Voce ? importo->Voce->Nome : clsString());
            set->Put(clsString("qta") + numero,
                     importo->DueColonne ? DueDecimali(importo->Quantita) : clsString());
            set->Put(clsString("importo") + numero, DueDecimali(importo->Importo));
            ++n;
        }
        Bands.Add(set.release());
    }
    return Bands.Count();
}
