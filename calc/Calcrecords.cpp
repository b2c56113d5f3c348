/*
 * Fills the plain records of an apportionment from archive queries, converts amounts to whole
 * cents and back, and builds the column headings of the items. Units and reading details are read
 * through column numbers found on the same select; the other records read by field name. A reading
 * and a tariff load their children while being constructed, so their own key has to be read first.
 * An amount cell holds a double and, optionally, exact cents, which take precedence whenever the
 * cell is rounded.
 */
#include "calc/Calcrecords.h"

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Numbertext.h"
#include "calc/Esatto.h"
#include "components/data/Zorvanarchive.h"
#include "components/data/Zorvanscope.h"

#include <cstddef>
#include <cstdint>

using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::Decimal;
using quilbase::KindText;
using quilbase::NumberKind;

namespace {

// Appends piece to text, putting separator between them only when both are
// non-empty.
void Accoda(clsString& text, const clsString& piece, const char* separator) {
    // Tested before piece is appended: afterwards text would no longer tell whether anything stood
    // in front.
    if (text.Length() != 0 && piece.Length() != 0) text += separator;
    text += piece;
}

} // namespace

// Passes through the integer count, so two amounts of the same cents come back as the same double.
double ArrotondaCentesimi(double x) {
    return DaCentesimi(Centesimi(x));
}

// Divides by 100 instead of multiplying by 0.01, which has no exact binary form: 235 cents give
// the double nearest 2.35.
double DaCentesimi(std::int64_t centesimi) {
    return static_cast<double>(static_cast<long double>(centesimi) / 100.0L);
}

std::int64_t Centesimi(double x) {
    return quilbase::RoundHalfAway(x, 100);
}

// The divisor 10000 is 100 for the percentage times 100 to turn cents into units, as Esatto's
// Centesimi starts from an amount in units: 1050 cents at 10 per cent make 1.05, so 105 cents.
std::int64_t PercentualeCentesimi(std::int64_t centesimi, double percentuale) {
    using esatti::Esatto;
    // The percentage as written (4,1 is 41 tenths, not the double below it).
    const std::optional<std::int64_t> esatti =
        (Esatto::Intero(centesimi) * Esatto::Decimale(percentuale) / Esatto::Intero(10000))
            .Centesimi();
    // Reached when the exact arithmetic has no answer: the caller still gets cents, rounded from
    // floating point.
    return esatti ? *esatti : quilbase::RoundHalfAway(static_cast<double>(centesimi), percentuale, 100);
}

// --- Records ---------------------------------------------------------------------

clsColonne::clsColonne(TZorvanArchive* a, int h, tabelle::Tabella tabella) : tabella_(tabella) {
    const std::size_t campi = tabelle::NumeroCampi(tabella);
    colonne_.reserve(campi);
    // The subscript operator indexes by a field's place in its table, so entries follow the
    // declared order and a lacking field still takes up its position.
    for (std::size_t i = 0; i < campi; ++i)
        colonne_.push_back(a->SqlGetFieldColumn(h, clsString(tabelle::Campo(tabella, i))));
}

clsColonne clsInterno::Colonne(TZorvanArchive* a, int h) {
    return clsColonne(a, h, tabelle::Tabella::Interni);
}

// Looks the columns up again at every call, so it suits a single row; a loop over a select should
// call Colonne once and use the other constructor.
clsInterno::clsInterno(TZorvanArchive* a, int h) : clsInterno(a, h, Colonne(a, h)) {}

clsInterno::clsInterno(TZorvanArchive* a, int h, const clsColonne& c) {
    idInterno = a->SqlGetIntFieldByColumn(h, c[COLONNA(Interni, idInterno)], kPlainField);
    idCondominio = a->SqlGetIntFieldByColumn(h, c[COLONNA(Interni, idCondominio)], kPlainField);
    Ordine = a->SqlGetIntFieldByColumn(h, c[COLONNA(Interni, Ordine)], kPlainField);
    Interno = a->SqlGetTextFieldByColumn(h, c[COLONNA(Interni, Interno)], kPlainField);
    Note = a->SqlGetTextFieldByColumn(h, c[COLONNA(Interni, Note)], kPlainField);
    idPersona = a->SqlGetIntFieldByColumn(h, c[COLONNA(Interni, idPersona)], kPlainField);
    idUso = a->SqlGetIntFieldByColumn(h, c[COLONNA(Interni, idUso)], kPlainField);
}

clsColonne clsDettaglio::Colonne(TZorvanArchive* a, int h) {
    return clsColonne(a, h, tabelle::Tabella::Dettagli);
}

