#pragma once
// quorvin-render --convert [--to utf-8] TEMPLATE: the template between the form a UTF-8 editor
// saves and the board's code-page-437 bytes.

#include "driver/render_options.h"
#include "process/tool_input.h"

// `bytes` is the content of options.templatePath.
ToolResult RunConvertCommand(const RenderOptions& options, std::string_view bytes);
