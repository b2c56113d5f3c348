// Clscomputecell: clsComputeCell, one formula cell of a sheet while the
// archive recalculates its sheets.
//
// The recalculation keeps these only for the duration of one call: the cell's
// record id to write the value back, its variable name ("$" + sheet code +
// "." + address), its formula, the value held (the stored one at first) and
// whether any pass changed that value.
#pragma once

#include "QuilBase/Clsstring.h"

namespace zorvan {

class clsComputeCell {
public:
    clsComputeCell(int id, const quilbase::clsString& name, const quilbase::clsString& formula,
                   const quilbase::clsString& value)
        : idCell(id), Name(name), Formula(formula), Value(value) {}

    int idCell = 0;
    quilbase::clsString Name;
    quilbase::clsString Formula;
    quilbase::clsString Value;
    // Nothing fills it during a recalculation; written back empty.
    quilbase::clsString Error;
    bool Changed = false;
};

} // namespace zorvan
