// Clsmaster: clsMaster, one master/detail link of an open query.
//
// The detail query is filtered by the value of a field of the master query's
// current row. The link only names the two ends; the row set that holds it
// applies it. A link without a master query holds handle -1.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace zorvan {

class clsMaster {
public:
    clsMaster() = default;
    clsMaster(std::int32_t handle, const quilbase::clsString& masterField,
              const quilbase::clsString& detailField);

    std::int32_t GetMasterHandle() const { return masterHandle_; }
    const quilbase::clsString& GetMasterField() const { return masterField_; }
    const quilbase::clsString& GetDetailField() const { return detailField_; }

private:
    std::int32_t masterHandle_ = -1;
    quilbase::clsString masterField_;
    quilbase::clsString detailField_;
};

} // namespace zorvan
