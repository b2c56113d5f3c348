#include "calc/Clsriparto.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Numbertext.h"
#include "QuilBase/Scopes.h"
#include "calc/Ripartizione.h"
#include "calc/Risposte.h"
#include "components/data/Formulaletta.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"
#include "expr/Clsparser.h"
#include "platform/vcl/core/Modal.h"
#include "schema/Regoleresiduo.h"
#include "schema/Tabelle.h"
#include "utilities/core/Clsmousewait.h"
#include "utilities/core/Utilitiescomuni.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using esatti::Esatto;
using quilbase::clsDateTime;
using quilbase::clsPCollection;
using quilbase::clsString;
using quilbase::Decimal;
using quilbase::KindText;
using quilbase::NumberKind;

namespace {

// Instalment percentages that add up to 100 within this are taken as they
// are; adding up to 0 within it, they leave the whole total to the last.
constexpr double kTolleranzaRate = 1e-9;
// Instalments' remainders are compared to a millionth of a cent: apart by
// at least that when the percentages are typed with up to four decimals,
// and within far less of it when they carry a rescale's tails.
constexpr std::int64_t kGranaRate = 1000000;

// The condominium's fields a formula reads as cond_<field>.
constexpr tabelle::Colonna kCampiCondominio[] = {
    COLONNA(Condomini, Nome),     COLONNA(Condomini, Indirizzo), COLONNA(Condomini, Indirizzo2),
    COLONNA(Condomini, CAP),      COLONNA(Condomini, Comune),    COLONNA(Condomini, Provincia),
    COLONNA(Condomini, Telefono), COLONNA(Condomini, Fax),       COLONNA(Condomini, EMail),
    COLONNA(Condomini, CF),       COLONNA(Condomini, Note),      COLONNA(Condomini, IBAN)};

// Letture 0 and 1 as a person names them.
const char* const kRuoli[] = {"iniziale", "finale"};

// The fields of an instalment, in the order ScriviRate gives their values:
// every field of TotaliRate after its key.
const clsString& CampiRate() {
    static const clsString campi = tabelle::CampiDopoLaChiave(tabelle::Tabella::TotaliRate);
    return campi;
}

// The values of an integer column over the rows of a select.
std::unordered_set<int> Interi(TZorvanArchive& archivio, tabelle::Colonna colonna) {
    std::unordered_set<int> valori;
    const TZorvanQueryHandle query(archivio, tabelle::Seleziona(colonna));
    const int h = query.Get();
    while (!archivio.SqlEof(h)) {
        valori.insert(archivio.SqlGetIntFieldByName(h, colonna.nome, kPlainField));
        archivio.SqlNext(h);
    }
    return valori;
}

// The column of a row a formula's name stands for ("A" 1, "aa" 27), or 0
// when the name is no column's (not letters alone).
int ColonnaDelNome(const clsString& nome) {
    constexpr int kLettere = 6; // past ZZZZZZ, far beyond any tariff
    if (nome.Length() == 0 || nome.Length() > kLettere) return 0;
    for (const char c : nome.View())
        if (!quilbase::IsAsciiLetter(static_cast<unsigned char>(c))) return 0;
    int riga = 0;
    int colonna = 0;
    quilbase::UpperCase(nome).ParseCellName(riga, colonna);
    return colonna;
}

// The uses of the archive: each one's name by its key.
std::unordered_map<int, clsString> NomiUsi(TZorvanArchive& archivio) {
    std::unordered_map<int, clsString> nomi;
    const TZorvanQueryHandle query(archivio, tabelle::SelezionaTutto(tabelle::Tabella::Usi));
    const int h = query.Get();
    while (!archivio.SqlEof(h)) {
        nomi.emplace(archivio.SqlGetIntFieldByName(h, CAMPO(Usi, idUso), kPlainField),
                     archivio.SqlGetTextFieldByName(h, CAMPO(Usi, Nome), kPlainField));
        archivio.SqlNext(h);
    }
    return nomi;
}

// The object ids of the rows of the select h: the archive's own identity of
// a row, also in a table whose key is not numbered.
std::unordered_set<unsigned int> Righe(TZorvanArchive& archivio, int h) {
    std::unordered_set<unsigned int> ids;
    for (int row = 0; h >= 0 && row < archivio.SqlGetRowCount(h); ++row)
        ids.insert(archivio.SqlGetRowIdObj(h, row));
    return ids;
}

// Deletes the rows of a select whose object ids are among ids (tra) or not
// among them; whether the archive deleted them.
bool CancellaRighe(TZorvanArchive& archivio, const clsString& sql,
                   const std::unordered_set<unsigned int>& ids, bool tra) {
    const TZorvanQueryHandle query(archivio, sql);
    const int h = query.Get();
    if (h < 0) return false;
    quilbase::clsCInts righe;
    for (int row = 0; row < archivio.SqlGetRowCount(h); ++row)
        if ((ids.count(archivio.SqlGetRowIdObj(h, row)) > 0) == tra) righe.AddValue(row, 1);
    return righe.Count() == 0 || archivio.SqlDeleteRows(h, righe);
}

// The instalments of an apportionment.
clsString RateDi(int idRiparto) {
    return tabelle::SelezionaTutto(COLONNA(TotaliRate, idRiparto), idRiparto);
}

// The instalments of before: the select that found them, held open until the
// new ones take their place, and their object ids.
struct RateVecchie {
    RateVecchie(TZorvanArchive& archivio, int idRiparto)
        : query(archivio, RateDi(idRiparto)), ids(Righe(archivio, query.Get())) {}
    TZorvanQueryHandle query;
    std::unordered_set<unsigned int> ids;
};

// Deletes the instalments of before. Their own select names them, so the
// table, which the new ones have grown, is not searched again; without it,
// a select made now finds them by their ids.
bool CancellaVecchie(TZorvanArchive& archivio, int idRiparto, const RateVecchie& vecchie) {
    const int h = vecchie.query.Get();
    if (h < 0) return CancellaRighe(archivio, RateDi(idRiparto), vecchie.ids, true);
    quilbase::clsCInts righe;
    for (int row = 0; row < archivio.SqlGetRowCount(h); ++row)
        righe.AddValue(row, 1);
    return righe.Count() == 0 || archivio.SqlDeleteRows(h, righe);
}

// An apportionment's new instalments, written as they are made in blocks of
// kUnita units' rows (Righe: CampiRate, row after row), so their texts take
// the memory of one block; then Sostituisci deletes those of before.
// Whatever write the archive refuses, the instalments of before stay and the
// new ones go.
class RateNuove {
public:
    static constexpr int kUnita = 512;

    RateNuove(TZorvanArchive& archivio, int idRiparto, const RateVecchie& vecchie)
        : archivio_(archivio), idRiparto_(idRiparto), vecchie_(vecchie) {}

    // Where a unit's rows go; FineUnita after each unit.
    quilbase::clsCStrings& Righe() { return righe_; }
    void FineUnita() {
        if (++unita_ % kUnita == 0) Scrivi();
    }

    // Writes what is left and deletes the instalments of before; whether the
    // new ones took their place.
    bool Sostituisci() {
        Scrivi();
        if (scritte_ && CancellaVecchie(archivio_, idRiparto_, vecchie_)) return true;
        // A clean-up after the refusal: what it cannot take back stays beside
        // the instalments of before, as the refusal says nothing was replaced.
        quilbase::AfterFailure(CancellaRighe(archivio_, RateDi(idRiparto_), vecchie_.ids, false));
        return false;
    }

private:
    void Scrivi() {
        if (scritte_ && righe_.Count() > 0)
            scritte_ = archivio_.AddRecords(clsString(tabelle::Nome(tabelle::Tabella::TotaliRate)),
                                            CampiRate(), righe_) > 0;
        righe_.Clear({.deleteItems = true, .keepBuffer = true});
    }

    TZorvanArchive& archivio_;
    const int idRiparto_;
    const RateVecchie& vecchie_;
    quilbase::clsCStrings righe_;
    int unita_ = 0;
    bool scritte_ = true;
};

// Why a calculation refuses when its instalments were not written.
const char* const kRateNonScritte = "le rate degli interni non si possono scrivere "
                                    "nell'archivio: restano quelle del calcolo precedente";

int ConfrontaSlot(const void* a, const void* b) {
    return ConfrontaOrdine(*static_cast<const clsCalcolo* const*>(a),
                           *static_cast<const clsCalcolo* const*>(b));
}

} // namespace

// --- Rows ------------------------------------------------------------------------

