// Tabelle: the application's tables and their columns as the schema
// (schema/Nimbraschema.def) declares them, for the records the calculation
// fills and the SQL texts it writes. A column is named in code as
// COLONNA(Riparti, idLetturaIniziale): its name comes from the identifier
// and is checked against the schema while compiling, so a column the
// schema lacks, or a table, does not build.
//
// Invariants:
//   1. Each field is declared with its type letter beside it (checked
//      while compiling), its key is its first field, and no table names a
//      field twice.
//   2. A column's place is its place among the table's declared fields,
//      from 0: Campo(t, Colonna(t, c).posto) is c.
//   3. A reference (kRiferimenti) is a field declared "name L>Table": it
//      holds the key of a row of a table the schema declares (checked while
//      compiling); the references come in the order of the tables and of
//      their fields.
#pragma once

#include "QuilBase/Clsstring.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace tabelle {

enum class Tabella : int {
#define NIMBRA_TABLE(name, ...) name,
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
};

// A text made while compiling from a table's declaration, ending with a NUL
// (its data() goes to the archive as it is).
template <std::size_t N> struct Testo {
    char c[N] = {};
    constexpr const char* data() const { return c; }
    constexpr std::string_view View() const { return std::string_view(c); }
};

// Whether a table's declaration is fields each written "name X", or
// "name X>Table" for one that refers to a row of Table: a name of no blank,
// one blank, one type letter, then a '>' and a name, the fields apart by
// commas.
constexpr bool BenDichiarati(std::string_view dichiarati) {
    while (true) {
        const std::size_t fine = dichiarati.find(',');
        const std::string_view campo = dichiarati.substr(0, fine);
        const std::size_t blank = campo.find(' ');
        if (blank == 0 || blank == std::string_view::npos || blank + 2 > campo.size() ||
            campo[blank + 1] == ' ' || campo[blank + 1] == '>')
            return false;
        const std::string_view riferita = campo.substr(blank + 2);
        if (!riferita.empty() && (riferita.size() < 2 || riferita[0] != '>' ||
                                  riferita.find_first_of(" >", 1) != std::string_view::npos))
            return false;
        if (fine == std::string_view::npos) return true;
        dichiarati.remove_prefix(fine + 1);
    }
}

// The fields' names of a declaration, "idTariffa,Ordine,...".
template <std::size_t N> constexpr Testo<N> SoloNomi(const char (&dichiarati)[N]) {
    Testo<N> nomi;
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (dichiarati[i] == ' ')
            while (i + 2 < N && dichiarati[i + 1] != ',')
                ++i; // the blank, the letter and what refers after it
        else
            nomi.c[n++] = dichiarati[i];
    }
    return nomi;
}

// The fields' type letters of a declaration, one a field in their order.
template <std::size_t N> constexpr Testo<N> SoloLettere(const char (&dichiarati)[N]) {
    Testo<N> lettere;
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (dichiarati[i] == ' ' && i + 2 < N) lettere.c[n++] = dichiarati[++i];
    return lettere;
}

// The tables the fields refer to, one a field apart by commas, empty for a
// field that refers to none: ",Tariffe,,,,,,,,Usi,...".
template <std::size_t N> constexpr Testo<N> SoloRiferite(const char (&dichiarati)[N]) {
    Testo<N> riferite;
    std::size_t n = 0;
    bool dopo = false; // past the field's '>'
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const char c = dichiarati[i];
        if (c == ',') {
            riferite.c[n++] = c;
            dopo = false;
        } else if (c == '>') {
            dopo = true;
        } else if (dopo) {
            riferite.c[n++] = c;
        }
    }
    return riferite;
}

