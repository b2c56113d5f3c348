// The instances of the pointer collections that the base library itself uses;
// other units link against these instead of instantiating their own.
#include "QuilBase/Clspcollection.h"

namespace quilbase {

template class clsPCollection<clsString>;
template class clsPCollection<int>;
template class clsPCollection<bool>;
template class clsC<clsString>;
template class clsC<int>;
template class clsC<bool>;

} // namespace quilbase
