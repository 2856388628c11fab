/*
 * Turns the findings of the checked files into the text of one output form. FormatFindings is the
 * way in: JSON and SARIF each build a single document over all files, while the other forms append
 * finding by finding, and the full form adds an excerpt cut from the file's own bytes. Each form
 * has its own escaping: glyphs for excerpts, JsonText for JSON and SARIF, percent codes for
 * workflow commands and URIs. Replacement bytes travel as Base64, since a template need not be
 * valid UTF-8.
 */
#include "check/diagnostic_forms.h"
#include "text/hex_text.h"

#include <algorithm>
#include <cctype>

#include "check/check_context.h"
#include "check/json_text.h"
#include "run/program_version.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
// The severity's number is the index, so SeverityNames must keep the order of the enum.
std::string Severe(const Diagnostic& diagnostic) {
    return std::string(SeverityNames[static_cast<size_t>(diagnostic.severity)]);
}

// The bytes of a line as the board's reader finds it (the checks' own line index), without its end.
std::string_view LineOf(std::string_view bytes, const FileLines& lines, int32_t line) {
    if (line < 1 || static_cast<size_t>(line) > lines.lines.size()) return {};
    const LineSpan& raw = lines.lines[static_cast<size_t>(line - 1)];
    return bytes.substr(raw.start, raw.contentEnd - raw.start);
}

// The columns a byte takes in the excerpt: "ESC", "^X" or one glyph.
size_t BytesAsGlyphsWidth(std::string_view bytes) {
    // Must count exactly what BytesAsGlyphs writes for each byte; if the two differ, the caret
    // slips away from its text on lines with control bytes.
    size_t width = 0;
    for (const char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        width += byte == ControlByte::Escape ? 3 : byte < 32 || byte == 127 ? 2 : 1;
    }
    return width;
}

void AppendExcerpt(std::string& out, const FileFindings& file, const FileLines& lines, const Diagnostic& diagnostic) {
    if (diagnostic.line < 1 || diagnostic.check == CheckId::FileName) return;
    const std::string_view line = LineOf(file.bytes, lines, diagnostic.line);
    // An empty line without a column has nothing to show or to point at.
    if (line.empty() && diagnostic.column == 0) return;
    const std::string number = std::to_string(diagnostic.line);
    // Blanks as wide as the line number, so that the bars of all rows stand under each other.
    const std::string gutter(number.size(), ' ');
    out += " " + number + " | " + BytesAsGlyphs(line) + "\n";
    if (diagnostic.column < 1) return;
    // A column past the end of the line is drawn just behind the last character.
    const auto from = std::min(static_cast<size_t>(diagnostic.column - 1), line.size());
    // Turns the exclusive end column into an exclusive byte index. Column 5 to end column 8 gives
    // from = 4 and to = 7, three bytes, drawn as "^~~". Since `from` is at most the line's size,
    // the lower bound of the clamp never passes the upper one. A finding that ends on another line
    // is marked to the end of its first line.
    const size_t to =
        diagnostic.endLine == diagnostic.line
            ? std::clamp(static_cast<size_t>(std::max(diagnostic.endColumn - 1, 0)), from + 1, line.size() + 1)
            : line.size() + 1;
    const size_t lead = BytesAsGlyphsWidth(line.substr(0, from));
    // Measured in shown columns, not bytes: ESC followed by "[2J" is four bytes but six columns. A
    // place behind the line's end measures 0 and still gets its caret.
    const size_t span = std::max<size_t>(BytesAsGlyphsWidth(line.substr(from, to - from)), 1);
    out += " " + gutter + " | " + std::string(lead, ' ') + "^" + std::string(span - 1, '~') + "\n";
    if (diagnostic.fix) out += " " + gutter + " = fix: " + diagnostic.fix->title + "\n";
}

using OrderedJson = nlohmann::ordered_json;

std::string Base64(std::string_view bytes);

// The replacement as text for reading, and its exact bytes, which need not be UTF-8.
OrderedJson JsonFix(const Fix& fix) {
    // `start` and `end` are byte offsets into the template with `end` exclusive, as the byte
    // length in SarifResult shows.
    return {{"start", fix.start},
            {"end", fix.end},
            {"replacement", fix.replacement},
            {"replacementBase64", Base64(fix.replacement)},
            {"title", fix.title}};
}

