#include "calc/Calcrecords.h"

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Numbertext.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>

using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::Decimal;
using quilbase::KindText;
using quilbase::NumberKind;

namespace {

// Appends piece to text, putting separator between them only when both are
// non-empty.
void Accoda(clsString& text, const clsString& piece, const char* separator) {
    if (text.Length() != 0 && piece.Length() != 0) text += separator;
    text += piece;
}

} // namespace

double ArrotondaCentesimi(double x) {
    return DaCentesimi(Centesimi(x));
}

double DaCentesimi(std::int64_t centesimi) {
    return static_cast<double>(static_cast<long double>(centesimi) / 100.0L);
}

std::int64_t Centesimi(double x) {
    return quilbase::RoundHalfAway(x, 100);
}

std::int64_t PercentualeCentesimi(std::int64_t centesimi, double percentuale) {
    return quilbase::RoundHalfAway(static_cast<double>(centesimi), percentuale, 100);
}

std::vector<std::int64_t> RipartisciCentesimi(std::int64_t centesimi,
                                              const std::vector<double>& pesi) {
    const std::size_t righe = pesi.size();
    std::vector<std::int64_t> parti(righe, 0);
    if (righe == 0) return parti;
    long double totale = 0;
    long double grandezza = 0;
    for (const double peso : pesi) {
        totale += peso;
        grandezza += std::fabs(static_cast<long double>(peso));
    }
    // Weights whose sum is their own rounding noise would give shares far
    // beyond the cents to share; so would any share past the cents a double
    // holds exactly.
    std::vector<long double> esatte(righe, static_cast<long double>(centesimi) / righe);
    if (std::isfinite(totale) && std::fabs(totale) > grandezza * 1e-9L) {
        std::vector<long double> quote(righe);
        bool tengono = true;
        for (std::size_t i = 0; i < righe && tengono; ++i) {
            quote[i] = centesimi * static_cast<long double>(pesi[i]) / totale;
            tengono = std::fabs(quote[i]) <= 0x1p53L;
        }
        if (tengono) esatte.swap(quote);
    }
    std::vector<long double> resti(righe);
    std::int64_t date = 0;
    for (std::size_t i = 0; i < righe; ++i) {
        const long double intera = std::floor(esatte[i]);
        parti[i] = static_cast<std::int64_t>(intera);
        resti[i] = esatte[i] - intera;
        date += parti[i];
    }
    std::vector<std::size_t> ordine(righe);
    std::iota(ordine.begin(), ordine.end(), std::size_t{0});
    std::stable_sort(ordine.begin(), ordine.end(),
                     [&](std::size_t a, std::size_t b) { return resti[a] > resti[b]; });
    // Floors leave between 0 and one cent a row; the shares' own rounding
    // may leave one more or less, which goes round again.
    std::int64_t avanzo = centesimi - date;
    for (std::size_t k = 0; avanzo > 0; ++k, --avanzo)
        ++parti[ordine[k % righe]];
    for (std::size_t k = 0; avanzo < 0; ++k, ++avanzo)
        --parti[ordine[righe - 1 - k % righe]];
    return parti;
}

// --- Records ---------------------------------------------------------------------

clsColonne::clsColonne(TZorvanArchive* a, int h, std::initializer_list<const char*> campi) {
    colonne_.reserve(campi.size());
    for (const char* campo : campi)
        colonne_.push_back(a->SqlGetFieldColumn(h, campo));
}

namespace {

enum CampoInterno : std::size_t {
    kInternoId,
    kInternoCondominio,
    kInternoOrdine,
    kInternoNome,
    kInternoNote,
    kInternoPersona,
    kInternoUso,
};

enum CampoDettaglio : std::size_t {
    kDettaglioId,
    kDettaglioLettura,
    kDettaglioOrdine,
    kDettaglioInterno,
    kDettaglioValore,
    kDettaglioPersone,
    kDettaglioData,
};

} // namespace

clsColonne clsInterno::Colonne(TZorvanArchive* a, int h) {
    return clsColonne(
        a, h, {"idInterno", "idCondominio", "Ordine", "Interno", "Note", "idPersona", "idUso"});
}

clsInterno::clsInterno(TZorvanArchive* a, int h) : clsInterno(a, h, Colonne(a, h)) {}