clsCalcolo::clsCalcolo(clsRiparto* riparto, int id, double letturaIniziale, double letturaFinale,
                       const clsDateTime& dataIniziale, const clsDateTime& dataFinale,
                       double numPersone, bool isTotale)
    : Riparto(riparto), idInterno(id), LetturaIniziale(letturaIniziale),
      LetturaFinale(letturaFinale), NumPersone(numPersone), DataIniziale(dataIniziale),
      DataFinale(dataFinale), IsTotale(isTotale) {
    const int giorni = DataFinale.DaysSince(DataIniziale);
    Giorni = giorni > 0 ? giorni : 1;
    if (const clsInterno* dati = Riparto->DatiDi(idInterno)) {
        idUso = dati->idUso;
        Ordine = dati->Ordine;
    } else if (TZorvanArchive* a = Riparto->Archivio) {
        const TZorvanQueryHandle interno(
            *a, tabelle::SelezionaTutto(COLONNA(Interni, idInterno), idInterno));
        const int h = interno.Get();
        idUso = a->SqlGetIntFieldByName(h, CAMPO(Interni, idUso), kPlainField);
        Ordine = a->SqlGetIntFieldByName(h, CAMPO(Interni, Ordine), kPlainField);
    }
}

double clsCalcolo::ConsumoPeriodo() {
    if (LetturaFinale > LetturaIniziale) {
        Consumo = LetturaFinale - LetturaIniziale;
        ConsumoInPeriodo = Giorni > 0 ? Consumo * Riparto->Giorni / Giorni : Consumo;
        const Esatto consumo = Esatto::Decimale(LetturaFinale) - Esatto::Decimale(LetturaIniziale);
        consumoInPeriodo_ = {Giorni > 0 ? consumo * Esatto::Decimale(Riparto->Giorni) /
                                              Esatto::Decimale(Giorni)
                                        : consumo,
                             ConsumoInPeriodo};
    } else {
        Consumo = 0;
        ConsumoInPeriodo = 0;
        consumoInPeriodo_ = {};
    }
    return ConsumoInPeriodo;
}

void clsCalcolo::ConsumoFatturato() {
    if (Riparto->Qta > 0) {
        // Nothing consumed in the whole period: there is nothing to share
        // the billed quantity by, and 0/0 must not leak into the amounts.
        const bool consumato = Riparto->TotaleConsumoInPeriodo != 0;
        ConsumoInFattura =
            consumato ? Riparto->Qta * ConsumoInPeriodo / Riparto->TotaleConsumoInPeriodo : 0;
        consumoInFattura_ = {consumato ? Esatto::Decimale(Riparto->Qta) *
                                             consumoInPeriodo_.Di(ConsumoInPeriodo) /
                                             Riparto->TotaleConsumoInPeriodoEsatto.Di(
                                                 Riparto->TotaleConsumoInPeriodo)
                                       : Esatto(),
                             ConsumoInFattura};
    } else {
        ConsumoInFattura = ConsumoInPeriodo;
        consumoInFattura_ = {consumoInPeriodo_.Di(ConsumoInPeriodo), ConsumoInFattura};
    }
    const bool periodo = Riparto->Giorni > 0;
    ConsumoAnnuo =
        periodo ? ConsumoInFattura * Riparto->GiorniAnno / Riparto->Giorni : ConsumoInFattura;
    const Esatto fatturato = consumoInFattura_.Di(ConsumoInFattura);
    consumoAnnuo_ = {periodo ? fatturato * Esatto::Decimale(Riparto->GiorniAnno) /
                                   Esatto::Decimale(Riparto->Giorni)
                             : fatturato,
                     ConsumoAnnuo};
}

double clsCalcolo::Riproporziona(const clsVoce& voce, double importo) const {
    if (!voce.Riproporziona || Riparto->GiorniAnno == 0) return importo;
    return ArrotondaCentesimi(importo * Riparto->Giorni / Riparto->GiorniAnno);
}

std::optional<std::int64_t> clsCalcolo::CentesimiEsatti(const clsVoce& voce,
                                                        const Esatto& importo) const {
    if (!voce.Riproporziona || Riparto->GiorniAnno == 0) return importo.Centesimi();
    return (importo * Esatto::Decimale(Riparto->Giorni) / Esatto::Decimale(Riparto->GiorniAnno))
        .Centesimi();
}

clsImporto clsCalcolo::Calcola(clsVoce& voce) {
    clsImporto cella({.Voce = &voce, .IVA = voce.IVA});
    const Esatto prezzo = Esatto::Decimale(voce.Prezzo);
    // Every kind of schema/Tipivoce.def, and no default: a kind added there
    // and forgotten here does not build. A stored number that is no kind
    // never comes here (VerificaVoci).
    switch (static_cast<enmTipoVoce>(voce.Tipo)) {
    case tvFascia: {
        const double q = voce.Riproporziona ? ConsumoAnnuo : ConsumoInFattura;
        const Esatto qEsatta = voce.Riproporziona ? consumoAnnuo_.Di(ConsumoAnnuo)
                                                  : consumoInFattura_.Di(ConsumoInFattura);
        double lo = voce.Minimo;
        double hi = voce.Massimo;
        Esatto loEsatto = Esatto::Decimale(voce.Minimo);
        Esatto hiEsatto = Esatto::Decimale(voce.Massimo);
        if (voce.PerNumPersone) {
            if (voce.Minimi.Count() == 0) {
                lo = voce.Minimo * NumPersone;
                hi = voce.Massimo * NumPersone;
                loEsatto = loEsatto * Esatto::Decimale(NumPersone);
                hiEsatto = hiEsatto * Esatto::Decimale(NumPersone);
            } else {
                // One band per person count; the first from none to one.
                int k = PersoneIntere(NumPersone) - 1;
                if (k > voce.Minimi.Count() - 1) k = voce.Minimi.Count() - 1;
                if (k < 0) k = 0;
                lo = voce.Minimi.ValueAt(k);
                hi = k < voce.Massimi.Count() ? voce.Massimi.ValueAt(k) : 0;
                loEsatto = Esatto::Intero(voce.Minimi.ValueAt(k));
                hiEsatto = Esatto::Intero(k < voce.Massimi.Count() ? voce.Massimi.ValueAt(k) : 0);
            }
        }
        double quantita = q - lo;
        if (!voce.Infinito && hi - lo < quantita) quantita = hi - lo;
        if (quantita < 0) quantita = 0;
        if (voce.Riproporziona && Riparto->GiorniAnno != 0)
            quantita = quantita * Riparto->Giorni / Riparto->GiorniAnno;
        cella.Quantita = quantita;
        cella.Importo = voce.Prezzo * quantita;
        Esatto banda = qEsatta - loEsatto;
        if (!voce.Infinito && Confronta(hiEsatto - loEsatto, banda) < 0) banda = hiEsatto - loEsatto;
        if (banda.Segno() < 0) banda = Esatto();
        if (voce.Riproporziona && Riparto->GiorniAnno != 0)
            banda = banda * Esatto::Decimale(Riparto->Giorni) /
                    Esatto::Decimale(Riparto->GiorniAnno);
        // The band is prorated in its quantity, not in its amount.
        cella.Esatti = (prezzo * banda).Centesimi();
        break;
    }
    case tvLettura:
        cella.DueColonne = false;
        cella.Quantita = ConsumoInFattura;
        cella.Importo = Riproporziona(voce, voce.Prezzo * ConsumoInFattura);
        cella.Esatti = CentesimiEsatti(voce, prezzo * consumoInFattura_.Di(ConsumoInFattura));
        break;
    case tvFisso:
        cella.DueColonne = false;
        cella.Importo = Riproporziona(voce, voce.Prezzo);
        cella.Esatti = CentesimiEsatti(voce, prezzo);
        break;
    case tvPartiUguali: {
        cella.DueColonne = false;
        const int unita = Riparto->Interni.Count();
        cella.Importo = Riproporziona(voce, unita > 0 ? voce.Prezzo / unita : 0);
        cella.Esatti =
            CentesimiEsatti(voce, unita > 0 ? prezzo / Esatto::Intero(unita) : Esatto());
        break;
    }
    case tvProporzionale: {
        cella.DueColonne = false;
        const bool fatturato = Riparto->TotaleConsumoInFattura != 0;
        cella.Importo = Riproporziona(
            voce, fatturato ? voce.Prezzo * ConsumoInFattura / Riparto->TotaleConsumoInFattura : 0);
        cella.Esatti = CentesimiEsatti(
            voce,
            fatturato ? prezzo * consumoInFattura_.Di(ConsumoInFattura) /
                            Riparto->TotaleConsumoInFatturaEsatto.Di(
                                Riparto->TotaleConsumoInFattura)
                      : Esatto());
        break;
    }
    case tvFormula:
        // The engine gives a number: its rounding is the number's.
        cella.DueColonne = false;
        cella.Importo = Riproporziona(voce, ValutaFormula(voce));
        break;
    case tvPerPersona:
        cella.DueColonne = false;
        cella.Importo = Riproporziona(voce, voce.Prezzo * NumPersone);
        cella.Esatti = CentesimiEsatti(voce, prezzo * Esatto::Decimale(NumPersone));
        break;
    case tvResiduo:
    case tvImposta:
    case tvTotale:
        // Made by the calculation after the items, never an item of a tariff.
        break;
    }
    return cella;
}

