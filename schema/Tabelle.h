// Tabelle: the application's tables and their columns as the schema
// (schema/Nimbraschema.def) declares them, for the records the calculation
// fills and the SQL texts it writes. A column is named in code as
// COLONNA(Riparti, idLetturaIniziale): its name comes from the identifier
// and is checked against the schema while compiling, so a column the
// schema lacks, or a table, does not build.
//
// Invariants:
//   1. A table's fields and its type letters are as many (checked while
//      compiling), its key is its first field, and no table names a field
//      twice.
//   2. A column's place is its place among the table's declared fields,
//      from 0: Campo(t, Colonna(t, c).posto) is c.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>

namespace tabelle {

enum class Tabella : int {
#define NIMBRA_TABLE(name, fields, letters, ...) name,
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
};

struct Dichiarazione {
    std::string_view nome;
    // The fields, apart by commas.
    std::string_view campi;
    std::string_view lettere;
    // The key: the first field, numbered by the archive.
    std::string_view chiave;
};

inline constexpr Dichiarazione kTabelle[] = {
#define NIMBRA_TABLE(name, fields, letters, key, ...) {#name, fields, letters, key},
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

// The table's field at place posto (an empty view past the last).
constexpr std::string_view Campo(Tabella t, std::size_t posto) {
    std::string_view resto = Di(t).campi;
    for (; posto > 0 && resto.find(',') != std::string_view::npos; --posto)
        resto.remove_prefix(resto.find(',') + 1);
    if (posto > 0) return {};
    return resto.substr(0, resto.find(','));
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