OrderedJson JsonFinding(const std::string& file, const Diagnostic& d) {
    OrderedJson finding = {{"file", file},
                           {"line", d.line},
                           {"column", d.column},
                           {"endLine", d.endLine},
                           {"endColumn", d.endColumn},
                           {"severity", Severe(d)},
                           {"check", CheckName(d.check)},
                           {"message", d.message}};
    // Both of these keys are left out when they do not apply, so a reader must test for their
    // presence.
    if (d.pastStop) finding["stopLine"] = d.stopLine;
    if (d.fix) finding["fix"] = JsonFix(*d.fix);
    return finding;
}

// One finding a line, so that a line-oriented tool can still take the array apart.
std::string Json(const std::vector<FileFindings>& files) {
    std::string out = "[";
    bool first = true;
    for (const FileFindings& file : files)
        for (const Diagnostic& d : file.findings) {
            // The separator goes before each finding except the first, so no comma is left at the
            // end. Without findings the result is "[]" and a line end.
            out += first ? "\n  " : ",\n  ";
            out += JsonText(JsonFinding(file.file, d));
            first = false;
        }
    return out + (first ? "]\n" : "\n]\n");
}

std::string Base64(std::string_view bytes) {
    constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Gathers up to three bytes in 24 bits and writes them as four digits of six bits each.
        // The single byte "M" (77) gives the indexes 19 and 16, then two padding signs: "TQ==".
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

// A URI reference of the path: unreserved characters and "/" as they are, every other byte as
// %XX. An absolute path is a file URI with an empty authority ("file:///tmp/x.frm"), so that
// no leading "//" of the path reads as a host.
std::string UriOf(std::string_view path) {
    std::string out;
    if (path.starts_with('/')) {
        out = "file://";
        // Drops all leading slashes but the last: "///tmp/x.frm" goes on as "/tmp/x.frm". A path
        // of slashes alone has no other character to find and keeps one slash.
        path.remove_prefix(path.find_first_not_of('/') == std::string_view::npos ? path.size() - 1
                                                                                 : path.find_first_not_of('/') - 1);
    }
    for (const char ch : path) {
        // The unsigned value is needed because std::isalnum is not defined for negative arguments,
        // which a plain char above 127 may give.
        const auto byte = static_cast<uint8_t>(ch);
        if (std::isalnum(byte) || ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == '/') out += ch;
        else {
            out += '%';
            AppendHex(out, byte, 2);
        }
    }
    return out;
}

OrderedJson SarifRules() {
    // Rules stand in the order of the catalogue, and SarifResult uses the check's number as its
    // ruleIndex. The catalogue must therefore keep the order of CheckId, or results would point at
    // the wrong rule.
    OrderedJson rules = OrderedJson::array();
    for (const CheckEntry& entry : CheckCatalogue) {
        rules.push_back({{"id", entry.name},
                         {"shortDescription", {{"text", entry.finds}}},
                         {"fullDescription", {{"text", entry.boardDoes}}},
                         {"help", {{"text", entry.fix}}},
                         {"defaultConfiguration", {{"level", SeverityNames[static_cast<size_t>(entry.usual)]}}}});
    }
    return rules;
}

OrderedJson SarifResult(const std::string& file, const Diagnostic& d) {
    const OrderedJson artifact = {{"uri", UriOf(file)}};
    // A finding about the file as a whole (line 0) names the file without a region.
    OrderedJson location = {{"artifactLocation", artifact}};
    if (d.line > 0) {
        // The reference points into `location`, so the region must be complete before `location`
        // is moved into the result.
        OrderedJson& region = location["region"] = {{"startLine", d.line}};
        if (d.column > 0) {
            region["startColumn"] = d.column;
            region["endLine"] = d.endLine;
            region["endColumn"] = d.endColumn;
        }
    }
    OrderedJson result = {{"ruleId", CheckName(d.check)},
                          {"ruleIndex", static_cast<size_t>(d.check)},
                          {"level", Severe(d)},
                          {"message", {{"text", d.message}}},
                          {"locations", {{{"physicalLocation", std::move(location)}}}}};
    // Past the stop: the line the board stops in, as a related location and a property.
    if (d.pastStop) {
        // The outer braces make an array with one object in it. nlohmann::json reads a braced list
        // of pairs that start with a string as an object, so removing a level of braces changes
        // the shape of the output.
        result["relatedLocations"] = {
            {{"id", 0},
             {"physicalLocation", {{"artifactLocation", artifact}, {"region", {{"startLine", d.stopLine}}}}},
             {"message", {{"text", "the board stops in this line first"}}}}};
        result["properties"] = {{"pastStop", true}, {"stopLine", d.stopLine}};
    }
    if (d.fix) {
        // SARIF replaces a region of bytes here, so the offsets of the fix go in unchanged and no
        // line or column has to be worked out.
        const OrderedJson replacement = {
            {"deletedRegion", {{"byteOffset", d.fix->start}, {"byteLength", d.fix->end - d.fix->start}}},
            {"insertedContent", {{"binary", Base64(d.fix->replacement)}}}};
        result["fixes"] = {{{"description", {{"text", d.fix->title}}},
                            {"artifactChanges", {{{"artifactLocation", artifact}, {"replacements", {replacement}}}}}}};
    }
    return result;
}

std::string Sarif(const std::vector<FileFindings>& files) {
    // Set to an array from the start: a default value would be written as null when there are no
    // findings.
    OrderedJson results = OrderedJson::array();
    for (const FileFindings& file : files)
        for (const Diagnostic& d : file.findings) results.push_back(SarifResult(file.file, d));
    const OrderedJson driver = {{"name", "quorvin-render"}, {"version", QUORVIN_VERSION}, {"rules", SarifRules()}};
    const OrderedJson log = {
        {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
        {"version", "2.1.0"},
        {"runs", {{{"tool", {{"driver", driver}}}, {"columnKind", "unicodeCodePoints"}, {"results", results}}}}};
    return JsonText(log, 2) + "\n";
}

// A workflow command's data escapes %, CR and LF; a property value also ":" and ",".
// Line ends escaped as the annotations want them; any other control (C1 too) and invalid byte as '?'.
std::string TerminalSafeTextKeepingLineEnds(std::string_view text) {
    std::string out;
    // Cuts the text at each CR or LF, cleans the pieces and puts the line ends back between them.
    // The condition lets `from` equal the size, which gives one last empty piece; after that
    // `from` is past the size and the loop ends.
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        out += TerminalSafeText(text.substr(from, end - from));
        if (end < text.size()) out += text[end];
        from = end + 1;
    }
    return out;
}

// Cleans first and escapes in a single pass, so the % of an escape just written is not escaped
// again. "50%" with a line feed becomes "50%25%0A"; as a property, "a:b,c" becomes "a%3Ab%2Cc".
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
    // Indexed by the severity's number, so the order must follow the enum and a further severity
    // needs an entry here.
    constexpr std::string_view Commands[] = {"error", "warning", "notice"};
    std::string out =
        "::" + std::string(Commands[static_cast<size_t>(d.severity)]) + " file=" + GithubEscaped(file.file, true);
    if (d.line > 0) out += ",line=" + std::to_string(d.line);
    if (d.line > 0 && d.column > 0)
        out += ",col=" + std::to_string(d.column) + ",endLine=" + std::to_string(d.endLine) +
               ",endColumn=" + std::to_string(d.endColumn);
    return out + ",title=" + std::string(CheckName(d.check)) + "::" + GithubEscaped(ShownMessage(d), false) + "\n";
}
}  // namespace

