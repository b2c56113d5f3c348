#include "app/Clsstampabollettini.h"

#include "app/Formati.h"
#include "calc/Calcrecords.h"
#include "components/data/Zorvanarchive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using formati::Formato;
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

// Cents as two decimals with a point: 123456 -> "1234.56".
clsString TestoCentesimi(std::int64_t centesimi) {
    return DueDecimali(static_cast<double>(centesimi) / 100);
}

// One line of the slip's list of amounts.
struct Riga {
    clsString voce;
    clsString qta;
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
            riga.qta = TestoCentesimi(Centesimi(importo->Imponibile));
            riga.fissa = true;
        } else {
            riga.voce = importo->Voce ? importo->Voce->Nome : clsString();
            riga.qta = importo->DueColonne ? DueDecimali(importo->Quantita) : clsString();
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
            ridotte.push_back({"Altre voci", clsString(), somma, false});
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
        const clsString persona =
            Scalare(Riparto_.Archivio,
                    "select Nominativo from Persone where idPersona=", interno->idPersona);
        const clsString uso =
            Scalare(Riparto_.Archivio, "select Nome from Usi where idUso=", interno->idUso);
        for (int v = 0; v < Riparto_.Variabili.Count(); ++v) {
            const clsString* key = Riparto_.Variabili.GetKey(v);
            const clsString* value = Riparto_.Variabili.GetValue(v);
            set->Put(key ? *key : clsString(), value ? *value : clsString());
        }
        set->Put("persona", persona);
        set->Put("interno", interno->Interno);
        set->Put("iniziale", DueDecimali(riga->LetturaIniziale));
        set->Put("finale", DueDecimali(riga->LetturaFinale));
        set->Put("num_persone", DueDecimali(riga->NumPersone));
        set->Put("consumo", DueDecimali(riga->ConsumoInFattura));
        set->Put("residuo", DueDecimali(riga->LetturaResiduo));
        set->Put("somma", TestoCentesimi(Centesimi(riga->Totale)));
        set->Put("uso", uso);
        set->Put("giorni", clsString().SetDouble(Riparto_.Giorni, 0, false, false));
        set->Put("giorni_anno", clsString().SetDouble(Riparto_.GiorniAnno, 0, false, false));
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
        std::vector<Riga> righe = RigheDi(*riga);
        Riduci(righe, kRighe);
        for (std::size_t k = 0; k < righe.size(); ++k) {
            const clsString numero = clsString().SetInt(static_cast<int>(k));
            set->Put(clsString("riga_voce") + numero, righe[k].voce);
            set->Put(clsString("riga_qta") + numero, righe[k].qta);
            set->Put(clsString("riga_importo") + numero, TestoCentesimi(righe[k].centesimi));
        }
        Bands.Add(set.release());
    }
    return Bands.Count();
}
