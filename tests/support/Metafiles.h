// Metafiles: a metafile sized as the A4 pictures the print engine writes,
// 21000 x 29700 hundredths of a millimetre over 794 x 1123 pixels.
#pragma once

#include "platform/vcl/gui/Images.h"

namespace testsupport {

inline void SizeAsA4(TMetafile& m) {
    m.SetMMWidth(21000);
    m.SetMMHeight(29700);
    m.SetWidth(794);
    m.SetHeight(1123);
}

} // namespace testsupport