clsDettaglio::clsDettaglio(TZorvanArchive* a, int h, const clsColonne& c,
                           const clsDateTime& dataLettura) {
    idDettaglio = a->SqlGetIntFieldByColumn(h, c[COLONNA(Dettagli, idDettaglio)], kPlainField);
    idLettura = a->SqlGetIntFieldByColumn(h, c[COLONNA(Dettagli, idLettura)], kPlainField);
    Ordine = a->SqlGetIntFieldByColumn(h, c[COLONNA(Dettagli, Ordine)], kPlainField);
    idInterno = a->SqlGetIntFieldByColumn(h, c[COLONNA(Dettagli, idInterno)], kPlainField);
    Lettura = a->SqlGetDoubleFieldByColumn(h, c[COLONNA(Dettagli, Lettura)], kPlainField);
    NumPersone = a->SqlGetDoubleFieldByColumn(h, c[COLONNA(Dettagli, NumPersone)], kPlainField);
    Data = a->SqlGetDateFieldByColumn(h, c[COLONNA(Dettagli, Data)], kPlainField);
    // The days between a unit's two readings are counted from these dates, and its consumption is
    // scaled by them.
    if (!Data.IsValid()) Data = dataLettura;
}

clsLettura::clsLettura(TZorvanArchive* a, int h) : Archivio(a) {
    if (a && h >= 0) {
        idLettura = a->SqlGetIntFieldByName(h, CAMPO(Letture, idLettura), kPlainField);
        idCondominio = a->SqlGetIntFieldByName(h, CAMPO(Letture, idCondominio), kPlainField);
        Data = a->SqlGetDateFieldByName(h, CAMPO(Letture, Data), kPlainField);
        UM = a->SqlGetTextFieldByName(h, CAMPO(Letture, UM), kPlainField);
        Note = a->SqlGetTextFieldByName(h, CAMPO(Letture, Note), kPlainField);
    }
    // Comes after the fields because the query needs idLettura and a detail without a date takes
    // Data. With idLettura still 0 it just empties the list.
    CaricaDettagli();
}

bool clsLettura::CaricaDettagli() {
    // The old details are deleted here, so pointers to them must not be kept across a reload.
    Dettagli.Clear({.deleteItems = true});
    if (!Archivio || idLettura == 0) return false;
    // clsRiparto shares the residual by walking these details and its rows side by side, both in
    // ascending idInterno; in another order units would be passed over.
    const TZorvanQueryHandle query(
        *Archivio, tabelle::SelezionaTutto(COLONNA(Dettagli, idLettura), idLettura) +
                       tabelle::OrdinatoPer({COLONNA(Dettagli, idInterno)}));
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
    idVoce = a->SqlGetIntFieldByName(h, CAMPO(Voci, idVoce), kPlainField);
    idTariffa = a->SqlGetIntFieldByName(h, CAMPO(Voci, idTariffa), kPlainField);
    Ordine = a->SqlGetIntFieldByName(h, CAMPO(Voci, Ordine), kPlainField);
    Tipo = a->SqlGetIntFieldByName(h, CAMPO(Voci, Tipo), kPlainField);
    Infinito = a->SqlGetIntFieldByName(h, CAMPO(Voci, Infinito), kPlainField) != 0;
    Riproporziona = a->SqlGetIntFieldByName(h, CAMPO(Voci, Riproporziona), kPlainField) != 0;
    PerNumPersone = a->SqlGetIntFieldByName(h, CAMPO(Voci, PerNumPersone), kPlainField) != 0;
    idUso = a->SqlGetIntFieldByName(h, CAMPO(Voci, idUso), kPlainField);
    Nome = a->SqlGetTextFieldByName(h, CAMPO(Voci, Nome), kPlainField);
    Formula = a->SqlGetTextFieldByName(h, CAMPO(Voci, Formula), kPlainField);
    const clsString minimi = a->SqlGetTextFieldByName(h, CAMPO(Voci, Minimi), kPlainField);
    const clsString massimi = a->SqlGetTextFieldByName(h, CAMPO(Voci, Massimi), kPlainField);
    // An empty text leaves the list without elements, which clsCalcolo::Calcola takes as the sign
    // to multiply Minimo and Massimo by the persons instead of picking one band per person count.
    if (minimi.Length() != 0) Minimi.SetText(minimi, ',', true, 0);
    if (massimi.Length() != 0) Massimi.SetText(massimi, ',', true, 0);
    Prezzo = a->SqlGetDoubleFieldByName(h, CAMPO(Voci, Prezzo), kPlainField);
    Minimo = a->SqlGetDoubleFieldByName(h, CAMPO(Voci, Minimo), kPlainField);
    Massimo = a->SqlGetDoubleFieldByName(h, CAMPO(Voci, Massimo), kPlainField);
    IVA = a->SqlGetDoubleFieldByName(h, CAMPO(Voci, IVA), kPlainField);
}

