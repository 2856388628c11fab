#include "check/diagnostic_forms.h"
#include "text/hex_text.h"

#include <algorithm>
#include <cctype>

#include "check/check_context.h"
#include "run/program_version.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
std::string Severe(const Diagnostic& diagnostic) {
    return std::string(SeverityNames[static_cast<size_t>(diagnostic.severity)]);
}

// The bytes of a line as the board counts lines (a CR or CR LF ends one).
std::string_view LineOf(std::string_view bytes, int32_t line) {
    size_t start = 0;
    for (int32_t l = 1; l < line; ++l) {
        const size_t cr = bytes.find('\r', start);
        if (cr == std::string_view::npos) return {};
        start = cr + 1 + (cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? 1 : 0);
    }
    const size_t end = std::min(
        {bytes.find('\r', start), bytes.find(static_cast<char>(ControlByte::EndOfFileMark), start), bytes.size()});
    return start > bytes.size() ? std::string_view() : bytes.substr(start, end - start);
}

// The columns a byte takes in the excerpt: "ESC", "^X" or one glyph.
size_t BytesAsGlyphsWidth(std::string_view bytes) {
    size_t width = 0;
    for (const char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        width += byte == ControlByte::Escape ? 3 : byte < 32 || byte == 127 ? 2 : 1;
    }
    return width;
}

void AppendExcerpt(std::string& out, const FileFindings& file, const Diagnostic& diagnostic) {
    if (diagnostic.line < 1 || diagnostic.check == CheckId::FileName) return;
    const std::string_view line = LineOf(file.bytes, diagnostic.line);
    if (line.empty() && diagnostic.column == 0) return;
    const std::string number = std::to_string(diagnostic.line);
    const std::string gutter(number.size(), ' ');
    out += " " + number + " | " + BytesAsGlyphs(line) + "\n";
    if (diagnostic.column < 1) return;
    const auto from = std::min(static_cast<size_t>(diagnostic.column - 1), line.size());
    const size_t to =
        diagnostic.endLine == diagnostic.line
            ? std::clamp(static_cast<size_t>(std::max(diagnostic.endColumn - 1, 0)), from + 1, line.size() + 1)
            : line.size() + 1;
    const size_t lead = BytesAsGlyphsWidth(line.substr(0, from));
    const size_t span = std::max<size_t>(BytesAsGlyphsWidth(line.substr(from, to - from)), 1);
    out += " " + gutter + " | " + std::string(lead, ' ') + "^" + std::string(span - 1, '~') + "\n";
    if (diagnostic.fix) out += " " + gutter + " = fix: " + diagnostic.fix->title + "\n";
}

std::string JsonFix(const Fix& fix) {
    return "{\"start\": " + std::to_string(fix.start) + ", \"end\": " + std::to_string(fix.end) +
           ", \"replacement\": " + JsonString(fix.replacement) + ", \"title\": " + JsonString(fix.title) + "}";
}

std::string JsonFinding(const std::string& file, const Diagnostic& d) {
    std::string out = "  {\"file\": " + JsonString(file) + ", \"line\": " + std::to_string(d.line) +
                      ", \"column\": " + std::to_string(d.column) + ", \"endLine\": " + std::to_string(d.endLine) +
                      ", \"endColumn\": " + std::to_string(d.endColumn) + ", \"severity\": \"" + Severe(d) +
                      "\", \"check\": \"" + std::string(CheckName(d.check)) +
                      "\", \"message\": " + JsonString(d.message);
    if (d.fix) out += ", \"fix\": " + JsonFix(*d.fix);
    return out + "}";
}

std::string Json(const std::vector<FileFindings>& files) {
    std::string out = "[";
    bool first = true;
    for (const FileFindings& file : files)
        for (const Diagnostic& d : file.findings) {
            out += first ? "\n" : ",\n";
            out += JsonFinding(file.file, d);
            first = false;
        }
    return out + (first ? "]\n" : "\n]\n");
}

std::string Base64(std::string_view bytes) {
    constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += Digits[group >> 18 & 63];
        out += Digits[group >> 12 & 63];
        out += i + 1 < bytes.size() ? Digits[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? Digits[group & 63] : '=';
    }
    return out;
}

// A relative URI reference: unreserved characters and "/" as they are, every other byte as %XX.
std::string UriOf(std::string_view path) {
    std::string out;
    for (const char ch : path) {
        const auto byte = static_cast<uint8_t>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') out += ch;
        else {
            out += '%';
            AppendHex(out, byte, 2);
        }
    }
    return out;
}

std::string SarifRules() {
    std::string out;
    for (const CheckEntry& entry : CheckCatalogue) {
        out += out.empty() ? "\n" : ",\n";
        out += "        {\"id\": \"" + std::string(entry.name) +
               "\", \"shortDescription\": {\"text\": " + JsonString(entry.finds) +
               "}, \"fullDescription\": {\"text\": " + JsonString(entry.boardDoes) +
               "}, \"help\": {\"text\": " + JsonString(entry.fix) + "}, \"defaultConfiguration\": {\"level\": \"" +
               std::string(SeverityNames[static_cast<size_t>(entry.usual)]) + "\"}}";
    }
    return out;
}

