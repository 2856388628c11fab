#include "check/check_catalogue.h"

#include "terminal/escape_interpreter.h"
#include "text/utf8.h"

// The escape check's explanation names the interpreter's finals as they are.
static_assert(CheckCatalogue[static_cast<size_t>(CheckId::Escape)].boardDoes.find(FinalLetters) !=
              std::string_view::npos);

std::optional<CheckId> CheckNamed(std::string_view name) {
    for (const CheckEntry& entry : CheckCatalogue)
        if (entry.name == name) return entry.id;
    return std::nullopt;
}

std::string ExplainCheck(CheckId id) {
    const CheckEntry& entry = CheckCatalogue[static_cast<size_t>(id)];
    std::string text;
    text += std::string(entry.name) + " (" + std::string(SeverityNames[static_cast<size_t>(entry.usual)]) +
            " as a rule)\n\n";
    text += "Looks for: " + std::string(entry.finds) + ".\n\n";
    text += "What the board does: " + std::string(entry.boardDoes) + "\n\n";
    text += "Example:\n    " + std::string(entry.example) + "\n\n";
    text += "Fix: " + std::string(entry.fix) + "\n\n";
    text += "Silence it with --ignore " + std::string(entry.name) +
            ", or for lines holding TEXT with a line\n    ; accept " + std::string(entry.name) +
            " \"TEXT\"\nwhere the board never prints it (above [HEADER_BEGIN] or after [SKIP]).\n";
    return text;
}

std::string ShownMessage(const Diagnostic& diagnostic) {
    if (!diagnostic.pastStop) return diagnostic.message;
    return diagnostic.message + "; the board stops in line " + std::to_string(diagnostic.stopLine) +
           " before it gets here";
}

std::string FormatDiagnostic(std::string_view file, const Diagnostic& diagnostic) {
    std::string text;
    text.reserve(file.size() + diagnostic.message.size() + 48);
    text += file;
    // Line 0: the file as a whole.
    if (diagnostic.line > 0) {
        text += ':';
        text += std::to_string(diagnostic.line);
    }
    if (diagnostic.line > 0 && diagnostic.column > 0) {
        text += ':';
        text += std::to_string(diagnostic.column);
    }
    text += ": ";
    text += SeverityNames[static_cast<size_t>(diagnostic.severity)];
    text += ": ";
    text += diagnostic.pastStop ? ShownMessage(diagnostic) : diagnostic.message;
    text += " [";
    text += CheckName(diagnostic.check);
    text += ']';
    // The file's name and the quoted bytes stand in a line that an editor reads and a terminal shows.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (text.size() < INT32_MAX &&
        FirstByteNotPrintableAscii(bytes, static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size()))
        return text;
    return TerminalSafeText(text);
}
