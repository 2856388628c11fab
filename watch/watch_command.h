#pragma once
// quorvin-render --watch: the preview in the terminal, redrawn in place each time the template is
// saved, with the findings of --check under it.

#include "run/caller_day.h"
#include "watch/watch_frame.h"

// `callers` (from --callers) stand in for the samples, in the preview and the checks.
int RunWatchCommand(const WatchOptions& options, const CallerDay* callers);
