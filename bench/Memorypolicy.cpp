// The benchmarks run under the engine's memory policy, as the programs do;
// their main (Verdict.cpp) knows nothing of the engine, so the call is made
// while the program starts.
#include "table/Memorypolicy.h"

namespace {

[[maybe_unused]] const bool kFreedMemoryKept = zorvan::KeepFreedMemory();

} // namespace
