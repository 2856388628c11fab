// ExpandMacros on a heavy line that the input picks; the first byte picks the caller.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckHeavyLineExpansion({data, size}));
    return 0;
}
