/*
 * Fills a link once at construction; no setter changes its handle or field names afterwards.
 */
#include "table/Clsmaster.h"

namespace zorvan {

clsMaster::clsMaster(std::int32_t handle, const quilbase::clsString& masterField,
                     const quilbase::clsString& detailField)
    : masterHandle_(handle), masterField_(masterField), detailField_(detailField) {}

} // namespace zorvan