// Each table's names and letters, as the archive's definition takes them.
namespace dichiarati {
#define NIMBRA_TABLE(name, fields, ...)                                                            \
    static_assert(BenDichiarati(fields), "a field of " #name " is not written \"name X\"");        \
    inline constexpr auto name##Campi = SoloNomi(fields);                                          \
    inline constexpr auto name##Lettere = SoloLettere(fields);                                      \
    inline constexpr auto name##Riferite = SoloRiferite(fields);
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
} // namespace dichiarati

struct Dichiarazione {
    std::string_view nome;
    // The fields, apart by commas.
    std::string_view campi;
    std::string_view lettere;
    // The key: the first field, numbered by the archive.
    std::string_view chiave;
    // The table each field refers to, apart by commas ("" none).
    std::string_view riferite;
};

inline constexpr Dichiarazione kTabelle[] = {
#define NIMBRA_TABLE(name, fields, key, ...)                                                       \
    {#name, dichiarati::name##Campi.View(), dichiarati::name##Lettere.View(), key,                 \
     dichiarati::name##Riferite.View()},
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
};

constexpr const Dichiarazione& Di(Tabella t) {
    return kTabelle[static_cast<int>(t)];
}

constexpr std::string_view Nome(Tabella t) {
    return Di(t).nome;
}

// How many fields the table declares.
constexpr std::size_t NumeroCampi(Tabella t) {
    std::size_t n = 1;
    for (char c : Di(t).campi)
        n += c == ',' ? 1 : 0;
    return n;
}

// The part at place posto of a text of parts apart by commas (an empty view
// past the last).
constexpr std::string_view Parte(std::string_view parti, std::size_t posto) {
    // By index, not find: a search that compares its pointers does not run
    // while compiling over the texts made from the declarations.
    std::size_t inizio = 0;
    for (std::size_t i = 0; i < parti.size() && posto > 0; ++i)
        if (parti[i] == ',') {
            --posto;
            inizio = i + 1;
        }
    if (posto > 0) return {};
    std::size_t fine = inizio;
    while (fine < parti.size() && parti[fine] != ',')
        ++fine;
    return parti.substr(inizio, fine - inizio);
}

// The table's field at place posto (an empty view past the last).
constexpr std::string_view Campo(Tabella t, std::size_t posto) {
    return Parte(Di(t).campi, posto);
}

// The place of the field named campo among the table's, or -1.
constexpr int Posto(Tabella t, std::string_view campo) {
    for (std::size_t i = 0; i < NumeroCampi(t); ++i)
        if (Campo(t, i) == campo) return static_cast<int>(i);
    return -1;
}

static_assert(
    [] {
        for (std::size_t k = 0; k < std::size(kTabelle); ++k) {
            const auto t = static_cast<Tabella>(k);
            if (NumeroCampi(t) != Di(t).lettere.size() || Campo(t, 0) != Di(t).chiave)
                return false;
            for (std::size_t i = 0; i < NumeroCampi(t); ++i)
                if (Campo(t, i).empty() || Posto(t, Campo(t, i)) != static_cast<int>(i))
                    return false;
        }
        return true;
    }(),
    "every table has one type letter a field, its key first and no field twice");

// The table named nome, none when the schema has no table of that name.
constexpr std::optional<Tabella> PerNome(std::string_view nome) {
    for (std::size_t k = 0; k < std::size(kTabelle); ++k)
        if (kTabelle[k].nome == nome) return static_cast<Tabella>(k);
    return std::nullopt;
}

// A reference: the field at place posto of tabella holds the key of a row
// of riferita (0: of none).
struct Riferimento {
    Tabella tabella;
    std::size_t posto;
    Tabella riferita;
};

namespace dettaglio {

// Calls fai(table, place, name of the table it refers to) for each field
// that refers to a table, in the order of the schema.
template <class Fai> constexpr void OgniRiferimento(Fai fai) {
    for (std::size_t k = 0; k < std::size(kTabelle); ++k) {
        const auto t = static_cast<Tabella>(k);
        for (std::size_t i = 0; i < NumeroCampi(t); ++i)
            if (const std::string_view riferita = Parte(Di(t).riferite, i); !riferita.empty())
                fai(t, i, riferita);
    }
}

constexpr std::size_t NumeroRiferimenti() {
    std::size_t n = 0;
    OgniRiferimento([&](Tabella, std::size_t, std::string_view) { ++n; });
    return n;
}

} // namespace dettaglio

static_assert(
    [] {
        bool ok = true;
        dettaglio::OgniRiferimento([&](Tabella t, std::size_t i, std::string_view riferita) {
            ok = ok && PerNome(riferita).has_value() && Di(t).lettere[i] == 'L';
        });
        return ok;
    }(),
    "every reference of the schema names a table the schema declares, from a field of type L");

// Every reference between the tables, in the order of the schema: a row
// being deleted takes with it the rows that refer to it.
inline constexpr auto kRiferimenti = [] {
    std::array<Riferimento, dettaglio::NumeroRiferimenti()> riferimenti{};
    std::size_t n = 0;
    dettaglio::OgniRiferimento([&](Tabella t, std::size_t i, std::string_view riferita) {
        const std::optional<Tabella> quale = PerNome(riferita);
        if (!quale) throw "the schema declares no such table";
        riferimenti[n++] = {t, i, *quale};
    });
    return riferimenti;
}();

// A declared column: its table, its name and its place.
struct Colonna {
    Tabella tabella;
    const char* nome;
    std::size_t posto;
};

// Only while compiling: a name the table lacks stops the build there.
consteval Colonna ColonnaDichiarata(Tabella t, const char* nome) {
    const int posto = Posto(t, nome);
    if (posto < 0) throw "the table declares no such column";
    return {t, nome, static_cast<std::size_t>(posto)};
}

// "a,b...": the names of columns, apart by commas, as a field list or a
// grid's hidden columns name them.
quilbase::clsString Campi(std::initializer_list<Colonna> campi);
quilbase::clsString Campi(std::span<const Colonna> campi);
// "<table>.<column>", as a join names it.
quilbase::clsString Qualificato(Colonna campo);

// "select * from <table>"
quilbase::clsString SelezionaTutto(Tabella t);
// "select * from <table> order by a,b...": columns of the table.
quilbase::clsString SelezionaTutto(Tabella t, std::initializer_list<Colonna> ordine);
// "select * from <table> where <column>=<valore>"
quilbase::clsString SelezionaTutto(Colonna dove, int valore);
// "select <column> from <table>"
quilbase::clsString Seleziona(Colonna campo);
// "select <campo> from <table> where <dove>=<valore>": both of one table.
quilbase::clsString Seleziona(Colonna campo, Colonna dove, int valore);
// "select a,b... from <table>": columns of one table.
quilbase::clsString Seleziona(std::initializer_list<Colonna> campi);
// " where <column>=<valore>"
quilbase::clsString Dove(Colonna dove, int valore);
// " and <column>=<valore>", after a where.
quilbase::clsString E(Colonna dove, int valore);
// " order by a,b..."
quilbase::clsString OrdinatoPer(std::initializer_list<Colonna> campi);
quilbase::clsString OrdinatoPer(std::span<const Colonna> campi);
// " left join <table of chiave> on <table>.<campo>=<table of chiave>.<chiave>"
quilbase::clsString UnisciA(Colonna campo, Colonna chiave);
// "insert into <table>(a,b...)": columns of one table; the values follow.
quilbase::clsString Inserisci(std::initializer_list<Colonna> campi);
// "update <table> set <column>=<valore>", the value as SQL writes it (a
// number's Decimal, a text's Quote); the where follows.
quilbase::clsString Aggiorna(Colonna campo, const quilbase::clsString& valore);
// "delete from <table> where <column>=<valore>"
quilbase::clsString Cancella(Colonna dove, int valore);
// The table's fields after its key, apart by commas, as an insert names them.
quilbase::clsString CampiDopoLaChiave(Tabella t);

} // namespace tabelle

// The column campo of the table tabella, both written as identifiers.
#define COLONNA(tabella, campo) (::tabelle::ColonnaDichiarata(::tabelle::Tabella::tabella, #campo))
// Its name, as the archive's field look-ups take it.
#define CAMPO(tabella, campo) (COLONNA(tabella, campo).nome)
// The table's name, likewise (a literal's, so it ends as a C text does).
#define TABELLA(tabella) (::tabelle::Nome(::tabelle::Tabella::tabella).data())