double clsCalcolo::ValutaFormula(const clsVoce& voce) {
    TZorvanArchive* a = Riparto->Archivio;
    // The cells before this item keep their values while the row is
    // computed, and their amounts are summed once, in the same order.
    for (; celleScritte_ < Importi.Count(); ++celleScritte_) {
        const clsImporto* cella = Importi.Get(celleScritte_);
        if (!cella) continue;
        if (cella->DueColonne) valoriCelle_.push_back(cella->Quantita);
        valoriCelle_.push_back(cella->Importo);
        totaleCelle_ += cella->Importo;
    }
    for (size_t k = 0; k < valoriCelle_.size(); ++k)
        Riparto->ScriviVariabile(clsRiparto::kVariabiliFisse + k,
                                 Riparto->NomeColonna(static_cast<int>(k) + 1), valoriCelle_[k]);
    static const clsString prezzo("PREZZO");
    static const clsString totale("TOTALE");
    static const clsString lettura("LETTURA");
    static const clsString numPersone("NUMPERSONE");
    static const clsString giorni("GIORNI");
    Riparto->ScriviVariabile(0, prezzo, voce.Prezzo);
    Riparto->ScriviVariabile(1, totale, totaleCelle_);
    Riparto->ScriviVariabile(2, lettura, LetturaFinale - LetturaIniziale);
    Riparto->ScriviVariabile(3, numPersone, NumPersone);
    Riparto->ScriviVariabile(4, giorni, Giorni);
    const TZorvanVariableScope parametri(a);
    for (const auto& [nome, valore] : Riparto->ParametriDi(idInterno))
        if (nome.Length() != 0) a->AddVariable2(nome, valore);
    clsString risultato;
    const int codice = a->Solve(voce.Formula, risultato, false);
    if (codice == 0) return risultato.ToDouble(0);
    // Every formula reads (VerificaFormule): what fails here fails for this
    // unit's values, which the summary names.
    const TZorvanArchive::ExpressionReading letta = a->ReadExpression(voce.Formula);
    const std::string testo = voce.Formula.ToStd();
    const auto dove = static_cast<std::size_t>(std::max(letta.position, 0));
    clsString perche;
    if (codice == zorvan::kErrUnknownVariable)
        perche = "manca il parametro " + clsString(formule::NomeIn(testo, dove).c_str());
    else if (codice == zorvan::kErrDivisionByZero)
        perche = "divide per zero";
    else if (codice == zorvan::kErrFunction)
        perche = "un calcolo non ha risultato, come una divisione per zero";
    else
        perche = "non d\xE0 un numero (errore " + Decimal(codice) + " del calcolo)";
    Riparto->FormulaNonCalcolata(voce, idInterno, perche);
    return 0;
}

double clsCalcolo::CalcolaImporti() {
    Importi.Clear();
    valoriCelle_.clear();
    celleScritte_ = 0;
    totaleCelle_ = 0;
    // What the row's formulas read goes into a scope of the row's own,
    // dropped after it: a column the row has not reached yet, read by a name
    // a formula builds, is unknown, never what another unit's row left.
    std::optional<TZorvanVariableScope> variabili;
    if (Riparto->VariabiliDiRiga()) variabili.emplace(Riparto->Archivio);
    if (clsTariffa* tariffa = Riparto->Tariffa.get()) {
        // Room for a cell per item and, usually, the VAT, residual and total
        // cells the calculation appends.
        Importi.SetCapacity(tariffa->Voci.Count() + 3);
        for (int i = 0; i < tariffa->Voci.Count(); ++i) {
            clsVoce* voce = tariffa->Voci.Get(i);
            if (!voce) continue;
            if (voce->idUso == 0 || voce->idUso == idUso) {
                if (voce->Tipo == tvFormula && !Riparto->Archivio) continue;
                Importi.AddValue(Calcola(*voce), 1);
            } else {
                // A zero cell keeps every row's columns the same.
                Importi.AddValue(
                    clsImporto(
                        {.Voce = voce, .DueColonne = voce->Tipo == tvFascia, .IVA = voce->IVA}),
                    1);
            }
        }
    }
    // What the formulas read is not kept past the row: the next row's takes
    // the same memory.
    valoriCelle_ = {};
    return CalcolaTotale();
}

clsImporto clsCalcolo::GetImporto(int index) const {
    const clsImporto* cella = Importi.Get(index);
    return cella ? *cella : clsImporto();
}

void clsCalcolo::ArrotondaImporti() {
    for (int i = 0; i < Importi.Count(); ++i)
        if (clsImporto* cella = Importi.Get(i)) cella->Arrotonda();
}

double clsCalcolo::CalcolaTotale() {
    // Summed in cents, so the total is exactly what its printed cells add
    // up to; a long double holds such sums exactly, and an amount beyond
    // money (which the calculation then refuses) cannot overflow it.
    long double centesimi = 0;
    bool stabili = true;
    for (int i = 0; i < Importi.Count(); ++i) {
        if (clsImporto* cella = Importi.Get(i)) {
            // Each cell rounded as Arrotonda rounds it; the cents it then
            // holds are those it was rounded to, unless too many to stay so.
            const std::int64_t arrotondati = cella->Centesimi();
            cella->Importo = DaCentesimi(arrotondati);
            const std::int64_t centesimiCella =
                CentesimiStabili(arrotondati) ? arrotondati : Centesimi(cella->Importo);
            centesimi += centesimiCella;
            stabili = stabili && CentesimiStabili(centesimiCella);
        }
    }
    centesimi_ = centesimi;
    stabili_ = stabili;
    Totale = static_cast<double>(centesimi / 100.0L);
    return Totale;
}

void clsCalcolo::AggiungiCella(const clsImporto& cella) {
    clsImporto* aggiunta = Importi.Get(Importi.AddValue(cella, 1));
    // Past the cents that stay as they are, every cell is rounded and summed
    // again.
    if (!stabili_ || !aggiunta) {
        CalcolaTotale();
        return;
    }
    const std::int64_t centesimi = Centesimi(aggiunta->Arrotonda());
    centesimi_ += centesimi;
    stabili_ = CentesimiStabili(centesimi);
    Totale = static_cast<double>(centesimi_ / 100.0L);
}

int PersoneIntere(double numPersone) {
    // Compared so that NaN fails both tests and reads as nobody.
    if (!(numPersone > 0)) return 0;
    if (!(numPersone < kMassimoPersone)) return kMassimoPersone;
    return static_cast<int>(numPersone);
}

int ConfrontaOrdine(const clsCalcolo* a, const clsCalcolo* b) {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    return a->Ordine < b->Ordine ? -1 : (a->Ordine > b->Ordine ? 1 : 0);
}

// --- Loading -----------------------------------------------------------------------

clsRiparto::clsRiparto(TZorvanArchive* archivio, int id) : Archivio(archivio), idRiparto(id) {}

clsRiparto::~clsRiparto() = default;

bool clsRiparto::Carica() {
    idCondominio = idTariffa = idLetturaIniziale = idLetturaFinale = idLetturaResiduo = 0;
    Residuo = 0;
    Variabili.Clear(true);
    if (Archivio && idRiparto > 0) {
        const TZorvanQueryHandle riparto(
            *Archivio, tabelle::SelezionaTutto(COLONNA(Riparti, idRiparto), idRiparto));
        const int h = riparto.Get();
        if (h >= 0 && !Archivio->SqlEof(h)) {
            idRiparto = Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, idRiparto), kPlainField);
            idCondominio =
                Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, idCondominio), kPlainField);
            idTariffa = Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, idTariffa), kPlainField);
            idLetturaIniziale =
                Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, idLetturaIniziale), kPlainField);
            idLetturaFinale =
                Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, idLetturaFinale), kPlainField);
            idLetturaResiduo =
                Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, idLetturaResiduo), kPlainField);
            Data = Archivio->SqlGetDateFieldByName(h, CAMPO(Riparti, Data), kPlainField);
            DataInizio =
                Archivio->SqlGetDateFieldByName(h, CAMPO(Riparti, DataInizio), kPlainField);
            DataFine = Archivio->SqlGetDateFieldByName(h, CAMPO(Riparti, DataFine), kPlainField);
            Totale = Archivio->SqlGetDoubleFieldByName(h, CAMPO(Riparti, Totale), kPlainField);
            Qta = Archivio->SqlGetDoubleFieldByName(h, CAMPO(Riparti, Qta), kPlainField);
            TipoResiduo =
                Archivio->SqlGetIntFieldByName(h, CAMPO(Riparti, TipoResiduo), kPlainField);
            const TZorvanQueryHandle condominio(
                *Archivio, tabelle::SelezionaTutto(COLONNA(Condomini, idCondominio), idCondominio));
            const int c = condominio.Get();
            for (const tabelle::Colonna& campo : kCampiCondominio)
                Variabili.Put(clsString("cond_") + campo.nome,
                              Archivio->SqlGetTextFieldByName(c, campo.nome, kPlainField), false,
                              false);
        }
    }
    // A bill that is not there has no reason of its own to give; one that is
    // names what it lacks, for the person to mend.
    if (idCondominio <= 0) return false;
    if (idTariffa <= 0) return Rifiuta("manca la tariffa del riparto");
    if (idLetturaIniziale <= 0) return Rifiuta("manca la lettura iniziale del riparto");
    if (!PulisciDettagli()) return Rifiuta("le righe di lettura vuote non si possono togliere");
    if (!CaricaInterni()) return Rifiuta("il condominio non ha interni");
    return CaricaLetture() && CaricaTariffa();
}

