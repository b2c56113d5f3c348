#include "app/Clsstampabollettini.h"

#include "app/Formati.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"
#include "schema/Tabelle.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using formati::Formato;
using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::Decimal;

namespace {

// The text of campo in the row of its table whose dove holds key; empty
// without one.
clsString Scalare(TZorvanArchive* archive, tabelle::Colonna campo, tabelle::Colonna dove, int key) {
    if (!archive) return clsString();
    return archive->QueryStr(tabelle::Seleziona(campo, dove, key), clsString());
}

// A number of the slip: the variable its template's formulas read, then its
// text as a person reads it (formati::kTesto).
void Numero(clsStrings& set, const clsString& name, const clsString& variabile,
            const clsString& testo) {
    set.Put(name, variabile);
    set.Put(name + formati::kTesto, testo);
}

void Numero(clsStrings& set, const clsString& name, Formato formato, double valore) {
    Numero(set, name, formati::Variabile(formato, valore), formati::Testo(formato, valore));
}

void Importo(clsStrings& set, const clsString& name, std::int64_t centesimi) {
    Numero(set, name, formati::VariabileImporto(centesimi), formati::Importo(centesimi));
}

// One line of the slip's list of amounts.
struct Riga {
    clsString voce;
    // The quantity, or the taxable base of a VAT line; both empty for none.
    clsString qta, qtaTesto;
    std::int64_t centesimi = 0;
    // A VAT or residual line: the last to be summed into "Altre voci".
    bool fissa = false;
};

// The row's amounts but the zero ones and the total's own cell, in the row's
// order, each in cents. The calculation keeps every cell in cents and the
// total their sum, so the lines add up to it.
std::vector<Riga> RigheDi(const clsCalcolo& calcolo) {
    std::vector<Riga> righe;
    for (int k = 0; k < calcolo.Importi.Count(); ++k) {
        const clsImporto* importo = calcolo.Importi.Get(k);
        if (!importo || importo->IsTotale) continue;
        const int tipo = importo->Voce ? importo->Voce->Tipo : -1;
        if (tipo == tvTotale) continue;
        Riga riga;
        riga.centesimi = Centesimi(importo->Importo);
        if (riga.centesimi == 0) continue;
        if (tipo == tvImposta) {
            riga.voce = "IVA " + formati::Testo(Formato::Percentuale, importo->IVA) + "%";
            const std::int64_t base = Centesimi(importo->Imponibile);
            riga.qta = formati::VariabileImporto(base);
            riga.qtaTesto = formati::Importo(base);
            riga.fissa = true;
        } else {
            riga.voce = importo->Voce ? importo->Voce->Nome : clsString();
            if (importo->DueColonne) {
                riga.qta = formati::Variabile(Formato::Quantita, importo->Quantita);
                riga.qtaTesto = formati::Testo(Formato::Quantita, importo->Quantita);
            }
            riga.fissa = tipo == tvResiduo;
        }
        righe.push_back(riga);
    }
    return righe;
}

// At most posto lines (posto >= 1): the lines past the room, the last of
// those not fixed (else the last of all), become one "Altre voci" line.
void Riduci(std::vector<Riga>& righe, std::size_t posto) {
    if (righe.size() <= posto) return;
    const std::size_t unite = righe.size() - posto + 1;
    std::vector<bool> unita(righe.size(), false);
    std::size_t scelte = 0;
    for (std::size_t i = righe.size(); i-- > 0 && scelte < unite;)
        if (!righe[i].fissa) {
            unita[i] = true;
            ++scelte;
        }
    if (scelte < unite)
        for (std::size_t i = 0; i < righe.size(); ++i)
            unita[i] = i >= righe.size() - unite;
    std::int64_t somma = 0;
    for (std::size_t i = 0; i < righe.size(); ++i)
        if (unita[i]) somma += righe[i].centesimi;
    std::vector<Riga> ridotte;
    bool messa = false;
    for (std::size_t i = 0; i < righe.size(); ++i) {
        if (!unita[i]) {
            ridotte.push_back(righe[i]);
        } else if (!messa) {
            ridotte.push_back({"Altre voci", clsString(), clsString(), somma, false});
            messa = true;
        }
    }
    righe.swap(ridotte);
}

} // namespace

clsStampaBollettini::~clsStampaBollettini() = default;

int clsStampaBollettini::Prepare(int) {
    Bands.Clear(true);
    for (int i = 0; i < Riparto_.Calcoli.Count(); ++i) {
        const clsCalcolo* riga = Riparto_.Calcoli.Get(i);
        if (!riga) continue;
        const clsInterno* interno = Riparto_.Interni.Get(riga->idInterno);
        if (!interno) continue;
        auto set = std::make_unique<clsStrings>();
        const clsString persona = Scalare(Riparto_.Archivio, COLONNA(Persone, Nominativo),
                                          COLONNA(Persone, idPersona), interno->idPersona);
        const clsString uso =
            Scalare(Riparto_.Archivio, COLONNA(Usi, Nome), COLONNA(Usi, idUso), interno->idUso);
        for (int v = 0; v < Riparto_.Variabili.Count(); ++v) {
            const clsString* key = Riparto_.Variabili.GetKey(v);
            const clsString* value = Riparto_.Variabili.GetValue(v);
            set->Put(key ? *key : clsString(), value ? *value : clsString());
        }
        set->Put("persona", persona);
        set->Put("interno", interno->Interno);
        Numero(*set, "iniziale", Formato::Lettura, riga->LetturaIniziale);
        Numero(*set, "finale", Formato::Lettura, riga->LetturaFinale);
        Numero(*set, "num_persone", Formato::Conteggio, riga->NumPersone);
        Numero(*set, "consumo", Formato::Consumo, riga->ConsumoInFattura);
        Numero(*set, "residuo", Formato::Lettura, riga->LetturaResiduo);
        Importo(*set, "somma", Centesimi(riga->Totale));
        set->Put("uso", uso);
        Numero(*set, "giorni", Formato::Conteggio, Riparto_.Giorni);
        Numero(*set, "giorni_anno", Formato::Conteggio, Riparto_.GiorniAnno);
        int n = 0;
        for (int k = 0; k < riga->Importi.Count(); ++k) {
            const clsImporto* importo = riga->Importi.Get(k);
            if (!importo || importo->Importo == 0) continue;
            const clsString numero = Decimal(n);
            set->Put("voce" + numero, importo->Voce ? importo->Voce->Nome : clsString());
            if (importo->DueColonne)
                Numero(*set, "qta" + numero, Formato::Quantita, importo->Quantita);
            else
                Numero(*set, "qta" + numero, clsString(), clsString());
            Importo(*set, "importo" + numero, Centesimi(importo->Importo));
            ++n;
        }
        std::vector<Riga> righe = RigheDi(*riga);
        Riduci(righe, kRighe);
        for (std::size_t k = 0; k < righe.size(); ++k) {
            const clsString numero = Decimal(static_cast<int>(k));
            set->Put("riga_voce" + numero, righe[k].voce);
            Numero(*set, "riga_qta" + numero, righe[k].qta, righe[k].qtaTesto);
            Importo(*set, "riga_importo" + numero, righe[k].centesimi);
        }
        Bands.Add(set.release());
    }
    return Bands.Count();
}
