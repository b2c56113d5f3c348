// Stands in for the print page's build until the print page's unit is here.
#include "app/Mainnimbra.h"

int TfrmMainNimbra::CreaStampa() {
    return 0;
}