bool clsRiparto::PulisciDettagli() {
    return Archivio && Archivio->SqlExecute("delete from " +
                                            clsString(tabelle::Nome(tabelle::Tabella::Dettagli)) +
                                            " where " + CAMPO(Dettagli, idInterno) + "=0 and " +
                                            CAMPO(Dettagli, Lettura) + "=0") == 1;
}

bool clsRiparto::CaricaInterni() {
    Interni.Clear(true);
    Usi.Clear(true);
    if (!Archivio || idCondominio == 0) return false;
    const TZorvanQueryHandle query(
        *Archivio, tabelle::SelezionaTutto(COLONNA(Interni, idCondominio), idCondominio) +
                       tabelle::OrdinatoPer({COLONNA(Interni, idInterno)}));
    const int h = query.Get();
    const clsColonne colonne = clsInterno::Colonne(Archivio, h);
    while (!Archivio->SqlEof(h)) {
        auto* interno = new clsInterno(Archivio, h, colonne);
        const int id = interno->idInterno;
        const int uso = interno->idUso;
        if (Interni.Add(id, interno) < 0) delete interno;
        if (Usi.Find(uso) < 0) Usi.Add(uso, new int(uso));
        Archivio->SqlNext(h);
    }
    // The units came in ascending idInterno, so the default sort keeps their
    // order and marks it: every unit looked up by id (each row's checks, its
    // name, the prints) is then found by halving, not by a scan of them all.
    Interni.Sort(nullptr);
    return Interni.Count() > 0;
}

bool clsRiparto::CaricaLetture() {
    Letture.Clear(true);
    if (!Archivio || idCondominio == 0) return false;
    for (const int id : {idLetturaIniziale, idLetturaFinale, idLetturaResiduo}) {
        const TZorvanQueryHandle lettura(*Archivio,
                                         tabelle::SelezionaTutto(COLONNA(Letture, idLettura), id));
        Letture.Add(new clsLettura(Archivio, lettura.Get()));
    }
    const int giorni = DataFine.DaysSince(DataInizio) + 1;
    Giorni = giorni > 0 ? giorni : 1;
    GiorniAnno = clsDateTime::IsLeapYear(DataFine.Year()) ? 366 : 365;
    return true;
}

bool clsRiparto::CaricaTariffa() {
    Tariffa.reset();
    if (!Archivio) {
        Tariffa = std::make_unique<clsTariffa>(nullptr, -1, Usi);
        return true;
    }
    const TZorvanQueryHandle tariffa(
        *Archivio, tabelle::SelezionaTutto(COLONNA(Tariffe, idTariffa), idTariffa));
    Tariffa = std::make_unique<clsTariffa>(Archivio, tariffa.Get(), Usi);
    return true;
}

// --- Calculation -------------------------------------------------------------------

clsVoce* clsRiparto::NuovaVoce(const char* nome, int tipo, double iva) {
    auto* voce = new clsVoce(nome, tipo, iva);
    VociAggiunte.Add(voce);
    return voce;
}

const clsInterno* clsRiparto::DatiDi(int idInterno) const {
    // Every row's unit is among the loaded ones (VerificaDati): no select.
    return Archivio ? Interni.Get(idInterno) : nullptr;
}

const clsRiparto::Parametri& clsRiparto::ParametriDi(int idInterno) {
    if (Archivio && !parametriLetti_) {
        parametriLetti_ = true;
        const TZorvanQueryHandle query(*Archivio,
                                       tabelle::SelezionaTutto(tabelle::Tabella::Parametri));
        const int h = query.Get();
        const clsColonne colonne(Archivio, h, tabelle::Tabella::Parametri);
        const int interno = colonne[COLONNA(Parametri, idInterno)];
        const int nome = colonne[COLONNA(Parametri, Nome)];
        const int valore = colonne[COLONNA(Parametri, Valore)];
        while (!Archivio->SqlEof(h)) {
            parametri_[Archivio->SqlGetIntFieldByColumn(h, interno, kPlainField)].emplace_back(
                Archivio->SqlGetTextFieldByColumn(h, nome, kPlainField),
                clsString().SetDouble(Archivio->SqlGetDoubleFieldByColumn(h, valore, kPlainField)));
            Archivio->SqlNext(h);
        }
    }
    static const Parametri nessuno;
    const auto found = parametri_.find(idInterno);
    return found != parametri_.end() ? found->second : nessuno;
}

const clsString& clsRiparto::NomeColonna(int colonna) {
    while (static_cast<int>(nomiColonne_.size()) < colonna)
        nomiColonne_.push_back(quilbase::ColumnName(static_cast<int>(nomiColonne_.size()) + 1));
    return nomiColonne_[static_cast<size_t>(colonna) - 1];
}

void clsRiparto::ScriviVariabile(std::size_t posto, const clsString& nome, double valore) {
    if (!variabiliFidate_) {
        Archivio->AddVariable2(nome, clsString().SetDouble(valore));
        return;
    }
    if (posto >= variabiliScritte_.size()) variabiliScritte_.resize(posto + 1);
    std::optional<std::uint64_t>& scritto = variabiliScritte_[posto];
    // The same bits write the same text.
    const auto bit = std::bit_cast<std::uint64_t>(valore);
    if (scritto == bit) return;
    Archivio->AddVariable2(nome, clsString().SetDouble(valore));
    scritto = bit;
}

bool clsRiparto::VariabiliDiRiga() {
    variabiliScritte_.clear();
    return formule_;
}

void clsRiparto::DimenticaLetti() {
    parametri_.clear();
    parametriLetti_ = false;
}

