// Sessionmarks: what a block of the archive engine may leave behind in the
// current session (result slots, open handles, variable scopes, evaluation
// level), to compare before and after the block.
#pragma once

#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"

#include <ostream>

namespace testsupport {

struct SessionMarks {
    int rowSets, handles, scopes, scope, level;
    bool operator==(const SessionMarks&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const SessionMarks& m) {
    return out << "{row sets " << m.rowSets << ", handles " << m.handles << ", scopes " << m.scopes
               << ", scope " << m.scope << ", level " << m.level << "}";
}

inline SessionMarks MarksOf(const zorvan::clsArchivio& archive) {
    zorvan::clsUser* user = archive.GetCurrentUser();
    if (!user) return {archive.GetRowSetCount(), -1, -1, -1, -1};
    return {archive.GetRowSetCount(), user->GetOpenHandles().Count(), user->GetScopeCount(),
            user->GetCurrentScope(), user->GetLevel()};
}

} // namespace testsupport
