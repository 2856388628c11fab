// Any bytes as ANSI art: a template of the board's shape that draws the art exactly, or a message.

#include "file_tool_checks.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckArtImport({data, size}));
    return 0;
}
