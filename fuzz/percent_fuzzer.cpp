// EvaluatePercent or, after an odd first byte, the real operations on an argument text.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckPercentAndReals({data, size}));
    return 0;
}
