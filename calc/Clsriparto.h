// Clsriparto: one apportionment of a condominium's water bill (clsRiparto)
// and its calculation rows (clsCalcolo).
//
// clsRiparto loads the bill, the condominium's texts, its units, the three
// readings (initial, final, residual) and the tariff through the archive
// component, then Calcola pairs the units' readings into rows, computes
// consumptions and item amounts in three passes, adds one VAT cell per rate,
// shares the residual, builds the totals row and writes each unit's
// instalments to TotaliRate. The prints read the results afterwards.
// Calcola refuses a bill it cannot share honestly rather than print a wrong
// one: the caller shows Motivo after its own "cannot compute" message. Each
// unit's two values are paired by the unit: a unit missing from a reading is
// left out alone, and named (Esclusi), never shifting the others.
//
// Invariants:
//   1. After loading, Letture holds exactly three readings: 0 initial,
//      1 final, 2 residual (an id of 0 gives a reading without details).
//   2. Every row of one apportionment has the same cells in the same order;
//      after Calcola the totals row is last and the others are sorted by
//      the units' Ordine.
//   3. Every amount is whole cents, kept so in the stored totals: item
//      cells are rounded one by one, a VAT cell is its rate of the row's
//      taxable cents rounded to cents, and the residual's cents are shared
//      by largest remainder, worked out exactly from the numbers the weights
//      come from (calc/Ripartizione.h: a cent between remainders that are
//      equal goes to the unit first by Ordine, then idInterno). A row's
//      Totale is exactly the sum of its cells, and the totals row's cells
//      are the columns' sums. The totals row holds no sums of the units'
//      readings, consumptions or persons: a print that shows them sums its
//      own columns from the rows. Each unit's instalments share its Totale
//      by largest remainder over their percentages (ties by their order):
//      they add up to it exactly, none is negative from rounding, and
//      TotaliRate holds those cents. Percentages that do not add up to 100
//      are rescaled only after the user says Yes; adding up to 0, they
//      leave it all to the last instalment, without a question.
//   4. No amount is ever NaN: a billed quantity over a period without any
//      consumption gives billed consumptions of 0.
//   5. The residual is the bill rounded to cents less the amounts, a whole
//      number of cents: a residual item is made only when it is not 0, so a
//      bill and amounts under half a cent apart make none. Residuo keeps the
//      difference before rounding either way.
//   6. A unit's persons are used as an integer only through PersoneIntere.
//   7. A refused calculation (Motivo) writes nothing and keeps no rows: a
//      billed period without its start or its end, or ending before it starts,
//      a bill of 0 or less or beyond kMassimoImporto, an initial or final
//      reading without its date, a detail of the initial or final reading whose
//      unit is gone or whose unit the reading already holds, a tariff that is
//      gone or an item of it whose use is gone (use 0 is every use), an item of
//      a kind the program does not know, a formula that reads a column its row
//      has not reached yet (its own or a later item's), a unit the tariff
//      cannot bill as its use asks (VerificaUsi: the message names the use, the
//      unit and the tariff), a computed amount or a sum of the units' totals
//      beyond kMassimoImporto, a reading below the one before that the user did
//      not confirm (the question names the unit), an instalment with a share
//      and no due date (named by its place in the list), or instalment
//      percentages adding up to neither 100 nor 0 that the user would not have
//      rescaled, or instalments the archive would not take (those of before
//      stay); the default answer of each question is No.
//   8. When there is at least one row, the rows' totals add up to the bill's
//      Totale rounded to cents, exactly: a residual whose rule has nothing to
//      share by (no billed consumption, amounts adding up to 0, residual
//      values adding up to 0, or a rule not known) is shared in equal parts,
//      and ResiduoInPartiUguali says why. The rule by the residual reading
//      with no reading chosen is refused when there is a residual.
//   9. With Risposte set, a question answered before about the same data
//      is not asked again: the answer kept there holds (calc/Risposte.h);
//      a notice said before about the same data is not said again.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "calc/Calcrecords.h"
#include "calc/Esatto.h"
#include "table/Cellheap.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TZorvanArchive;
class clsRiparto;
class clsRisposte;

