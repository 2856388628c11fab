#pragma once
// quorvin-render --watch: the preview in the terminal, redrawn in place each time the template is
// saved, with the findings of --check under it.

#include "driver/render_options.h"

int RunWatchCommand(const RenderOptions& options);
