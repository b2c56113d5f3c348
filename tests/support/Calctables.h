// Calctables: the definitions of the application's tables as the schema
// declares them (schema/Nimbraschema.def), as the groups of seven texts
// CreateTables takes (name, fields, letters, key, order, widths, links), with
// no key, order or links. The calculation's tests and its benchmark build
// their archives from them, so they run on the columns the program stores.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "schema/Tabelle.h"

#include <string>

namespace testsupport {

inline quilbase::clsStrings CalcTables() {
    quilbase::clsStrings groups;
    for (const tabelle::Dichiarazione& t : tabelle::kTabelle)
        for (const std::string_view text : {t.nome, t.campi, t.lettere, std::string_view(),
                                            std::string_view(), std::string_view(),
                                            std::string_view()})
            groups.Add(quilbase::clsString(std::string(text).c_str()));
    return groups;
}

} // namespace testsupport
