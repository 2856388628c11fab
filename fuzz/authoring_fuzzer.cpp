// The authoring checks of quorvin-render --check on template bytes, against the preview of them.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckAuthoringAgreement({data, size}));
    return 0;
}
