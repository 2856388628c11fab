// WriteAnsiLine on length-prefixed chunks, console and escape collector carried across them.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckAnsiChunks({data, size}));
    return 0;
}
