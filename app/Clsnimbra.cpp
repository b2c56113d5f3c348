// Clsnimbra (schema): the application object, its global instance and the
// tables of a new archive.
#include "app/Clsnimbra.h"

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Settings.h"
#include "schema/Nimbraschema.h"
#include "schema/Regole.h"
#include "table/Clstableinfo.h"

#include <cstddef>
#include <string_view>

namespace {

struct TableRow {
    const char* name;
    const char* fields;
    const char* letters;
    const char* key;
    const char* index;
    const char* linked;
};

constexpr TableRow kTables[] = {
#define NIMBRA_TABLE(name, fields, key, index, linked)                                             \
    {#name, tabelle::dichiarati::name##Campi.data(), tabelle::dichiarati::name##Lettere.data(),     \
     key, index, linked},
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
};
static_assert(sizeof(kTables) / sizeof(kTables[0]) == kNimbraTableCount);

// The place of the first of chars in text from start, or its size. (A loop
// of its own: the library's searches do not run while compiling over the
// texts schema/Nimbraschema.h makes.)
constexpr std::size_t Trova(std::string_view text, std::string_view chars, std::size_t start = 0) {
    for (std::size_t i = start; i < text.size(); ++i)
        for (char c : chars)
            if (text[i] == c) return i;
    return text.size();
}

// Whether the linked fields of a table link column as the rule's choice
// (schema/Colonne.def) says: "<column>=<table>.<key>", a filter "?..." or
// none, then ":<shown>".
constexpr bool LinkedAsChosen(std::string_view linked, const tabelle::Scelta& scelta,
                              std::string_view column) {
    for (std::size_t start = 0; start < linked.size();) {
        const std::size_t end = Trova(linked, ",", start);
        const std::string_view link = linked.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = Trova(link, "=");
        if (link.substr(0, equals) != column) continue;
        const std::size_t dot = Trova(link, ".", equals), keyEnd = Trova(link, "?:", dot),
                          colon = Trova(link, ":", keyEnd);
        return link.substr(equals + 1, dot - equals - 1) == tabelle::Nome(scelta.mostrata.tabella) &&
               link.substr(dot + 1, keyEnd - dot - 1) == scelta.Chiave().nome &&
               colon < link.size() && link.substr(colon + 1) == scelta.mostrata.nome;
    }
    return false;
}

// A column a person chooses a key for is linked so in the archive, whose
// look-ups judge what is typed there.
static_assert(
    [] {
        for (const tabelle::Regola& r : tabelle::kRegole)
            if (r.scelta &&
                !LinkedAsChosen(kTables[static_cast<int>(r.colonna.tabella)].linked, *r.scelta,
                                r.colonna.nome))
                return false;
        return true;
    }(),
    "every choice of schema/Colonne.def is a link of the schema to the same table and column");

const TableRow& Row(NimbraTable table) {
    return kTables[static_cast<int>(table)];
}

} // namespace

// The settings are loaded here, before main: the frame's constructor reads
// the web settings for its start-up request, and the site is one of them.
clsNimbra Applicazione;

const char* NimbraTableName(NimbraTable table) {
    return Row(table).name;
}

const char* NimbraTableLinks(NimbraTable table) {
    return Row(table).linked;
}

// No widths, captions or formulas: each field gets the default width.
bool CreateNimbraTable(TZorvanArchive& archive, NimbraTable table) {
    const TableRow& t = Row(table);
    const zorvan::clsTableInfo info(nullptr, {.name = t.name,
                                              .fields = t.fields,
                                              .letters = t.letters,
                                              .keyFields = t.key,
                                              .defaultOrder = t.index,
                                              .folder = zorvan::clsArchivio::kUserFolder,
                                              .autoIncColumn = 0,
                                              .linkedFields = t.linked});
    return archive.CreateTable(info);
}

clsNimbra::clsNimbra() : clsVCLApplication("Nimbra", "NBX", Settings().web.site, false) {}

clsNimbra::~clsNimbra() = default;

// A new archive starts at release 38 on purpose: its first upgrade runs the
// steps from 38, finds every field in place and stamps the current release.
bool clsNimbra::CreateArchive() {
    TZorvanArchive* archive = Archive();
    if (!archive) return false;
    archive->SetUserRelease(kNewRelease);
    for (int t = 0; t < kNimbraTableCount; ++t)
        if (!CreateNimbraTable(*archive, static_cast<NimbraTable>(t))) return false;
    return true;
}
