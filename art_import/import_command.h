#pragma once
// quorvin-render --import-art ART [--rows N]: a complete template that draws the art's rows.

#include "driver/render_options.h"
#include "driver/tool_input.h"

ToolResult RunImportArtCommand(const RenderOptions& options);
