// The whole run from template bytes, in both presentation modes.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckWholeRun({data, size}));
    return 0;
}
