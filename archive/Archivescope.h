// Archivescope: the two scopes every caller of the archive engine takes for
// the length of one block, so that nothing it opened outlives the block on
// any way out, an exception included.
//
//   clsQueryHandle    a query result of a clsArchivio, closed when the block
//                     ends (unless Release hands it on); the table store's
//                     own (table/Queryhandle.h), over the archive's face;
//   clsVariableScope  a variable scope of its own in a parser (a session), so
//                     that the variables a block publishes never overwrite
//                     the caller's; the formula language's own
//                     (expr/Variablescope.h).
//
// Invariants:
//   1. A guard closes exactly what it opened or was given, once: a negative
//      handle and a null parser stand for nothing and are never closed.
//   2. A guard whose opening raised holds nothing (its destructor does not
//      run), so a refused scope is never popped.
//   3. Guards are neither copied nor moved: each belongs to one block.
// A handle kept open across calls on purpose (a data set's current query, a
// script's named queries) is an object's member, not one of these.
#pragma once

#include "archive/Clsarchivio.h"
#include "expr/Variablescope.h"
#include "table/Queryhandle.h"
