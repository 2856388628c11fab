/*
 * Runs arbitrary bytes through the art importer and the callers-file parser and judges what comes
 * out, returning an empty string for a pass and a description of the first fault otherwise. The
 * art check imports the bytes, tests the raw shape of the resulting template, then hands the same
 * template to the template checker. The callers check parses the bytes and either examines the
 * error text or feeds the parsed day to a full run and looks at its exit code.
 */
#include "file_tool_checks.h"

#include <algorithm>

#include "art_import/import_command.h"
#include "callers_file/callers_file.h"
#include "check/template_check.h"
#include "run/program_run.h"
#include "template/template_loader.h"
#include "terminal/ansi_writer.h"
#include "test_support.h"
#include "text/control_bytes.h"
#include "text/utf8.h"

namespace {
constexpr size_t LineLimit = 255;

// The view borrows the input's memory, so it must not outlive the input.
std::string_view Bytes(FuzzInput input) { return {reinterpret_cast<const char*>(input.data()), input.size()}; }

// The sequence that starts at line[at] (an ESC): empty when it is one the board carries out with
// parameters of at most two digits; `end` is set past its final character.
std::string SequenceFault(std::string_view line, size_t at, size_t& end) {
    // The size test comes first because an ESC can be the last byte of the line.
    if (at + 1 >= line.size() || line[at + 1] != '[') return "an ESC that opens no sequence";
    size_t i = at + 2;
    size_t digits = 0;
    for (; i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == ';'); ++i) {
        // A semicolon restarts the count, so the limit applies to each parameter: ESC[1;33m
        // passes, while ESC[133m fails at its third digit.
        digits = line[i] == ';' ? 0 : digits + 1;
        if (digits > 2) return "a parameter of more than two digits";
    }
    if (i >= line.size()) return "a sequence left open at the line end";
    // Unsigned, so that a byte above 127 is compared and reported as 128 to 255 rather than as a
    // negative number.
    const auto final = static_cast<uint8_t>(line[i]);
    const bool known =
        std::find(SequenceTerminators.begin(), SequenceTerminators.end(), final) != SequenceTerminators.end();
    // Ctrl-N ends a sequence, but the sequence then shows as text.
    if (!known || final == ControlByte::ShiftOut) return "the final character " + std::to_string(final);
    end = i + 1;
    return {};
}
}  // namespace

std::string ArtTemplateShapeFault(std::string_view templateBytes) {
    size_t start = 0;
    int lines = 0;
    while (start < templateBytes.size()) {
        // Only the pair ends a line; a lone CR or LF stays inside the line and is reported by the
        // byte loop below.
        const size_t end = templateBytes.find("\r\n", start);
        if (end == std::string_view::npos) return "the last line has no CR LF";
        const std::string_view line = templateBytes.substr(start, end - start);
        ++lines;
        const std::string where = "line " + std::to_string(lines) + ": ";
        // The limit counts raw bytes, so escape sequences use it up as well as visible characters.
        if (line.size() > LineLimit) return where + std::to_string(line.size()) + " characters";
        for (size_t i = 0; i < line.size();) {
            const auto ch = static_cast<uint8_t>(line[i]);
            if (ch == ControlByte::CarriageReturn || ch == ControlByte::LineFeed || ch == ControlByte::EndOfFileMark)
                return where + "byte " + std::to_string(ch);
            if (ch != ControlByte::Escape) {
                ++i;
                continue;
            }
            // i is passed twice: by value as the start and by reference as the end. On success it
            // has moved past the sequence; on a fault it is unchanged, but the function returns at
            // once.
            const std::string fault = SequenceFault(line, i, i);
            if (!fault.empty()) return where + fault;
        }
        start = end + 2;
    }
    if (lines > TemplateLineCapacity) return std::to_string(lines) + " lines";
    // Each marker must fill a whole line and follow a CR LF, so one on the very first line is not
    // found. Empty input also ends up here and fails.
    const size_t begin = templateBytes.find("\r\n[HEADER_BEGIN]\r\n");
    const size_t user = templateBytes.find("\r\n[USER]\r\n");
    const size_t end = templateBytes.find("\r\n[HEADER_END]\r\n");
    if (begin == std::string_view::npos || user == std::string_view::npos || end == std::string_view::npos ||
        !(begin < user && user < end) || templateBytes.find("\r\n[", end + 1) != std::string_view::npos) {
        return "not framed by [HEADER_BEGIN], [USER] and [HEADER_END], in this order and once each";
    }
    return {};
}

