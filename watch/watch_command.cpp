#include "watch/watch_command.h"

int RunWatchCommand(const RenderOptions&) { return UsageExitCode; }