// The name must match exactly, capitals included; an unknown name gives an empty result for the
// caller to handle.
std::optional<CheckForm> CheckFormNamed(std::string_view name) {
    for (const CheckFormName& entry : CheckFormNames)
        if (entry.name == name) return entry.form;
    return std::nullopt;
}

std::string FormatFindings(CheckForm form, const std::vector<FileFindings>& files) {
    if (form == CheckForm::Json) return Json(files);
    if (form == CheckForm::Sarif) return Sarif(files);
    // One allocation for the lines of the usual findings: a place, a severity and a check name
    // around each message.
    size_t size = 0;
    // Only an estimate: excerpts and long annotations make the string grow past it, which costs
    // time but loses nothing.
    for (const FileFindings& file : files)
        for (const Diagnostic& d : file.findings) size += file.file.size() + d.message.size() + 48;
    std::string out;
    out.reserve(size);
    for (const FileFindings& file : files) {
        // Only the full form looks at the lines, so the others skip splitting the file. The spans
        // are offsets into file.bytes and must be used with those same bytes.
        const FileLines lines = form == CheckForm::Full ? ReadLines(file.bytes) : FileLines{};
        for (const Diagnostic& d : file.findings) {
            if (form == CheckForm::Github) {
                out += Github(file, d);
                continue;
            }
            out += FormatDiagnostic(file.file, d);
            out += '\n';
            if (form == CheckForm::Full) AppendExcerpt(out, file, lines, d);
        }
    }
    return out;
}
