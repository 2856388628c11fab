#pragma once
// quorvin-render --convert [--to utf-8] TEMPLATE: the template between the form a UTF-8 editor
// saves and the board's code-page-437 bytes.

#include <string>

#include "text/tool_result.h"

struct ConvertOptions {
    std::string templatePath;  // for the messages
    bool toUtf8 = false;       // --to utf-8: from the board's bytes to UTF-8
};
// `bytes` is the content of options.templatePath.
ToolResult RunConvertCommand(const ConvertOptions& options, std::string_view bytes);
