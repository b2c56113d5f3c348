// A stand-in for the frame's Download while the frame has none of its own:
// every request fails and nothing is written. It sits in a static library
// linked after the frame, so the frame's own Download, once it exists, is
// found first and this one is never taken.
#include "frame/Clsvclapplication.h"

bool clsVCLApplication::Download(const quilbase::clsString&, const quilbase::clsString&,
                                 TQuilProgressEvent, const quilbase::clsString&,
                                 const quilbase::clsString&) {
    return false;
}
