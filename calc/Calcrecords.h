// Calcrecords: the plain records of an apportionment, filled from the current
// row of an archive query: a unit (clsInterno), a reading with its per-unit
// values (clsLettura, clsDettaglio), a tariff with its items (clsTariffa,
// clsVoce), one amount cell of a unit's row (clsImporto) and one instalment
// (clsRata); and the cents rounding every amount goes through (the sharing of
// a sum of cents among rows that keeps every cent is calc/Ripartizione.h).
//
// The records read the archive only through the archive component's
// interface, always at the query's current row with array index -1. A
// negative query handle gives a record with every field 0, false or empty.
//
// Invariants:
//   1. A reading owns its details and a tariff its items; amount cells are
//      values, items of cells are never owned by the cell.
//   2. Synthetic items (kinds 7 to 9) have no archive and every field at its
//      default but their name, kind and VAT rate.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "schema/Tabelle.h"
#include "schema/Tipivoce.h"
#include "table/Cellheap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class TZorvanArchive;

// The column numbers of a select's fields, looked up once for every field
// the table declares: every row is then read by number, not by its fields'
// names again. A field the select lacks has -1, which reads as a field
// lacking by name reads.
class clsColonne {
public:
    clsColonne(TZorvanArchive* archive, int handle, tabelle::Tabella tabella);
    // A column of another table than the select's reads as lacking.
    int operator[](const tabelle::Colonna& campo) const {
        return campo.tabella == tabella_ ? colonne_[campo.posto] : -1;
    }

private:
    tabelle::Tabella tabella_;
    std::vector<int> colonne_;
};

// Rounds to cents by money's one rule (quilbase::RoundHalfAway): halves away
// from zero (2.345 -> 2.35, -2.345 -> -2.35), 1.005, stored just below the
// half, lifted to 1.01.
double ArrotondaCentesimi(double x);

// An amount in whole cents, rounded as ArrotondaCentesimi rounds it.
std::int64_t Centesimi(double x);

// Whole cents as the amount cells hold them: Centesimi(DaCentesimi(c)) is c
// when CentesimiStabili(c).
double DaCentesimi(std::int64_t centesimi);

// Whether an amount of these cents, held as DaCentesimi gives it, rounds to
// the same cents and so stays as it is: below 2^50 cents the amount times
// 100 is within a tenth of a cent of them. Near 2^53 cents, where doubles
// are a cent apart, some amounts do not.
constexpr bool CentesimiStabili(std::int64_t centesimi) {
    return centesimi < (std::int64_t{1} << 50) && centesimi > -(std::int64_t{1} << 50);
}

// The percentage of an amount of cents, in cents rounded the same way;
// worked out exactly from the cents, so a half cent of a large amount is
// still one.
std::int64_t PercentualeCentesimi(std::int64_t centesimi, double percentuale);

class clsInterno {
public:
    clsInterno(TZorvanArchive* archive, int handle);
    // Reads by the columns Colonne found on the same select.
    clsInterno(TZorvanArchive* archive, int handle, const clsColonne& colonne);
    static clsColonne Colonne(TZorvanArchive* archive, int handle);

    std::int32_t idInterno = 0;
    std::int32_t idCondominio = 0;
    std::int32_t Ordine = 0;
    quilbase::clsString Interno;
    quilbase::clsString Note;
    std::int32_t idPersona = 0;
    std::int32_t idUso = 0;
};

class clsDettaglio {
public:
    // An invalid stored date takes dataLettura. Reads by the columns
    // Colonne found on the same select.
    clsDettaglio(TZorvanArchive* archive, int handle, const clsColonne& colonne,
                 const quilbase::clsDateTime& dataLettura);
    static clsColonne Colonne(TZorvanArchive* archive, int handle);

    std::int32_t idDettaglio = 0;
    std::int32_t idLettura = 0;
    std::int32_t Ordine = 0;
    std::int32_t idInterno = 0;
    double Lettura = 0;
    double NumPersone = 0;
    quilbase::clsDateTime Data;
};

class clsLettura {
public:
    clsLettura(TZorvanArchive* archive, int handle);

    // The reading's details in ascending idInterno; true when any.
    bool CaricaDettagli();

    TZorvanArchive* Archivio;
    std::int32_t idLettura = 0;
    std::int32_t idCondominio = 0;
    quilbase::clsDateTime Data;
    quilbase::clsString UM;
    quilbase::clsString Note;
    quilbase::clsPCollection<clsDettaglio> Dettagli{1};
};

class clsVoce {
public:
    // A synthetic item: no archive, every field at its default.
    clsVoce() = default;
    clsVoce(TZorvanArchive* archive, int handle);
    clsVoce(const quilbase::clsString& nome, int tipo, double iva);

    // 2 for bands and VAT items, else 1.
    int NumeroColonne() const;
    // The column heading: lines separated by the section sign (0xA7), print
    // columns by a tab; "#um#" marks the unit of measure.
    quilbase::clsString Intestazione() const;