class clsCalcolo {
public:
    // A row for each unit, made by the ten thousand at once (Calcrecords.h).
    ZORVAN_CELLHEAP_OPERATORS

    clsCalcolo(clsRiparto* riparto, int idInterno, double letturaIniziale, double letturaFinale,
               const quilbase::clsDateTime& dataIniziale, const quilbase::clsDateTime& dataFinale,
               double numPersone, bool isTotale);

    // Consumo and ConsumoInPeriodo; answers the latter.
    double ConsumoPeriodo();
    // ConsumoInPeriodo worked out exactly.
    esatti::Esatto ConsumoInPeriodoEsatto() const { return consumoInPeriodo_.Di(ConsumoInPeriodo); }
    // ConsumoInFattura and ConsumoAnnuo, once the period total is known.
    void ConsumoFatturato();
    // One cell per tariff item; answers Totale.
    double CalcolaImporti();
    // A copy of the cell, or a default cell.
    clsImporto GetImporto(int index) const;
    void ArrotondaImporti();
    // Cells rounded, Totale their sum; answers it.
    double CalcolaTotale();
    // Appends the cell and makes Totale what CalcolaTotale would, the cells
    // before it being as the last CalcolaTotale left them.
    void AggiungiCella(const clsImporto& cella);

    clsRiparto* Riparto;
    std::int32_t Ordine = 0;
    std::int32_t idInterno;
    double LetturaIniziale;
    double LetturaFinale;
    double NumPersone;
    quilbase::clsDateTime DataIniziale;
    quilbase::clsDateTime DataFinale;
    double Giorni = 1;
    double Consumo = 0;
    double ConsumoInPeriodo = 0;
    double ConsumoInFattura = 0;
    double ConsumoAnnuo = 0;
    double LetturaResiduo = 0;
    double Totale = 0;
    std::int32_t idUso = 0;
    bool IsTotale;
    clsCelle Importi;

private:
    // The cell of one item on this row.
    clsImporto Calcola(clsVoce& voce);
    // The formula item's value for this row.
    double ValutaFormula(const clsVoce& voce);
    // What the formulas of the row read: the values of the columns of the
    // first celleScritte_ cells (named by NomeColonna) and the sum of their
    // amounts. CalcolaImporti starts them again.
    std::vector<double> valoriCelle_;
    int celleScritte_ = 0;
    double totaleCelle_ = 0;
    double Riproporziona(const clsVoce& voce, double importo) const;
    // The cents of an amount worked out exactly, prorated as Riproporziona
    // prorates it; none when it is no number or beyond cents.
    std::optional<std::int64_t> CentesimiEsatti(const clsVoce& voce,
                                                const esatti::Esatto& importo) const;
    // The consumptions as ConsumoPeriodo and ConsumoFatturato work them
    // out, exactly from the readings, days and quantity as written.
    esatti::Misura consumoInPeriodo_;
    esatti::Misura consumoInFattura_;
    esatti::Misura consumoAnnuo_;
    // The cells' cents as the last CalcolaTotale summed them, and whether
    // every cell then held few enough cents to stay as it is when rounded
    // again: then a cell appended adds its own cents to the sum.
    long double centesimi_ = 0;
    bool stabili_ = false;
};

// Rows by the units' display order; a null row first.
int ConfrontaOrdine(const clsCalcolo* a, const clsCalcolo* b);

// The most persons a unit counts as a whole number.
inline constexpr int kMassimoPersone = std::numeric_limits<std::int32_t>::max();
// The largest amount the calculation holds to the cent: amounts are doubles,
// whose cents are exact only up to 2^53 of them.
inline constexpr double kMassimoImporto = 0x1p53 / 100;

// A unit's persons as a whole number: truncated and clamped to
// 0 … kMassimoPersone; NaN counts as 0.
int PersoneIntere(double numPersone);

