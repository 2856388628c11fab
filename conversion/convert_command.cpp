/*
 * Converts a template in the direction the options choose and packs the outcome as a tool result:
 * either the converted bytes, or an error code with one message line per kept fault.
 */
#include "conversion/convert_command.h"

#include "conversion/code_page_437.h"
#include "process/tool_input.h"
#include "text/exit_codes.h"

ToolResult RunConvertCommand(const ConvertOptions& options, std::string_view bytes) {
    ToolResult result;
    if (options.toUtf8) {
        result.bytes = TemplateToUtf8(bytes);
        return result;
    }
    Cp437Conversion converted = Utf8ToTemplate(bytes);
    // Bytes converted around a fault lack characters, so they are left out of the result.
    if (!converted.faults.empty()) {
        // Every place at once, so that one round of edits fixes them all.
        result.exitCode = ExitDataError;
        const std::string name = SafeFileName(options.templatePath);
        for (const ConversionFault& fault : converted.faults) {
            result.messages += name + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " +
                               fault.message + "\n";
        }
        // With 1200 faults, 1000 are listed and this line reports the other 200.
        if (converted.faultsLeftOut > 0) {
            result.messages += name + ": " + std::to_string(converted.faultsLeftOut) + " more faults not listed\n";
        }
        return result;
    }
    result.bytes = std::move(converted.bytes);
    return result;
}
