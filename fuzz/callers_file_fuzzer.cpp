// Any bytes as a callers file: a day whose run ends normally, or one line naming the file.

#include "file_tool_checks.h"
#include "fuzz_trap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrapOnFault(CheckCallersFile({data, size}));
    return 0;
}