class clsRiparto {
public:
    clsRiparto(TZorvanArchive* archivio, int idRiparto);
    clsRiparto(const clsRiparto&) = delete;
    clsRiparto& operator=(const clsRiparto&) = delete;
    virtual ~clsRiparto();

    // True when the apportionment can be computed.
    bool Carica();
    // Deletes the details without unit and value; whether the archive did.
    bool PulisciDettagli();
    bool CaricaInterni();
    bool CaricaLetture();
    bool CaricaTariffa();
    // Loads and computes; false when loading failed or the calculation was
    // refused: nothing computed, TotaliRate untouched, Motivo says why.
    bool Calcola();
    // Why the last Calcola refused, in Italian, naming the unit where there is
    // one; empty after a success or when the apportionment could not be loaded.
    const quilbase::clsString& Motivo() const { return motivo_; }
    // The units Calcola left out for want of a reading, in the units' order,
    // each as it is said: "Scala A non ha la lettura finale".
    std::vector<quilbase::clsString> Esclusi;
    // Esclusi in one text, a line each: the first of them, then how many
    // more ("e altri 3"); empty when none.
    quilbase::clsString ElencoEsclusi() const;
    // The items of the tariff that no billed unit pays, by use in the order
    // the tariff names them: the use's name and its items' names. Filled by
    // a Calcola that billed some unit.
    struct VociDiUso {
        quilbase::clsString uso;
        std::vector<quilbase::clsString> voci;
    };
    std::vector<VociDiUso> VociSenzaInterni;
    // VociSenzaInterni in one text: "V1, V2 (uso Ogni uso); V3 (uso
    // Commerciale)"; and how many items it names.
    quilbase::clsString ElencoVociSenzaInterni() const;
    int ContaVociSenzaInterni() const;
    // The formula items that could not be worked out for some units, which
    // pay 0 for them (a parameter the unit lacks, a division by zero): the
    // item, why, and the units in the order of the rows. Filled by Calcola.
    struct FormulaFallita {
        quilbase::clsString voce;
        quilbase::clsString perche;
        std::vector<quilbase::clsString> interni;
        std::int32_t idVoce = 0;
    };
    std::vector<FormulaFallita> FormuleFallite;
    // FormuleFallite in one text, an item a line: "Extra (A*MQ) per Scala A e
    // Scala B: manca il parametro MQ"; empty when none.
    quilbase::clsString ElencoFormuleFallite() const;
    // Why the last Calcola shared the residual in equal parts instead of by
    // its rule (TipoResiduo), which found nothing to share by: "nessun
    // interno ha un consumo fatturato"; empty when the rule shared it, or
    // there was none.
    const quilbase::clsString& ResiduoInPartiUguali() const { return partiUguali_; }
    // The last Calcola was refused by a No kept in Risposte: said when it
    // was given, it need not be said again in a box.
    bool RispostaRicordata() const { return rispostaRicordata_; }
    // Where the answers to the questions are kept beyond this calculation,
    // or null: then every calculation asks.
    clsRisposte* Risposte = nullptr;

    TZorvanArchive* Archivio;
    std::unique_ptr<clsTariffa> Tariffa;
    std::int32_t idRiparto;
    std::int32_t idCondominio = 0;
    std::int32_t idTariffa = 0;
    std::int32_t idLetturaIniziale = 0;
    std::int32_t idLetturaFinale = 0;
    std::int32_t idLetturaResiduo = 0;
    quilbase::clsDateTime Data;
    quilbase::clsDateTime DataInizio;
    quilbase::clsDateTime DataFine;
    double Totale = 0;
    double Qta = 0;
    std::int32_t TipoResiduo = 0;
    quilbase::clsStrings Variabili;
    double Giorni = 0;
    double GiorniAnno = 365.0;
    double Residuo = 0;
    double TotaleImporti = 0;
    double TotaleConsumoInPeriodo = 0;
    double TotaleConsumoInFattura = 0;
    // The same two totals worked out exactly, from which the rows' money is.
    esatti::Misura TotaleConsumoInPeriodoEsatto;
    esatti::Misura TotaleConsumoInFatturaEsatto;
    InsiemeUsi Usi{true};
    // By idInterno, ascending and marked sorted once loaded: Get halves.
    quilbase::clsCollection<clsInterno, int> Interni{true};
    quilbase::clsCollection<clsLettura, int> Letture{true};
    quilbase::clsPCollection<clsCalcolo> Calcoli{1};
    quilbase::clsPCollection<clsVoce> VociAggiunte{1};