std::string SarifResult(const std::string& file, const Diagnostic& d) {
    const std::string uri = "{\"uri\": " + JsonString(UriOf(file)) + "}";
    std::string region = "{\"startLine\": " + std::to_string(d.line);
    if (d.column > 0)
        region += ", \"startColumn\": " + std::to_string(d.column) + ", \"endLine\": " + std::to_string(d.endLine) +
                  ", \"endColumn\": " + std::to_string(d.endColumn);
    region += "}";
    std::string out = "        {\"ruleId\": \"" + std::string(CheckName(d.check)) +
                      "\", \"ruleIndex\": " + std::to_string(static_cast<size_t>(d.check)) + ", \"level\": \"" +
                      Severe(d) + "\", \"message\": {\"text\": " + JsonString(d.message) +
                      "}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": " + uri +
                      ", \"region\": " + region + "}}]";
    if (d.fix) {
        out += ", \"fixes\": [{\"description\": {\"text\": " + JsonString(d.fix->title) +
               "}, \"artifactChanges\": [{\"artifactLocation\": " + uri +
               ", \"replacements\": [{\"deletedRegion\": {\"byteOffset\": " + std::to_string(d.fix->start) +
               ", \"byteLength\": " + std::to_string(d.fix->end - d.fix->start) +
               "}, \"insertedContent\": {\"binary\": \"" + Base64(d.fix->replacement) + "\"}}]}]}]";
    }
    return out + "}";
}

std::string Sarif(const std::vector<FileFindings>& files) {
    std::string results;
    for (const FileFindings& file : files)
        for (const Diagnostic& d : file.findings)
            results += (results.empty() ? "\n" : ",\n") + SarifResult(file.file, d);
    return "{\n  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n  \"version\": \"2.1.0\",\n"
           "  \"runs\": [{\n    \"tool\": {\"driver\": {\"name\": \"quorvin-render\", \"version\": \"" QUORVIN_VERSION
           "\",\n      \"rules\": [" +
           SarifRules() + "]}},\n    \"columnKind\": \"unicodeCodePoints\",\n    \"results\": [" + results +
           "]\n  }]\n}\n";
}

// A workflow command's data escapes %, CR and LF; a property value also ":" and ",".
// Line ends escaped as the annotations want them; any other control (C1 too) and invalid byte as '?'.
std::string TerminalSafeTextKeepingLineEnds(std::string_view text) {
    std::string out;
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        out += TerminalSafeText(text.substr(from, end - from));
        if (end < text.size()) out += text[end];
        from = end + 1;
    }
    return out;
}

std::string GithubEscaped(std::string_view text, bool property) {
    std::string out;
    for (const char ch : TerminalSafeTextKeepingLineEnds(text)) {
        if (ch == '%') out += "%25";
        else if (ch == '\r') out += "%0D";
        else if (ch == '\n') out += "%0A";
        else if (property && ch == ':') out += "%3A";
        else if (property && ch == ',') out += "%2C";
        else out += ch;
    }
    return out;
}

std::string Github(const FileFindings& file, const Diagnostic& d) {
    constexpr std::string_view Commands[] = {"error", "warning", "notice"};
    std::string out = "::" + std::string(Commands[static_cast<size_t>(d.severity)]) +
                      " file=" + GithubEscaped(file.file, true) + ",line=" + std::to_string(d.line);
    if (d.column > 0)
        out += ",col=" + std::to_string(d.column) + ",endLine=" + std::to_string(d.endLine) +
               ",endColumn=" + std::to_string(d.endColumn);
    return out + ",title=" + std::string(CheckName(d.check)) + "::" + GithubEscaped(d.message, false) + "\n";
}
}  // namespace

std::optional<CheckForm> CheckFormNamed(std::string_view name) {
    for (const CheckFormName& entry : CheckFormNames)
        if (entry.name == name) return entry.form;
    return std::nullopt;
}

std::string JsonString(std::string_view bytes) {
    constexpr char32_t LastC1Control = 0x9F;
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if (byte >= 0x80) {
            // A byte that starts no character stands for itself; a C1 control is escaped, so that
            // the text never acts on a terminal that shows it.
            const Utf8Character character = DecodeUtf8(bytes, i);
            const char32_t code = character.length > 0 ? character.code : byte;
            if (code <= LastC1Control) {
                out += "\\u";
                AppendHex(out, code, 4, HexCase::Lower);
            } else if (character.length > 0) out.append(bytes.substr(i, character.length));
            else AppendUtf8(out, code);
            i += character.length > 0 ? character.length : 1;
            continue;
        }
        if (byte == '"' || byte == '\\') out += std::string("\\") + static_cast<char>(byte);
        else if (byte < 0x20 || byte == 0x7f) {
            out += "\\u";
            AppendHex(out, byte, 4, HexCase::Lower);
        } else out += static_cast<char>(byte);
        ++i;
    }
    return out + "\"";
}

std::string FormatFindings(CheckForm form, const std::vector<FileFindings>& files) {
    if (form == CheckForm::Json) return Json(files);
    if (form == CheckForm::Sarif) return Sarif(files);
    std::string out;
    for (const FileFindings& file : files)
        for (const Diagnostic& d : file.findings) {
            if (form == CheckForm::Github) {
                out += Github(file, d);
                continue;
            }
            out += FormatDiagnostic(file.file, d);
            out += '\n';
            if (form == CheckForm::Full) AppendExcerpt(out, file, d);
        }
    return out;
}
