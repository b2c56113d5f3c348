// Nimbratables: the application's own tables (schema/Nimbraschema.def), made
// in an archive the way a new archive of the program makes them, for the
// harnesses that read outside bytes into them.
#pragma once

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "schema/Nimbraschema.h"
#include "table/Clstableinfo.h"

#include <string_view>

namespace fuzzing {

// Makes the named tables of the schema (all when names is empty), as
// CreateNimbraTable does; false when one is refused.
inline bool AddNimbraTables(zorvan::clsArchivio& archive,
                            std::initializer_list<std::string_view> names = {}) {
    struct Row {
        const char *name, *fields, *letters, *key, *index, *linked;
    };
    static const Row kTables[] = {
#define NIMBRA_TABLE(name, fields, key, index, linked)                                             \
    {#name, tabelle::dichiarati::name##Campi.data(), tabelle::dichiarati::name##Lettere.data(),     \
     key, index, linked},
#include "schema/Nimbraschema.def"
#undef NIMBRA_TABLE
    };
    for (const Row& t : kTables) {
        bool wanted = names.size() == 0;
        for (std::string_view n : names)
            wanted = wanted || n == t.name;
        if (!wanted) continue;
        const zorvan::clsTableInfo info(nullptr, {.name = t.name,
                                                  .fields = t.fields,
                                                  .letters = t.letters,
                                                  .keyFields = t.key,
                                                  .defaultOrder = t.index,
                                                  .folder = zorvan::clsArchivio::kUserFolder,
                                                  .autoIncColumn = 0,
                                                  .linkedFields = t.linked});
        if (!archive.CreateTable(info)) return false;
    }
    return true;
}

} // namespace fuzzing
