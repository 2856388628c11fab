#include "conversion/convert_command.h"

#include "conversion/code_page_437.h"
#include "text/exit_codes.h"

ToolResult RunConvertCommand(const ConvertOptions& options, std::string_view bytes) {
    ToolResult result;
    if (options.toUtf8) {
        result.bytes = TemplateToUtf8(bytes);
        return result;
    }
    Cp437Conversion converted = Utf8ToTemplate(bytes);
    if (converted.fault) {
        result.exitCode = ExitDataError;
        result.messages = ShownName(options.templatePath) + ":" + std::to_string(converted.fault->line) + ":" +
                          std::to_string(converted.fault->column) + ": " + converted.fault->message + "\n";
        return result;
    }
    result.bytes = std::move(converted.bytes);
    return result;
}
