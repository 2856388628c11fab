#include "art_import/import_command.h"

ToolResult RunImportArtCommand(const RenderOptions&) {
    ToolResult result;
    result.exitCode = DataErrorExitCode;
    result.messages = "--import-art is not built yet\n";
    return result;
}
