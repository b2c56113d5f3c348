// The instances of the keyed collection that the base library's own lists
// stand on; other units link against these instead of instantiating their own.
#include "QuilBase/Clscollection.h"

namespace quilbase {

template class clsNodo<clsString, clsString>;
template class clsNodo<int, clsString>;
template class clsNodo<clsString, int>;
template class clsNodo<int, int>;
template class clsCollection<clsString, clsString>;
template class clsCollection<int, clsString>;
template class clsCollection<clsString, int>;
template class clsCollection<int, int>;

} // namespace quilbase