bool clsRiparto::Calcola() {
    clsMouseWait clessidra;
    motivo_.Clear();
    Esclusi.clear();
    VociSenzaInterni.clear();
    partiUguali_.Clear();
    rispostaRicordata_ = false;
    // Parameters are read again for each calculation.
    DimenticaLetti();
    if (!Carica() || !VerificaDati()) return false;
    Archivio->ClearVariables();
    FormuleFallite.clear();
    if (!VerificaFormule()) return false;
    variabiliScritte_.clear();
    // A formula that may clear every scope (FSETVARS, directly or in a
    // macro's body) has its variables written again before each formula.
    variabiliFidate_ = true;
    formule_ = false;
    for (int i = 0; i < Tariffa->Voci.Count(); ++i)
        if (const clsVoce* voce = Tariffa->Voci.Get(i)) {
            formule_ = formule_ || voce->Tipo == tvFormula;
            variabiliFidate_ = variabiliFidate_ && !voce->Formula.Contains("FSETVARS", false) &&
                               !voce->Formula.Contains("FMACRO", false);
        }

    clsPCollection<clsRata> rate(1);
    double somma = 0;
    TZorvanQueryHandle query(*Archivio,
                             tabelle::SelezionaTutto(COLONNA(Rate, idRiparto), idRiparto));
    const int h = query.Get();
    for (int riga = 1; !Archivio->SqlEof(h); Archivio->SqlNext(h), ++riga) {
        auto rata = std::make_unique<clsRata>();
        rata->idRata = Archivio->SqlGetIntFieldByName(h, CAMPO(Rate, idRata), kPlainField);
        rata->Data = Archivio->SqlGetDateFieldByName(h, CAMPO(Rate, Data), kPlainField);
        rata->Percentuale =
            Archivio->SqlGetDoubleFieldByName(h, CAMPO(Rate, Percentuale), kPlainField);
        // A row an earlier release left empty would take the last share.
        if (clsRata::Vuota(rata->Data, rata->Percentuale)) continue;
        // A slip without its due date cannot be paid on time. The row is
        // counted as the Rateazione grid lists it.
        if (rata->Data.HasNoDate())
            return Rifiuta("manca la data della rata n. " + KindText(NumberKind::kCount, riga) +
                           " (" + KindText(NumberKind::kPercent, rata->Percentuale) + " %)");
        somma += rata->Percentuale;
        rate.Add(rata.release());
    }
    query.Close();
    const bool riproporziona = RateDaRiproporzionare(rate.Count(), somma);
    if (riproporziona && !ConfermaRate(somma, rate)) return false;

    TotaleImporti = TotaleConsumoInPeriodo = TotaleConsumoInFattura = 0;

    bool spaiati = false;
    if (!AccoppiaLetture(spaiati)) return false;
    // A unit with one reading and not the other pays nothing: said before
    // the bill goes out, naming every unit left out. A unit in neither
    // reading (added since) is named by the caller's summary alone.
    if (spaiati)
        Avvisa("Mancano le letture di qualche interno: chi non le ha tutte e due resta fuori dal "
               "riparto.\n\n",
               ElencoEsclusi() + ".");

    if (!VerificaUsi() || !ConfermaLetture()) return false;
    TrovaVociSenzaInterni();

    std::vector<Esatto> consumi;
    consumi.reserve(static_cast<std::size_t>(Calcoli.Count()));
    for (int i = 0; i < Calcoli.Count(); ++i) {
        TotaleConsumoInPeriodo += Calcoli.Get(i)->ConsumoPeriodo();
        consumi.push_back(Calcoli.Get(i)->ConsumoInPeriodoEsatto());
    }
    TotaleConsumoInPeriodoEsatto = {Esatto::Somma(consumi), TotaleConsumoInPeriodo};
    for (int i = 0; i < Calcoli.Count(); ++i) {
        Calcoli.Get(i)->ConsumoFatturato();
        TotaleConsumoInFattura += Calcoli.Get(i)->ConsumoInFattura;
    }
    // The billed consumptions share the billed quantity: they add up to it
    // exactly (nothing consumed, they are all 0).
    TotaleConsumoInFatturaEsatto = {
        Qta > 0 ? (TotaleConsumoInPeriodo != 0 ? Esatto::Decimale(Qta) : Esatto())
                : TotaleConsumoInPeriodoEsatto.Di(TotaleConsumoInPeriodo),
        TotaleConsumoInFattura};
    for (int i = 0; i < Calcoli.Count(); ++i)
        Calcoli.Get(i)->CalcolaImporti();
    if (!VerificaFormuleCalcolate()) return false;
    for (int i = 0; i < Calcoli.Count(); ++i)
        CalcolaIva(*Calcoli.Get(i));
    // Every amount is held in cents from here on.
    if (!VerificaImporti()) return false;
    std::int64_t importi = 0;
    for (int i = 0; i < Calcoli.Count(); ++i)
        importi += Centesimi(Calcoli.Get(i)->Totale);
    TotaleImporti = DaCentesimi(importi);

    // The units pay the bill to the cent: what the amounts leave of it, a
    // whole number of cents, is shared; a difference under half a cent is none.
    Residuo = Totale - TotaleImporti;
    const std::int64_t residuo = Centesimi(Totale) - importi;
    // The rule that shares by a reading cannot without one: the person
    // chose it and means it, so it is not shared some other way.
    const clsLettura* letturaResiduo = Letture.GetValue(2);
    const std::optional<RegolaResiduo> regola = RegolaDi(TipoResiduo);
    if (residuo != 0 && regola && regola->regola == enmRegolaResiduo::rrLettura &&
        (!letturaResiduo || letturaResiduo->idLettura == 0))
        return Rifiuta("il residuo si ripartisce \"" + clsString(regola->etichetta) +
                       "\" e manca la \"Lettura/Mill. residuo\": sceglila nel riparto o cambia "
                       "il modo di ripartire il residuo");
    if (residuo != 0) RipartisciResiduo(residuo);
    if (!VerificaImporti()) return false;

    // Only a calculation that goes through replaces the instalments, once
    // the archive took the new ones (RateNuove).
    const RateVecchie vecchie(*Archivio, idRiparto);
    if (riproporziona && !RiproporzionaRate(rate, somma))
        return Rifiuta("le percentuali delle rate riproporzionate non si possono scrivere "
                       "nell'archivio");
    if (Calcoli.Count() > 0) {
        clsCalcolo* primo = Calcoli.Get(0);
        auto totali = std::make_unique<clsCalcolo>(this, -1, 0, 0, clsDateTime(0.0),
                                                   clsDateTime(0.0), 0, true);
        totali->Giorni = Giorni;
        for (int k = 0; k < primo->Importi.Count(); ++k) {
            clsImporto cella = *primo->Importi.Get(k);
            cella.Azzera();
            cella.IsTotale = true;
            totali->Importi.AddValue(cella, 1);
        }
        clsVoce* voceTotale = NuovaVoce("Totale", tvTotale, 0);
        const TestiRate testi = Testi(idRiparto, rate);
        RateNuove nuove(*Archivio, idRiparto, vecchie);
        nuove.Righe().SetCapacity(std::min(Calcoli.Count(), RateNuove::kUnita) * rate.Count() * 6);
        for (int i = 0; i < Calcoli.Count(); ++i) {
            clsCalcolo& r = *Calcoli.Get(i);
            clsImporto c(
                {.Voce = voceTotale, .DueColonne = false, .Importo = r.Totale, .IsTotale = true});
            if (&r == primo) {
                clsImporto zero = c;
                zero.Azzera();
                totali->Importi.AddValue(zero, 1);
            }
            r.Importi.AddValue(c, 1);
            for (int k = 0; k < r.Importi.Count(); ++k) {
                while (totali->Importi.Count() <= k) {
                    clsImporto cella = *r.Importi.Get(k);
                    cella.Azzera();
                    totali->Importi.AddValue(cella, 1);
                }
                totali->Importi.Get(k)->Somma(*r.Importi.Get(k));
            }
            ScriviRate(r, rate, testi, nuove.Righe());
            nuove.FineUnita();
        }
        // Sums of cents, without the binary tails of adding them up.
        totali->ArrotondaImporti();
        // Every unit's instalments written, in the order of the rows; then
        // those of before go.
        if (!nuove.Sostituisci()) return Rifiuta(kRateNonScritte);
        Calcoli.Sort(ConfrontaSlot);
        Calcoli.Add(totali.release());
    } else if (!RateNuove(*Archivio, idRiparto, vecchie).Sostituisci()) {
        return Rifiuta(kRateNonScritte);
    }
    return true;
}

bool clsRiparto::VerificaDati() {
    // The consumption is brought to the billed period's days: without both
    // ends it would be billed for one day, or for centuries.
    if (DataInizio.HasNoDate()) return Rifiuta("manca l'inizio del periodo fatturato");
    if (DataFine.HasNoDate()) return Rifiuta("manca la fine del periodo fatturato");
    if (DataFine.DaysSince(DataInizio) < 0)
        return Rifiuta("la fine del periodo fatturato (" + DataFine.DateText() +
                       ") precede il suo inizio (" + DataInizio.DateText() + ")");
    // Compared so that NaN is refused too.
    if (!(Totale > 0)) return Rifiuta("il totale della bolletta deve essere maggiore di zero");
    if (!(Totale <= kMassimoImporto))
        return Rifiuta("il totale della bolletta supera i valori che il programma pu\xF2 tenere");
    // The persons there are, read in one select when the first unit names
    // one: what a select of the person by its key finds.
    std::unordered_set<int> persone;
    bool personeLette = false;
    const auto esiste = [&](int persona) {
        if (!personeLette) {
            personeLette = true;
            persone = Interi(*Archivio, COLONNA(Persone, idPersona));
        }
        return persone.count(persona) != 0;
    };
    // The consumption is spread over the days between the two readings: a
    // reading without its date would bill from no day at all. The residual
    // reading is taken by its values alone.
    for (int l = 0; l < 2; ++l) {
        const clsLettura* lettura = Letture.GetValue(l);
        if (lettura && lettura->idLettura != 0 && !lettura->Data.IsValid())
            return Rifiuta(clsString("la lettura ") + kRuoli[l] + " del riparto (n. " +
                           Decimal(lettura->idLettura) +
                           ") non ha la \"Data di riferimento\": scrivila nella scheda Letture");
    }
    // The residual reading may name units that are gone: it is matched by unit.
    for (int l = 0; l < 2; ++l) {
        const clsLettura* lettura = Letture.GetValue(l);
        for (int p = 0; lettura && p < lettura->Dettagli.Count(); ++p) {
            const int id = lettura->Dettagli.Get(p)->idInterno;
            const clsInterno* interno = Interni.Get(id);
            if (!interno)
                return Rifiuta("la lettura del " + lettura->Data.DateText() +
                               " si riferisce a un interno che non esiste pi\xF9 (n. " +
                               Decimal(id) + ")");
            // The person pays the unit's instalments: one that is gone
            // would leave a bill with no payer.
            const int persona = interno->idPersona;
            if (persona > 0 && !esiste(persona))
                return Rifiuta("l'interno " + NomeInterno(id) +
                               " si riferisce a una persona che non esiste pi\xF9 (n. " +
                               Decimal(persona) + ")");
        }
    }
    // Without its tariff the whole bill would be a residual.
    if (!Tariffa || Tariffa->idTariffa != idTariffa)
        return Rifiuta("la tariffa del riparto non esiste pi\xF9 (n. " + Decimal(idTariffa) + ")");
    return VerificaVoci();
}

