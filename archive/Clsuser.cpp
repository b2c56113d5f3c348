// The row-set type is completed by the table engine. This unit is the only one
// that instantiates the named row sets; their collection never owns its row
// sets, so the collection's delete of a row set is never reached.
#pragma GCC diagnostic ignored "-Wdelete-incomplete"

#include "archive/Clsuser.h"

using quilbase::clsString;

namespace zorvan {

clsUser::clsUser(clsArchivio* archive, int userIndex)
    : clsParser(archive), userIndex_(userIndex),
      namedRowSets_(std::make_unique<NamedRowSets>(false)) {}

clsUser::~clsUser() = default;

int clsUser::RegisterRowSet(const clsString& name, clsRowSet* rowSet) {
    return namedRowSets_->AddUnique(name, rowSet);
}

clsRowSet* clsUser::FindRowSet(const clsString& name) {
    const int at = namedRowSets_->IndexOf(name);
    return at < 0 ? nullptr : namedRowSets_->GetValue(at);
}

} // namespace zorvan