std::string CheckArtImport(FuzzInput input) {
    ImportRequest request;
    // The first byte steers the import and the rest is the art. Its low seven bits pick the last
    // row, zero meaning no window, and the top bit keeps macros: 0x85 gives rows 1 to 1 + 5 %
    // MaxArtRows with macros kept. The modulo holds the last row within 1 to MaxArtRows.
    if (!input.empty() && (input[0] & 0x7F) != 0)
        request.rows = ArtRowWindow{1, static_cast<uint16_t>(1 + (input[0] & 0x7F) % MaxArtRows)};
    request.keepMacros = !input.empty() && (input[0] & 0x80) != 0;
    const ArtImport imported = ImportArt(Bytes(input.empty() ? input : input.subspan(1)), request);
    // A refusal is an accepted outcome only when macros were kept.
    if (imported.refusal) return request.keepMacros ? std::string() : "a refusal without live macros";
    if (imported.fault) return "self-check: " + imported.fault->Text();
    if (imported.rows == 0) return imported.messages.empty() ? "nothing imported and no message" : std::string();
    // The window starts at row 1, so its last row is also the largest count it allows.
    if (imported.rows > MaxArtRows || (request.rows && imported.rows > request.rows->last))
        return "too many rows imported";
    const std::string shape = ArtTemplateShapeFault(imported.templateBytes);
    if (!shape.empty()) return "template shape: " + shape;
    CheckInput check;
    check.clock = FixedClock;
    // How callers' terminals draw the art is no fault of the import (bold, for one, is never bright on VTE).
    check.ignored.set(static_cast<size_t>(CheckId::Terminals));
    // The one finding an import may leave is the one it warned about: an area for fewer callers.
    for (const Diagnostic& found : CheckTemplate(imported.templateBytes, check))
        if (IsErrorOrWarning(found) && imported.messages.find(found.message) == std::string::npos)
            return "--check finds: " + found.message;
    return {};
}

std::string CheckCallersFile(FuzzInput input) {
    // The name given here is the prefix that every error must carry.
    const CallersReading reading = ParseCallersFile(Bytes(input), "fuzz.json");
    if (!reading.day) {
        if (!reading.error.starts_with("fuzz.json: ")) return "the error does not name the file: " + reading.error;
        if (reading.error.find('\n') != std::string::npos) return "the error is more than one line";
        if (TerminalSafeText(reading.error) != reading.error) return "the error holds a control or invalid UTF-8";
        return {};
    }
    if (!reading.error.empty()) return "a day and an error";
    RunInput run;
    run.templateBytes =
        "[HEADER_BEGIN]\r\n@TOTAL_USERS(3) @NEW_USERS(3) @TOTAL_TIME(:)\r\n[USER]\r\n"
        "@NAME(10)@WHOTEXT(5)@LOGIN_TIME(:)@LOGOUT_TIME(:)@LOGIN_DAY@LOGIN_MONTH@LOGIN_YEAR(4)@ONLINE_TIME(:)"
        "@NODE(3)@SPEED@TIMES_ON@NEWU(42,32)@BYTES_UP@BYTES_DOWN@MSG_READ@FILES_DOWN\r\n[HEADER_END]\r\n"
        "ONLINE=@NAME(8)\r\n";
    run.clock = FixedClock;
    // Points into reading, which has to stay alive until the run is over.
    run.callers = &*reading.day;
    const RunOutput output = RunQuorvin(run);
    // A caller's text that holds "$PERCENT(" is expanded as the board expands it, and may stop the
    // run as a template's own would.
    constexpr ExitCode ExpansionEnds[] = {ExitNormal, ExitWrongParameterCount, ExitDivisionByZero, ExitDivisionOverflow,
                                          ExitRoundRange};
    for (const ExitCode code : ExpansionEnds)
        if (output.exitCode == code) return {};
    return "the run ends with " + std::to_string(output.exitCode);
}