    TZorvanArchive* Archivio = nullptr;
    std::int32_t idVoce = 0;
    std::int32_t idTariffa = 0;
    std::int32_t Ordine = 0;
    std::int32_t idUso = 0;
    std::int32_t Tipo = 0;
    quilbase::clsString Nome;
    double Prezzo = 0;
    double Minimo = 0;
    double Massimo = 0;
    bool Infinito = false;
    bool Riproporziona = false;
    bool PerNumPersone = false;
    quilbase::clsString Formula;
    double IVA = 0;
    quilbase::clsCInts Minimi;
    quilbase::clsCInts Massimi;
};

// The distinct uses of a condominium's units, keyed by the value.
using InsiemeUsi = quilbase::clsCollection<int, int>;

class clsTariffa {
public:
    clsTariffa(TZorvanArchive* archive, int handle, InsiemeUsi& usi);

    // Items of use 0 or of a use in usi, in Ordine, idUso, idVoce; true
    // when any. UsiVoci lists every item.
    bool CaricaVoci(InsiemeUsi& usi);

    TZorvanArchive* Archivio;
    std::int32_t idTariffa = 0;
    std::int32_t Ordine = 0;
    quilbase::clsString Nome;
    quilbase::clsDateTime Data;
    quilbase::clsString Note;
    quilbase::clsPCollection<clsVoce> Voci{1};
    // The use and the name of every item of the tariff, in the items' order,
    // those Voci leaves out included.
    std::vector<std::pair<std::int32_t, quilbase::clsString>> UsiVoci;
};

class clsImporto {
public:
    // A new cell's values, written by name: clsImporto({.Voce = v, .Importo = 5}).
    struct Valori {
        clsVoce* Voce = nullptr;
        bool DueColonne = true;
        double Quantita = 0;
        double Importo = 0;
        double IVA = 0;
        bool IsTotale = false;
    };

    clsImporto() = default;
    explicit clsImporto(const Valori& v)
        : Voce{v.Voce}, Quantita{v.Quantita}, Importo{v.Importo}, IVA{v.IVA},
          DueColonne{v.DueColonne}, IsTotale{v.IsTotale} {}
    clsImporto(const clsImporto&) = default;
    clsImporto& operator=(const clsImporto&) = default;

    // The four numbers to 0 and no exact cents; item and flags kept.
    void Azzera();
    // Adds the four numbers of the other cell, the rate included; the sum
    // has no exact cents of its own.
    void Somma(const clsImporto& other);
    // Importo rounded to cents (to Esatti when there are); answers it.
    double Arrotonda();
    // The cents of Importo, worked out exactly from the numbers as written
    // and rounded half away from zero on that value, where the calculation
    // could; Importo then holds them once rounded. None for a formula's
    // result, which keeps the rounding of its number.
    std::int64_t Centesimi() const;

    // The flags after the numbers: a row holds a cell per item, and the
    // cells of ten thousand rows are made at once.
    clsVoce* Voce = nullptr;
    double Quantita = 0;
    double Imponibile = 0;
    double Importo = 0;
    double IVA = 0;
    std::optional<std::int64_t> Esatti;
    bool DueColonne = true;
    bool IsTotale = false;
};

// The cells of a row, held in one block (a row's are allocated once, not
// one by one) of the cell heap: the first calculation of a process makes
// those of every unit at once, and the heap makes its pages present a page
// of 64 KiB at a time instead of one fault per 4 KiB (Cellheap.h). Get
// answers null for an index that is no cell; a cell's address holds until
// the next AddValue or Clear.
class clsCelle {
public:
    int Count() const { return static_cast<int>(celle_.size()); }
    clsImporto* Get(int index) {
        return index >= 0 && index < Count() ? &celle_[static_cast<std::size_t>(index)] : nullptr;
    }
    const clsImporto* Get(int index) const {
        return index >= 0 && index < Count() ? &celle_[static_cast<std::size_t>(index)] : nullptr;
    }
    // Index of the first of n copies of cella.
    int AddValue(const clsImporto& cella, int n) {
        if (n < 1) return -1;
        const int first = Count();
        celle_.insert(celle_.end(), static_cast<std::size_t>(n), cella);
        return first;
    }
    // Room for n cells in all.
    void SetCapacity(int n) { celle_.reserve(static_cast<std::size_t>(std::max(n, 0))); }
    // No cells; the room stays.
    void Clear() { celle_.clear(); }

private:
    std::vector<clsImporto, zorvan::cellheap::Allocator<clsImporto>> celle_;
};

struct clsRata {
    // No date and no share of the total: a row left empty, which is no
    // instalment (neither billed nor counted).
    static bool Vuota(const quilbase::clsDateTime& data, double percentuale) {
        return data.HasNoDate() && percentuale == 0;
    }

    std::int32_t idRata = 0;
    quilbase::clsDateTime Data;
    double Percentuale = 0;
};