clsInterno::clsInterno(TZorvanArchive* a, int h, const clsColonne& c) {
    idInterno = a->SqlGetIntFieldByColumn(h, c[kInternoId], kPlainField);
    idCondominio = a->SqlGetIntFieldByColumn(h, c[kInternoCondominio], kPlainField);
    Ordine = a->SqlGetIntFieldByColumn(h, c[kInternoOrdine], kPlainField);
    Interno = a->SqlGetTextFieldByColumn(h, c[kInternoNome], kPlainField);
    Note = a->SqlGetTextFieldByColumn(h, c[kInternoNote], kPlainField);
    idPersona = a->SqlGetIntFieldByColumn(h, c[kInternoPersona], kPlainField);
    idUso = a->SqlGetIntFieldByColumn(h, c[kInternoUso], kPlainField);
}

clsColonne clsDettaglio::Colonne(TZorvanArchive* a, int h) {
    return clsColonne(
        a, h, {"idDettaglio", "idLettura", "Ordine", "idInterno", "Lettura", "NumPersone", "Data"});
}

clsDettaglio::clsDettaglio(TZorvanArchive* a, int h, const clsColonne& c,
                           const clsDateTime& dataLettura) {
    idDettaglio = a->SqlGetIntFieldByColumn(h, c[kDettaglioId], kPlainField);
    idLettura = a->SqlGetIntFieldByColumn(h, c[kDettaglioLettura], kPlainField);
    Ordine = a->SqlGetIntFieldByColumn(h, c[kDettaglioOrdine], kPlainField);
    idInterno = a->SqlGetIntFieldByColumn(h, c[kDettaglioInterno], kPlainField);
    Lettura = a->SqlGetDoubleFieldByColumn(h, c[kDettaglioValore], kPlainField);
    NumPersone = a->SqlGetDoubleFieldByColumn(h, c[kDettaglioPersone], kPlainField);
    Data = a->SqlGetDateFieldByColumn(h, c[kDettaglioData], kPlainField);
    if (!Data.IsValid()) Data = dataLettura;
}

clsLettura::clsLettura(TZorvanArchive* a, int h) : Archivio(a) {
    if (a && h >= 0) {
        idLettura = a->SqlGetIntFieldByName(h, "idLettura", kPlainField);
        idCondominio = a->SqlGetIntFieldByName(h, "idCondominio", kPlainField);
        Data = a->SqlGetDateFieldByName(h, "Data", kPlainField);
        UM = a->SqlGetTextFieldByName(h, "UM", kPlainField);
        Note = a->SqlGetTextFieldByName(h, "Note", kPlainField);
    }
    CaricaDettagli();
}

bool clsLettura::CaricaDettagli() {
    Dettagli.Clear({.deleteItems = true});
    if (!Archivio || idLettura == 0) return false;
    const TZorvanQueryHandle query(*Archivio, "select * from Dettagli where idLettura=" +
                                                  Decimal(idLettura) + " order by idInterno");
    const int h = query.Get();
    const clsColonne colonne = clsDettaglio::Colonne(Archivio, h);
    while (!Archivio->SqlEof(h)) {
        Dettagli.Add(new clsDettaglio(Archivio, h, colonne, Data));
        Archivio->SqlNext(h);
    }
    return Dettagli.Count() > 0;
}

clsVoce::clsVoce(TZorvanArchive* a, int h) : Archivio(a) {
    if (!a || h < 0) return;
    idVoce = a->SqlGetIntFieldByName(h, "idVoce", kPlainField);
    idTariffa = a->SqlGetIntFieldByName(h, "idTariffa", kPlainField);
    Ordine = a->SqlGetIntFieldByName(h, "Ordine", kPlainField);
    Tipo = a->SqlGetIntFieldByName(h, "Tipo", kPlainField);
    Infinito = a->SqlGetIntFieldByName(h, "Infinito", kPlainField) != 0;
    Riproporziona = a->SqlGetIntFieldByName(h, "Riproporziona", kPlainField) != 0;
    PerNumPersone = a->SqlGetIntFieldByName(h, "PerNumPersone", kPlainField) != 0;
    idUso = a->SqlGetIntFieldByName(h, "idUso", kPlainField);
    Nome = a->SqlGetTextFieldByName(h, "Nome", kPlainField);
    Formula = a->SqlGetTextFieldByName(h, "Formula", kPlainField);
    const clsString minimi = a->SqlGetTextFieldByName(h, "Minimi", kPlainField);
    const clsString massimi = a->SqlGetTextFieldByName(h, "Massimi", kPlainField);
    if (minimi.Length() != 0) Minimi.SetText(minimi, ',', true, 0);
    if (massimi.Length() != 0) Massimi.SetText(massimi, ',', true, 0);
    Prezzo = a->SqlGetDoubleFieldByName(h, "Prezzo", kPlainField);
    Minimo = a->SqlGetDoubleFieldByName(h, "Minimo", kPlainField);
    Massimo = a->SqlGetDoubleFieldByName(h, "Massimo", kPlainField);
    IVA = a->SqlGetDoubleFieldByName(h, "IVA", kPlainField);
}