// Archivio stays null, so Intestazione puts no use before the name.
clsVoce::clsVoce(const clsString& nome, int tipo, double iva) : Tipo(tipo), Nome(nome), IVA(iva) {}

int clsVoce::NumeroColonne() const {
    // Must agree with DueColonne in the cells, since formulas name columns by letter: a band
    // followed by a fixed item takes A and B, and the fixed item C.
    return Tipo == tvFascia || Tipo == tvImposta ? 2 : 1;
}

clsString clsVoce::Intestazione() const {
    static const char kSezione[] = "\xA7";
    static const char kEuro[] = "\x80";
    clsString text;
    if (Archivio) {
        // A use whose name comes back empty gets no separator after it: the heading then begins
        // with Nome.
        text = idUso != 0 ? Archivio->QueryStr(
                                tabelle::Seleziona(COLONNA(Usi, Nome), COLONNA(Usi, idUso), idUso),
                                clsString())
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
        // Added directly, not through Accoda, so the line for the yearly and per-person notes is
        // opened even when neither applies.
        text += kSezione;
        if (Riproporziona) text += " all'anno";
        if (PerNumPersone) text += " per persona";
        // Each case adds as many tabs as NumeroColonne counts: here quantity and amount, for
        // tvImposta base and tax, otherwise the amount alone.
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
        idTariffa = a->SqlGetIntFieldByName(h, CAMPO(Tariffe, idTariffa), kPlainField);
        Ordine = a->SqlGetIntFieldByName(h, CAMPO(Tariffe, Ordine), kPlainField);
        Nome = a->SqlGetTextFieldByName(h, CAMPO(Tariffe, Nome), kPlainField);
        Data = a->SqlGetDateFieldByName(h, CAMPO(Tariffe, Data), kPlainField);
        Note = a->SqlGetTextFieldByName(h, CAMPO(Tariffe, Note), kPlainField);
    }
    // usi must be filled beforehand, as clsRiparto::Carica does by loading the units first; with
    // an empty set only the items of use 0 would enter Voci.
    CaricaVoci(usi);
}

bool clsTariffa::CaricaVoci(InsiemeUsi& usi) {
    Voci.Clear({.deleteItems = true});
    UsiVoci.clear();
    if (!Archivio || idTariffa == 0) return false;
    // This order decides the cells of every row and so the letters formulas use; idVoce settles
    // ties between items of equal Ordine and idUso.
    const TZorvanQueryHandle query(
        *Archivio, tabelle::SelezionaTutto(COLONNA(Voci, idTariffa), idTariffa) +
                       tabelle::OrdinatoPer(
                           {COLONNA(Voci, Ordine), COLONNA(Voci, idUso), COLONNA(Voci, idVoce)}));
    const int h = query.Get();
    while (!Archivio->SqlEof(h)) {
        const int uso = Archivio->SqlGetIntFieldByName(h, CAMPO(Voci, idUso), kPlainField);
        // Recorded before the filter, because clsRiparto needs the dropped items to check the
        // units' uses and to name items that bill nobody.
        UsiVoci.emplace_back(uso,
                             Archivio->SqlGetTextFieldByName(h, CAMPO(Voci, Nome), kPlainField));
        // With usi holding only 2, items of uses 0, 2 and 3 give two entries in Voci and three in
        // UsiVoci.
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
    // Exact cents left behind would bring the old amount back at the next Arrotonda.
    Esatti.reset();
}

void clsImporto::Somma(const clsImporto& other) {
    Quantita += other.Quantita;
    Imponibile += other.Imponibile;
    Importo += other.Importo;
    IVA += other.IVA;
    // The cents held belong to one addend, so Centesimi must round the new sum instead.
    Esatti.reset();
}

std::int64_t clsImporto::Centesimi() const {
    // The leading :: reaches the free function, which the member of the same name hides here.
    return Esatti ? *Esatti : ::Centesimi(Importo);
}

// Esatti is kept, so a cell that has it gives the same amount however often it is rounded.
double clsImporto::Arrotonda() {
    Importo = DaCentesimi(Centesimi());
    return Importo;
}