bool clsRiparto::AccoppiaLetture(bool& spaiati) {
    spaiati = false;
    // Each reading's value of a unit, by the unit.
    std::unordered_map<int, const clsDettaglio*> valori[2];
    for (int l = 0; l < 2; ++l) {
        const clsLettura* lettura = Letture.GetValue(l);
        for (int p = 0; lettura && p < lettura->Dettagli.Count(); ++p) {
            const clsDettaglio* d = lettura->Dettagli.Get(p);
            // Two values of one unit: which was read is not for the program
            // to guess.
            if (!valori[l].emplace(d->idInterno, d).second)
                return Rifiuta("la lettura " + clsString(kRuoli[l]) +
                               " del riparto ha due valori " + "dell'interno " +
                               NomeInterno(d->idInterno) + ": cancella quello in pi\xF9");
        }
    }
    struct Escluso {
        int ordine;
        int id;
        clsString testo;
    };
    std::vector<Escluso> esclusi;
    // Interni is in ascending idInterno: so are the rows.
    for (int i = 0; i < Interni.Count(); ++i) {
        const clsInterno& interno = *Interni.GetValue(i);
        const auto d = valori[0].find(interno.idInterno);
        const auto e = valori[1].find(interno.idInterno);
        const bool haIniziale = d != valori[0].end();
        const bool haFinale = e != valori[1].end();
        if (haIniziale && haFinale) {
            const clsDettaglio& a = *d->second;
            const clsDettaglio& b = *e->second;
            Calcoli.Add(new clsCalcolo(this, interno.idInterno, a.Lettura, b.Lettura, a.Data,
                                       b.Data, a.NumPersone, false));
            continue;
        }
        // A reading with no value at all (no final reading yet) leaves every
        // unit out alike: that is the summary's to say.
        spaiati = spaiati || (haIniziale && !valori[1].empty()) || (haFinale && !valori[0].empty());
        const char* manca = haIniziale ? " non ha la lettura finale"
                            : haFinale ? " non ha la lettura iniziale"
                                       : " non ha n\xE9 la lettura iniziale n\xE9 quella finale";
        esclusi.push_back(
            {interno.Ordine, interno.idInterno, NomeInterno(interno.idInterno) + manca});
    }
    std::stable_sort(esclusi.begin(), esclusi.end(), [](const Escluso& a, const Escluso& b) {
        return a.ordine != b.ordine ? a.ordine < b.ordine : a.id < b.id;
    });
    for (Escluso& e : esclusi)
        Esclusi.push_back(std::move(e.testo));
    return true;
}

namespace {

// The first kMostrati texts joined by separator, then how many more after
// altri ("; e altri "): a box names a few, never a thousand.
constexpr int kMostrati = 10;

clsString Elenco(const std::vector<clsString>& testi, const char* separatore, const char* altri) {
    clsString elenco;
    const int mostrati = std::min(static_cast<int>(testi.size()), kMostrati);
    for (int i = 0; i < mostrati; ++i) {
        if (i > 0) elenco += separatore;
        elenco += testi[static_cast<size_t>(i)];
    }
    const int resto = static_cast<int>(testi.size()) - mostrati;
    if (resto > 0) elenco += altri + KindText(NumberKind::kCount, resto);
    return elenco;
}

} // namespace

clsString clsRiparto::ElencoEsclusi() const {
    return Elenco(Esclusi, "\n", "\ne altri ");
}

void clsRiparto::TrovaVociSenzaInterni() {
    if (!Tariffa || Calcoli.Count() == 0) return;
    std::unordered_set<int> usiPagati;
    for (int i = 0; i < Calcoli.Count(); ++i)
        usiPagati.insert(Calcoli.Get(i)->idUso);
    for (const auto& [uso, nome] : Tariffa->UsiVoci) {
        // Use 0 is every use: such an item reaches every billed unit.
        if (uso == 0 || usiPagati.count(uso) != 0) continue;
        const auto trovato = usi_.find(uso);
        clsString nomeUso = trovato != usi_.end() ? trovato->second : clsString();
        if (trovato == usi_.end())
            nomeUso = "n. " + Decimal(uso) + ", che non esiste pi\xF9";
        else if (nomeUso.Length() == 0)
            nomeUso = "n. " + Decimal(uso);
        auto gruppo = std::find_if(VociSenzaInterni.begin(), VociSenzaInterni.end(),
                                   [&](const VociDiUso& g) { return g.uso == nomeUso; });
        if (gruppo == VociSenzaInterni.end())
            gruppo = VociSenzaInterni.insert(VociSenzaInterni.end(), VociDiUso{nomeUso, {}});
        gruppo->voci.push_back(nome.Length() != 0 ? nome : clsString("senza nome"));
    }
}

void clsRiparto::FormulaNonCalcolata(const clsVoce& voce, int idInterno, const clsString& perche) {
    const clsString nome = (voce.Nome.Length() != 0 ? voce.Nome : clsString("senza nome")) + " (" +
                           voce.Formula + ")";
    auto fallita = std::find_if(FormuleFallite.begin(), FormuleFallite.end(),
                                [&](const FormulaFallita& f) {
                                    return f.idVoce == voce.idVoce && f.perche == perche;
                                });
    if (fallita == FormuleFallite.end())
        fallita = FormuleFallite.insert(FormuleFallite.end(),
                                        FormulaFallita{nome, perche, {}, voce.idVoce});
    fallita->interni.push_back(NomeInterno(idInterno));
}

bool clsRiparto::VerificaFormuleCalcolate() {
    // A formula that fails for every unit it reaches computes nothing: the
    // bill would go into the residual, so it is refused as one that cannot
    // be read is.
    for (int i = 0; i < Tariffa->Voci.Count(); ++i) {
        const clsVoce& voce = *Tariffa->Voci.Get(i);
        if (voce.Tipo != tvFormula) continue;
        std::size_t raggiunti = 0;
        for (int r = 0; r < Calcoli.Count(); ++r)
            if (voce.idUso == 0 || voce.idUso == Calcoli.Get(r)->idUso) ++raggiunti;
        std::size_t falliti = 0;
        const FormulaFallita* prima = nullptr;
        for (const FormulaFallita& f : FormuleFallite)
            if (f.idVoce == voce.idVoce) {
                falliti += f.interni.size();
                if (!prima) prima = &f;
            }
        if (prima && falliti == raggiunti)
            return Rifiuta("la formula della voce " + prima->voce +
                           " non si calcola per nessun interno: " + prima->perche);
    }
    return true;
}

clsString clsRiparto::ElencoFormuleFallite() const {
    clsString elenco;
    for (const FormulaFallita& f : FormuleFallite) {
        if (elenco.Length() != 0) elenco += "\n";
        elenco += f.voce + " per " + Elenco(f.interni, ", ", " e altri ") + ": " + f.perche;
    }
    return elenco;
}

clsString clsRiparto::ElencoVociSenzaInterni() const {
    clsString elenco;
    for (const VociDiUso& g : VociSenzaInterni) {
        if (elenco.Length() != 0) elenco += "; ";
        elenco += Elenco(g.voci, ", ", " e altre ") + " (uso " + g.uso + ")";
    }
    return elenco;
}

int clsRiparto::ContaVociSenzaInterni() const {
    int voci = 0;
    for (const VociDiUso& g : VociSenzaInterni)
        voci += static_cast<int>(g.voci.size());
    return voci;
}

bool clsRiparto::VerificaVoci() {
    // An item of a use that is gone bills nobody (a unit of that use is
    // refused by VerificaUsi) and the summary names it with the items of
    // uses no unit has.
    usi_ = NomiUsi(*Archivio);
    // The items billed, in their order: each of a kind the calculation
    // knows, so its cells are those its columns say.
    int colonne = 0;
    for (int i = 0; i < Tariffa->Voci.Count(); ++i) {
        const clsVoce& voce = *Tariffa->Voci.Get(i);
        if (!TipoVoceMemorizzato(voce.Tipo))
            return Rifiuta("la voce " + voce.Nome +
                           " ha un tipo che il programma non conosce (n. " + Decimal(voce.Tipo) +
                           ")");
        colonne += voce.NumeroColonne();
    }
    // A formula reads the row's columns by their letters: one its row has
    // not reached yet (its own or a later item's) holds nothing of this
    // unit when the formula is worked out.
    int raggiunte = 0;
    for (int i = 0; i < Tariffa->Voci.Count(); ++i) {
        const clsVoce& voce = *Tariffa->Voci.Get(i);
        if (voce.Tipo == tvFormula)
            for (const clsString& nome : zorvan::NamesRead(voce.Formula))
                if (const int c = ColonnaDelNome(nome); c > raggiunte && c <= colonne)
                    return Rifiuta("la formula della voce " + voce.Nome + " (" + voce.Formula +
                                   ") usa la colonna " + NomeColonna(c) + ", calcolata dopo");
        raggiunte += voce.NumeroColonne();
    }
    return true;
}