clsVoce::clsVoce(const clsString& nome, int tipo, double iva) : Tipo(tipo), Nome(nome), IVA(iva) {}

int clsVoce::NumeroColonne() const {
    return Tipo == tvFascia || Tipo == tvImposta ? 2 : 1;
}

clsString clsVoce::Intestazione() const {
    static const char kSezione[] = "\xA7";
    static const char kEuro[] = "\x80";
    clsString text;
    if (Archivio) {
        text = idUso != 0 ? Archivio->QueryStr("select Nome from Usi where idUso=" + Decimal(idUso),
                                               clsString(), false)
                          : clsString("ogni uso");
    }
    Accoda(text, Nome, kSezione);
    switch (Tipo) {
    case tvFascia:
        // A band's bounds as the table of formats writes a reading, apart
        // from their unit; a band without a top reads as what lies over
        // its floor, not as that one value.
        Accoda(text,
               Infinito ? "fascia oltre " + KindText(NumberKind::kReading, Minimo)
                        : "fascia " + KindText(NumberKind::kReading, Minimo) + "-" +
                              KindText(NumberKind::kReading, Massimo),
               kSezione);
        text += " #um#";
        text += kSezione;
        if (Riproporziona) text += " all'anno";
        if (PerNumPersone) text += " per persona";
        Accoda(text, "#um#", "\t");
        Accoda(text, kEuro, "\t");
        break;
    case tvImposta:
        Accoda(text, "Impon.", "\t");
        Accoda(text, "IVA " + KindText(NumberKind::kPercent, IVA) + "%", "\t");
        break;
    default:
        Accoda(text, kEuro, "\t");
        break;
    }
    return text;
}

clsTariffa::clsTariffa(TZorvanArchive* a, int h, InsiemeUsi& usi) : Archivio(a) {
    if (a && h >= 0) {
        idTariffa = a->SqlGetIntFieldByName(h, "idTariffa", kPlainField);
        Ordine = a->SqlGetIntFieldByName(h, "Ordine", kPlainField);
        Nome = a->SqlGetTextFieldByName(h, "Nome", kPlainField);
        Data = a->SqlGetDateFieldByName(h, "Data", kPlainField);
        Note = a->SqlGetTextFieldByName(h, "Note", kPlainField);
    }
    CaricaVoci(usi);
}

bool clsTariffa::CaricaVoci(InsiemeUsi& usi) {
    Voci.Clear({.deleteItems = true});
    UsiVoci.clear();
    if (!Archivio || idTariffa == 0) return false;
    const TZorvanQueryHandle query(*Archivio,
                                   "select * from Voci where idTariffa=" + Decimal(idTariffa) +
                                       " order by Ordine,idUso,idVoce");
    const int h = query.Get();
    while (!Archivio->SqlEof(h)) {
        const int uso = Archivio->SqlGetIntFieldByName(h, "idUso", kPlainField);
        UsiVoci.emplace_back(uso, Archivio->SqlGetTextFieldByName(h, "Nome", kPlainField));
        if (uso == 0 || usi.Find(uso) >= 0) Voci.Add(new clsVoce(Archivio, h));
        Archivio->SqlNext(h);
    }
    return Voci.Count() > 0;
}

// --- Amount cells ------------------------------------------------------------------

void clsImporto::Azzera() {
    Quantita = 0;
    Imponibile = 0;
    Importo = 0;
    IVA = 0;
}

void clsImporto::Somma(const clsImporto& other) {
    Quantita += other.Quantita;
    Imponibile += other.Imponibile;
    Importo += other.Importo;
    IVA += other.IVA;
}

double clsImporto::Arrotonda() {
    Importo = ArrotondaCentesimi(Importo);
    return Importo;
}
