#include "check/check_catalogue.h"

#include "text/utf8.h"

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic) {
    std::string text;
    text.reserve(file.size() + diagnostic.message.size() + 48);
    text += file;
    text += ':' + std::to_string(diagnostic.line);
    if (diagnostic.column > 0) text += ':' + std::to_string(diagnostic.column);
    text += ": ";
    text += SeverityNames[static_cast<size_t>(diagnostic.severity)];
    text += ": ";
    text += diagnostic.message;
    text += " [";
    text += CheckName(diagnostic.check);
    text += ']';
    // The file's name and the quoted bytes stand in a line that an editor reads and a terminal shows.
    return ShownText(text);
}