bool clsRiparto::VerificaFormule() {
    // The names every row gives its formulas, the columns of the tariff
    // and the parameters of any unit.
    std::unordered_set<std::string> noti = {"PREZZO", "TOTALE", "LETTURA", "NUMPERSONE",
                                            "GIORNI"};
    for (int i = 0; i < Interni.Count(); ++i)
        if (const clsInterno* interno = Interni.GetValue(i))
            for (const auto& [nome, valore] : ParametriDi(interno->idInterno))
                noti.insert(quilbase::UpperCase(nome).ToStd());
    int colonne = 0;
    for (int i = 0; i < Tariffa->Voci.Count(); ++i)
        colonne += Tariffa->Voci.Get(i)->NumeroColonne();
    for (int i = 0; i < Tariffa->Voci.Count(); ++i) {
        const clsVoce& voce = *Tariffa->Voci.Get(i);
        if (voce.Tipo != tvFormula) continue;
        const clsString inizio = "la formula della voce " + voce.Nome + " (" + voce.Formula + ")";
        const std::vector<clsString> nomi = zorvan::NamesRead(voce.Formula);
        // Read with every name it reads standing for a number: what still
        // fails is the text's own form.
        TZorvanArchive::ExpressionReading lettura;
        {
            const TZorvanVariableScope prova(Archivio);
            for (const clsString& nome : nomi)
                Archivio->AddVariable2(nome, "1");
            lettura = Archivio->ReadExpression(voce.Formula);
        }
        const std::string testo = voce.Formula.ToStd();
        const std::size_t dove = static_cast<std::size_t>(std::max(lettura.position, 0));
        if (const clsString perche = formule::PercheNonSiLegge(lettura.code, testo, dove);
            perche.Length() != 0)
            return Rifiuta(inizio + " non si legge: " + perche);
        for (const clsString& nome : nomi) {
            const int c = ColonnaDelNome(nome);
            if (c > 0 && c <= colonne) continue;
            if (noti.count(quilbase::UpperCase(nome).ToStd()) != 0) continue;
            // What the archive itself defines (its constants) reads.
            if (Archivio->ReadExpression(nome).code != zorvan::kErrUnknownVariable) continue;
            // A column counted wrong and a parameter no unit has read alike:
            // both are named, with the columns the tariff has.
            const clsString ultima = colonne > 0 ? NomeColonna(colonne) : clsString();
            return Rifiuta(inizio + " usa " + nome + ", che non \xE8 una colonna della tariffa" +
                           (colonne > 0 ? " (vanno dalla A alla " + ultima + ")" : clsString()) +
                           ", un valore della riga n\xE9 un parametro di qualche interno");
        }
    }
    return true;
}

bool clsRiparto::VerificaUsi() {
    // A unit is billed by the items of its own use and by those of every
    // use (0). A tariff whose items are all of every use, or that has none,
    // bills every unit alike.
    std::unordered_set<int> usiVoci;
    for (const auto& voce : Tariffa->UsiVoci)
        usiVoci.insert(voce.first);
    if (usiVoci.empty() || (usiVoci.size() == 1 && usiVoci.count(0) != 0)) return true;
    const bool comuni = usiVoci.count(0) != 0;
    const clsString tariffa =
        Tariffa->Nome.Length() != 0 ? Tariffa->Nome : "n. " + Decimal(idTariffa);
    for (const int i : OrdineInterni()) {
        const clsCalcolo& r = *Calcoli.Get(i);
        const clsString interno = NomeInterno(r.idInterno);
        if (r.idUso == 0) {
            if (comuni) continue;
            return Rifiuta("L'interno " + interno + " non ha un uso e la tariffa " + tariffa +
                           " non ha voci per ogni uso: scegli l'uso dell'interno o "
                           "un'altra tariffa");
        }
        const auto uso = usi_.find(r.idUso);
        // Its own items cannot be told: they would be of a use that is gone.
        if (uso == usi_.end())
            return Rifiuta("l'interno " + interno +
                           " si riferisce a un uso che non esiste pi\xF9 (n. " + Decimal(r.idUso) +
                           ")");
        const bool proprie = usiVoci.count(r.idUso) != 0;
        // Another use of the same name among the tariff's: the items meant
        // for this one went to its copy, as a tariff file loaded with its
        // own uses brings them. Merging the two gives the unit its items.
        const bool copia = std::any_of(usiVoci.begin(), usiVoci.end(), [&](int altro) {
            const auto a = usi_.find(altro);
            return altro != 0 && altro != r.idUso && a != usi_.end() && a->second == uso->second;
        });
        if (copia && proprie)
            return Rifiuta("L'uso " + uso->second + " dell'interno " + interno +
                           " ha un doppione con lo stesso nome e le voci della tariffa " + tariffa +
                           " sono divise fra i due: accorpa gli usi duplicati o "
                           "scegli un'altra tariffa");
        if (copia)
            return Rifiuta("L'uso " + uso->second + " dell'interno " + interno +
                           " non ha voci nella tariffa " + tariffa +
                           ": accorpa gli usi duplicati o scegli un'altra tariffa");
        if (!proprie && !comuni)
            return Rifiuta("L'uso " + uso->second + " dell'interno " + interno +
                           " non ha voci nella tariffa " + tariffa +
                           ", che non ne ha per ogni uso: aggiungi le voci di quell'uso o "
                           "scegli un'altra tariffa");
    }
    return true;
}

bool clsRiparto::ConfermaLetture() {
    for (int i = 0; i < Calcoli.Count(); ++i) {
        const clsCalcolo& r = *Calcoli.Get(i);
        if (!(r.LetturaFinale < r.LetturaIniziale)) continue;
        // A replaced meter starts again from its own zero: only the user knows.
        const clsString interno = NomeInterno(r.idInterno);
        const clsString domanda = "La lettura dell'interno " + interno +
                                  " \xE8 minore della precedente (contatore sostituito?).\n\n"
                                  "Continuo il calcolo?";
        // Asked again only when the unit's two readings change.
        const clsString letture = Decimal(idLetturaIniziale) + " " + Decimal(idLetturaFinale) +
                                  " " + clsString().SetDouble(r.LetturaIniziale) + " " +
                                  clsString().SetDouble(r.LetturaFinale);
        if (!Conferma(domanda, letture))
            return Rifiuta("la lettura dell'interno " + interno + " \xE8 minore della precedente");
    }
    return true;
}

bool clsRiparto::RateDaRiproporzionare(int rate, double somma) {
    return rate > 0 && std::fabs(somma) >= kTolleranzaRate &&
           std::fabs(somma - 100) >= kTolleranzaRate;
}

bool clsRiparto::ConfermaRate(double somma, const clsPCollection<clsRata>& rate) {
    // Percentages typed wrong would bill each instalment wrong: only the
    // user knows whether to share the total by them anyway.
    const clsString percento = KindText(NumberKind::kPercent, somma);
    const clsString domanda = "Le rate sommano al " + percento + "%: le riproporziono a 100%?";
    // Asked again only when an instalment's share changes.
    clsString quote;
    for (int j = 0; j < rate.Count(); ++j)
        quote += Decimal(rate.Get(j)->idRata) + ":" +
                 clsString().SetDouble(rate.Get(j)->Percentuale) + " ";
    if (!Conferma(domanda, quote))
        return Rifiuta("le rate sommano al " + percento + "% invece che al 100%");
    return true;
}

bool clsRiparto::Conferma(const clsString& domanda, const clsString& impronta) {
    if (Risposte)
        if (const std::optional<bool> data = Risposte->Data(idRiparto, domanda, impronta)) {
            rispostaRicordata_ = !*data;
            return *data;
        }
    const bool si = AppMessageBox(domanda.c_str(), true, MB_YESNO | MB_ICONQUESTION) == IDYES;
    if (Risposte) Risposte->Ricorda(idRiparto, domanda, impronta, si);
    return si;
}

void clsRiparto::Avvisa(const clsString& avviso, const clsString& dati) {
    // The print page calculates at every build: said once about these data.
    if (Risposte && Risposte->Data(idRiparto, avviso, dati)) return;
    AppInformation((avviso + dati).c_str(), "");
    if (Risposte) Risposte->Ricorda(idRiparto, avviso, dati, true);
}

bool clsRiparto::RiproporzionaRate(const clsPCollection<clsRata>& rate, double somma) {
    // What the user agreed to is kept: the next calculation finds 100 and
    // asks no more.
    // This calculation shares by the percentages as typed: their shares of
    // their sum are the rescaled ones exactly, so equal remainders stay equal.
    for (int j = 0; j < rate.Count(); ++j) {
        const clsRata* rata = rate.Get(j);
        if (Archivio->SqlExecute("update " + clsString(tabelle::Nome(tabelle::Tabella::Rate)) +
                                 " set " + CAMPO(Rate, Percentuale) + "=" +
                                 clsString().SetDouble(rata->Percentuale * 100 / somma) +
                                 " where " + CAMPO(Rate, idRata) + "=" +
                                 Decimal(rata->idRata)) != 1)
            return false;
    }
    return true;
}

