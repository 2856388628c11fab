// A whole session of quorvin-render --lsp: raw messages, or a template opened and asked about.

#include "fuzz_invariants.h"
#include "fuzz_trap.h"

// A session allocates some eight hundred times: recording thirty frames of every allocation's
// stack took a tenth of the fuzzer's time. Four still show where a reported block came from.
extern "C" const char* __asan_default_options() { return "malloc_context_size=4"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckEditorSession({data, size}));
    return 0;
}
