// A whole session of quorvin-render --lsp: raw messages, or a template opened and asked about.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckEditorSession({data, size}));
    return 0;
}
