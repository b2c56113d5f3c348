// Sheet: the page the print benchmarks lay out, an A4 sheet with equal
// margins.
#pragma once

#include "print/Quilprinter.h"

namespace benchsupport {

inline void A4WithMargins(TQuilPrinter& p, int marginDmm) {
    p.SetPageWidthDmm(2100);
    p.SetPageHeightDmm(2970);
    p.SetPageLeftMargin(marginDmm);
    p.SetPageTopMargin(marginDmm);
    p.SetPageRightMargin(marginDmm);
    p.SetPageBottomMargin(marginDmm);
}

} // namespace benchsupport
