/*
 * Builds the memo by handing its owner to TCustomMemo.
 */
#include "utilities/Quilmemo.h"

TQuilMemo::TQuilMemo(TComponent* owner) : TCustomMemo(owner) {}