bool clsRiparto::VerificaImporti() {
    long double somma = 0;
    for (int i = 0; i < Calcoli.Count(); ++i) {
        const clsCalcolo& r = *Calcoli.Get(i);
        bool fuori = !(std::fabs(r.Totale) <= kMassimoImporto);
        for (int k = 0; k < r.Importi.Count() && !fuori; ++k)
            fuori = !(std::fabs(r.Importi.Get(k)->Importo) <= kMassimoImporto);
        if (fuori)
            return Rifiuta("un importo dell'interno " + NomeInterno(r.idInterno) +
                           " supera i valori che il programma pu\xF2 tenere");
        somma += r.Totale;
    }
    // Units each within bounds may still add up beyond them.
    if (!(std::fabs(somma) <= kMassimoImporto))
        return Rifiuta("il totale degli importi supera i valori che il programma pu\xF2 tenere");
    return true;
}

bool clsRiparto::Rifiuta(const clsString& motivo) {
    motivo_ = motivo;
    // The way to be asked again, where the No was given before.
    if (rispostaRicordata_) motivo_ += " (hai risposto No; \"Calcola riparto\" lo chiede di nuovo)";
    Calcoli.Clear({.deleteItems = true});
    VociAggiunte.Clear({.deleteItems = true});
    vociImposta_.clear();
    return false;
}

clsString clsRiparto::NomeInterno(int id) const {
    const clsInterno* interno = Interni.Get(id);
    if (interno && interno->Interno.Length() != 0) return interno->Interno;
    return "n. " + Decimal(id);
}

clsVoce* clsRiparto::VoceImposta(double iva) {
    for (const auto& [aliquota, voce] : vociImposta_)
        if (aliquota == iva) return voce;
    clsVoce* voce = NuovaVoce("Imposta", tvImposta, iva);
    vociImposta_.emplace_back(iva, voce);
    return voce;
}

void clsRiparto::CalcolaIva(clsCalcolo& riga) {
    // The rates of the row in the order their first cells come, each with
    // its base.
    std::vector<clsImporto> gruppi;
    const int celle = riga.Importi.Count();
    for (int i = 0; i < celle; ++i) {
        const clsImporto* cella = riga.Importi.Get(i);
        auto gruppo = std::find_if(gruppi.begin(), gruppi.end(),
                                   [&](const clsImporto& g) { return g.IVA == cella->IVA; });
        if (gruppo == gruppi.end()) gruppo = gruppi.insert(gruppi.end(), clsImporto({.IVA = cella->IVA}));
        gruppo->Imponibile += cella->Importo;
    }
    for (clsImporto& gruppo : gruppi) {
        gruppo.Voce = VoceImposta(gruppo.IVA);
        // The base is a sum of cents; the tax is rounded on the row, as
        // its cell prints.
        const std::int64_t imponibile = Centesimi(gruppo.Imponibile);
        gruppo.Imponibile = DaCentesimi(imponibile);
        gruppo.Importo = DaCentesimi(PercentualeCentesimi(imponibile, gruppo.IVA));
        riga.AggiungiCella(gruppo);
    }
}

void clsRiparto::RipartisciResiduo(std::int64_t centesimi) {
    clsVoce* voce = NuovaVoce("Residuo", tvResiduo, 0);
    const int righe = Calcoli.Count();
    // Each row's basis, as its cell shows it, and its weight, held as
    // exactly as the numbers it comes from.
    std::vector<double> basi(static_cast<size_t>(righe), 0.0);
    std::vector<Peso> pesi(static_cast<size_t>(righe), Peso::Intero(0));
    // A number that is no rule gives no basis; every rule of the table has
    // its case, and no default, so a rule added and left out here does not
    // build.
    const std::optional<RegolaResiduo> regola = RegolaDi(TipoResiduo);
    if (regola) {
        switch (regola->regola) {
        case enmRegolaResiduo::rrConsumo:
            // The billed consumptions are the consumptions of the period scaled
            // alike: in proportion to each meter's consumption over its days.
            for (int i = 0; i < righe; ++i) {
                const clsCalcolo& r = *Calcoli.Get(i);
                basi[i] = r.ConsumoInFattura;
                if (r.ConsumoInPeriodo > 0)
                    pesi[i] = Peso::Differenza(r.LetturaFinale, r.LetturaIniziale,
                                               static_cast<std::int64_t>(r.Giorni));
            }
            break;
        case enmRegolaResiduo::rrImporto:
            for (int i = 0; i < righe; ++i) {
                basi[i] = Calcoli.Get(i)->Totale;
                pesi[i] = Peso::Intero(Centesimi(basi[i]));
            }
            break;
        case enmRegolaResiduo::rrLettura: {
            const clsLettura* residuo = Letture.GetValue(2);
            int d = 0;
            int i = 0;
            while (residuo && d < residuo->Dettagli.Count() && i < righe) {
                const clsDettaglio* dettaglio = residuo->Dettagli.Get(d);
                clsCalcolo& r = *Calcoli.Get(i);
                if (dettaglio->idInterno == r.idInterno) {
                    r.LetturaResiduo = dettaglio->Lettura;
                    ++d;
                    ++i;
                } else if (dettaglio->idInterno < r.idInterno) {
                    ++d;
                } else {
                    ++i;
                }
            }
            for (int k = 0; k < righe; ++k) {
                basi[k] = Calcoli.Get(k)->LetturaResiduo;
                pesi[k] = Peso::Decimale(basi[k]);
            }
            break;
        }
        }
    }
    // The rows in the units' order: a cent between equal remainders goes
    // to the unit listed first. With nothing to share by, the bill still
    // has to be paid: the sharing gives equal parts.
    const std::vector<int> ordine = OrdineInterni();
    std::vector<Peso> inOrdine;
    inOrdine.reserve(ordine.size());
    for (const int i : ordine)
        inOrdine.push_back(pesi[i]);
    bool uguali = false;
    const std::vector<std::int64_t> parti = RipartisciCentesimi(centesimi, inOrdine, &uguali);
    if (uguali) {
        // What the rule found to share by: said in the summary.
        partiUguali_ = regola ? clsString(regola->senzaBase)
                              : "il modo di ripartire il residuo n. " + Decimal(TipoResiduo) +
                                    " non \xE8 previsto";
    }
    for (size_t k = 0; k < ordine.size(); ++k) {
        clsCalcolo& r = *Calcoli.Get(ordine[k]);
        r.AggiungiCella(clsImporto({.Voce = voce,
                                    .DueColonne = false,
                                    .Quantita = basi[ordine[k]],
                                    .Importo = DaCentesimi(parti[k])}));
    }
}

std::vector<int> clsRiparto::OrdineInterni() const {
    std::vector<int> ordine(static_cast<size_t>(Calcoli.Count()));
    std::iota(ordine.begin(), ordine.end(), 0);
    std::stable_sort(ordine.begin(), ordine.end(), [this](int a, int b) {
        const clsCalcolo* x = Calcoli.Get(a);
        const clsCalcolo* y = Calcoli.Get(b);
        return x->Ordine != y->Ordine ? x->Ordine < y->Ordine : x->idInterno < y->idInterno;
    });
    return ordine;
}

void clsRiparto::ScriviRate(clsCalcolo& riga, const clsPCollection<clsRata>& rate,
                            const TestiRate& testi, quilbase::clsCStrings& righe) {
    const clsInterno* dati = DatiDi(riga.idInterno);
    const int persona =
        dati ? dati->idPersona
             : Archivio->QueryInt(tabelle::Seleziona(COLONNA(Interni, idPersona),
                                                     COLONNA(Interni, idInterno), riga.idInterno),
                                  0);
    std::vector<double> percentuali;
    double somma = 0;
    for (int j = 0; j < rate.Count(); ++j) {
        percentuali.push_back(rate.Get(j)->Percentuale);
        somma += percentuali.back();
    }
    // The instalments add up to the total exactly, each within a cent of
    // its percentage; with no percentages the last carries it all.
    const std::int64_t totale = Centesimi(riga.Totale);
    std::vector<std::int64_t> importi(percentuali.size(), 0);
    if (std::fabs(somma) < kTolleranzaRate) {
        if (!importi.empty()) importi.back() = totale;
    } else {
        // Percentages stored after a rescale carry the tails of the
        // division (13,3333333333 of 10 over 75): remainders the same to a
        // millionth of a cent are equal, as the ones typed were.
        importi = RipartisciCentesimi(totale, percentuali, nullptr, kGranaRate);
    }
    const clsString interno = Decimal(riga.idInterno);
    const clsString pagante = Decimal(persona);
    for (int j = 0; j < rate.Count(); ++j) {
        righe.AddValue(testi.riparto, 1);
        righe.AddValue(interno, 1);
        righe.AddValue(pagante, 1);
        righe.AddValue(testi.rate[static_cast<size_t>(j)].first, 1);
        righe.AddValue(clsString().SetDouble(DaCentesimi(importi[j])), 1);
        righe.AddValue(testi.rate[static_cast<size_t>(j)].second, 1);
    }
}

clsRiparto::TestiRate clsRiparto::Testi(int idRiparto, const clsPCollection<clsRata>& rate) {
    TestiRate testi{Decimal(idRiparto), {}};
    for (int j = 0; j < rate.Count(); ++j)
        testi.rate.emplace_back(rate.Get(j)->Data.DateText(), Decimal(j + 1));
    return testi;
}
