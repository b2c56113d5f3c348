// Clsnimbra (schema): the application object, its global instance and the
// tables of a new archive.
#include "app/Clsnimbra.h"

#include "QuilBase/Clsstring.h"
#include "app/Nimbraschema.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Settings.h"
#include "table/Clstableinfo.h"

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
#define NIMBRA_TABLE(name, fields, letters, key, index, linked)                                    \
    {#name, fields, letters, key, index, linked},
#include "calc/Nimbraschema.def"
#undef NIMBRA_TABLE
};
static_assert(sizeof(kTables) / sizeof(kTables[0]) == kNimbraTableCount);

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