    // The loaded unit, for the fields the rows read (idUso, Ordine,
    // idPersona): what "select * from Interni where idInterno=<id>" answers
    // for it; null when the apportionment has no such unit (the caller then
    // asks the archive itself).
    const clsInterno* DatiDi(int idInterno) const;
    // The (Nome, Valore) pairs of "select * from Parametri where
    // idInterno=<id>", in its order, Valore as the calculation writes numbers
    // (TestoNumero); read for all units in one select, at the first call of a
    // calculation.
    using Parametro = std::pair<quilbase::clsString, quilbase::clsString>;
    using Parametri = std::vector<Parametro, zorvan::cellheap::Allocator<Parametro>>;
    const Parametri& ParametriDi(int idInterno);
    // The spreadsheet name of a column counted from 1 ("A", … "Z", "AA"),
    // the name a formula reads a cell by; made once per apportionment.
    const quilbase::clsString& NomeColonna(int colonna);
    // Sets the formulas' variable nome to valore as text, unless this row
    // already left it so: posto is the variable's own place (PREZZO,
    // TOTALE, LETTURA, NUMPERSONE, GIORNI, then the columns from
    // kVariabiliFisse). A formula's own settings go into its scope, which
    // is dropped after it, so nothing else changes them within a row; a
    // tariff whose formulas may clear every scope has each written always.
    static constexpr std::size_t kVariabiliFisse = 5;
    void ScriviVariabile(std::size_t posto, const quilbase::clsString& nome, double valore);
    // A formula item that could not be worked out for the unit, which pays
    // 0 for it: kept for FormuleFallite, why in a person's words.
    void FormulaNonCalcolata(const clsVoce& voce, int idInterno, const quilbase::clsString& perche);
    // Whether a row's formulas want a scope of variables of the row's own,
    // dropped after it (the tariff has formula items); each call starts the
    // record of what ScriviVariabile wrote again, for a new row.
    bool VariabiliDiRiga();

private:
    // The synthetic item, kept in VociAggiunte.
    clsVoce* NuovaVoce(const char* nome, int tipo, double iva);
    // The VAT item of the rate, one for every row that has it (made by
    // NuovaVoce at its first row; forgotten with VociAggiunte).
    clsVoce* VoceImposta(double iva);
    std::vector<std::pair<double, clsVoce*>> vociImposta_;
    // One VAT cell per rate of the row, in cents; the row's total again.
    void CalcolaIva(clsCalcolo& riga);
    // A cell of its share of centesimi on every row, by the residual's rule.
    void RipartisciResiduo(std::int64_t centesimi);
    // The indexes of Calcoli in the units' order: Ordine, then idInterno.
    std::vector<int> OrdineInterni() const;
    // The texts that every unit's instalments share: the apportionment's id,
    // then each instalment's date and its order.
    struct TestiRate {
        quilbase::clsString riparto;
        std::vector<std::pair<quilbase::clsString, quilbase::clsString>> rate;
    };
    static TestiRate Testi(int idRiparto, const quilbase::clsPCollection<clsRata>& rate);
    // Appends the row's instalments to righe, the values of one TotaliRate
    // row after another: idRiparto, idInterno, idPersona, Data, Importo, Ordine.
    void ScriviRate(clsCalcolo& riga, const quilbase::clsPCollection<clsRata>& rate,
                    const TestiRate& testi, quilbase::clsCStrings& righe);
    // False, with the reason kept, when the bill, the readings or the tariff
    // cannot be computed.
    bool VerificaDati();
    // A row for every unit with a value in both readings, paired by the unit,
    // in ascending idInterno; the others named in Esclusi, spaiati set when
    // one of them has a value in one reading and the other reading has
    // values of other units. False, with the reason kept,
    // when a reading holds two values of one unit.
    bool AccoppiaLetture(bool& spaiati);
    // Fills VociSenzaInterni from the rows made.
    void TrovaVociSenzaInterni();
    // False, with the reason kept, at the first item of the tariff of a
    // kind the program does not know, or whose formula reads a column its
    // row has not reached. Reads the uses' names into usi_.
    bool VerificaVoci();
    // False, with the reason kept, at the first formula item that no unit
    // can work out: one that cannot be read, or that reads a name that is
    // no column of the tariff, no value of the row, no parameter of any
    // unit and nothing the archive defines. Run on the variables as the
    // calculation starts them.
    bool VerificaFormule();
    // False, with the reason kept, at the first formula item that could be
    // worked out for none of the units it reaches (FormuleFallite names
    // them all).
    bool VerificaFormuleCalcolate();
    // False, with the reason kept, at the first row in the units' order that
    // the tariff cannot bill as its use asks, in a tariff that names uses
    // (one whose items are all for every use, or that has none, bills every
    // unit alike): a unit whose use is gone; whose use has no item of its
    // own and the tariff none of every use; or whose use has a copy by name
    // among the tariff's (the tariff's items of that name went to the copy,
    // "accorpa gli usi duplicati").
    bool VerificaUsi();
    // Asks about each row whose final reading is below its initial one; false,
    // with the reason kept, at the first No.
    bool ConfermaLetture();
    // Whether rate instalments whose percentages add up to somma are to be
    // rescaled: some, and a sum neither 100 nor 0.
    static bool RateDaRiproporzionare(int rate, double somma);
    // Asks whether to rescale the instalments to 100; false, with the reason
    // kept, unless Yes.
    bool ConfermaRate(double somma, const quilbase::clsPCollection<clsRata>& rate);
    // The question (Yes and No, No the default) unless Risposte holds its
    // answer about these data; the answer is kept there. True for Yes.
    bool Conferma(const quilbase::clsString& domanda, const quilbase::clsString& impronta);
    // The notice (an information box, its text what followed by the data it
    // speaks of) unless Risposte holds that it was said about these data.
    void Avvisa(const quilbase::clsString& avviso, const quilbase::clsString& dati);
    // Stores the instalments' percentages rescaled to 100, the ones in
    // memory kept as typed: only when the calculation goes through. False
    // at the first percentage the archive did not take.
    bool RiproporzionaRate(const quilbase::clsPCollection<clsRata>& rate, double somma);
    // False, with the reason kept, when a computed amount, or the sum of the
    // units' totals, is beyond kMassimoImporto.
    bool VerificaImporti();
    // Forgets the parameters read for the last calculation.
    void DimenticaLetti();
    // The uses' names by their keys, as VerificaVoci read them.
    std::unordered_map<int, quilbase::clsString> usi_;
    std::unordered_map<int, Parametri> parametri_;
    bool parametriLetti_ = false;
    std::vector<quilbase::clsString> nomiColonne_;
    // The bits of the value each variable's place was last set to.
    std::vector<std::optional<std::uint64_t>> variabiliScritte_;
    // Whether no formula of the tariff can clear the variables set for it.
    bool variabiliFidate_ = false;
    // Whether the tariff has formula items.
    bool formule_ = false;
    // Keeps the reason, drops what was computed; false.
    bool Rifiuta(const quilbase::clsString& motivo);
    // The unit's label, or its number when it has none.
    quilbase::clsString NomeInterno(int idInterno) const;

    quilbase::clsString motivo_;
    quilbase::clsString partiUguali_;
    bool rispostaRicordata_ = false;
};
