// The escapes-and-layout family: what whole runs of the board noted, with the given or sample
// callers and with the widest values, carried on past the board's stops.

#include <algorithm>
#include <cctype>
#include <set>

#include "check/check_context.h"
#include "run/program_run.h"
#include "run/widest_callers.h"
#include "template/report_composition.h"
#include "terminal/escape_interpreter.h"
#include "text/board_messages.h"
#include "text/control_bytes.h"

namespace {
using ControlByte::Escape;
constexpr int32_t MaximumRuns = TemplateLineCapacity + 1;  // each further run empties one more line

// The first stop in the order of events, or nullptr when the run reached its end. The pointer
// leads into the record and is lost when the record is assigned anew.
const RunEvent* StopOf(const RunRecord& record) {
    for (const RunEvent& event : record.events)
        if (IsRunStop(event.kind)) return &event;
    return nullptr;
}

// A run with `callers` that goes on past every stop in a printed line: the line it stops at is
// emptied and the run made again. Starts from the template's own bytes when the loader takes them.
RunRecord RunPastStops(const CheckContext& context, const CallerDay* callers) {
    // The first run may use the untouched bytes only if the board would load them whole and
    // without a template error; otherwise it starts from the mended lines.
    const bool loads = context.LoaderGetsThere() && !context.reading.error;
    std::vector<ShortText> lines = context.lines;
    RunRecord record = loads ? RecordRun(context.bytes, context.input.clock, callers) : RunRecord{};
    bool mended = !loads;
    // With every line stopping once, each pass empties one, and the last pass runs with all of
    // them empty. That is the one run more than there are lines.
    for (int32_t runs = 0; runs < MaximumRuns; ++runs) {
        if (mended) {
            std::string joined;
            for (const ShortText& line : lines) joined.append(line.View()).append("\r\n");
            record = RecordRun(joined, context.input.clock, callers, false, true);
        }
        const RunEvent* stop = StopOf(record);
        // A stop outside the template's lines cannot be emptied away, so the record is returned
        // with that stop still in it.
        if (stop == nullptr || stop->line < 1 || stop->line > context.LineCount()) break;
        // The line is empty already, so a further run would stop in the same place again.
        if (lines[static_cast<size_t>(stop->line - 1)].length == 0) break;
        // Emptied, not removed, so that the line numbers in the events stay those of the file.
        lines[static_cast<size_t>(stop->line - 1)] = ShortText{};
        mended = true;
    }
    return record;
}

// The column of `sequence` (without its ESC) in the line, 0 when the line does not hold it.
int32_t SequenceColumn(const CheckContext& context, int16_t line, std::string_view sequence, bool last = false) {
    if (line < 1 || line > context.LineCount()) return 0;
    std::string needle(1, static_cast<char>(Escape));
    needle += sequence;
    // The sequence comes from a run, after expansion, while the search goes through the line as
    // written. A sequence that a macro helped to build may not be found; the finding then gets
    // column 0 and covers the whole line. With `last` the search starts from the end of the line.
    const std::string_view text = context.Mended(line).View();
    const size_t at = last ? text.rfind(needle) : text.find(needle);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

// A sequence as written, with its ESC.
std::string QuotedSequence(std::string_view sequence) {
    std::string written(1, static_cast<char>(Escape));
    written += sequence;
    return Quoted(written);
}

// One more than the sequence's size, for the ESC that it leaves out: "[2J" is four bytes wide.
int32_t SequenceWidth(std::string_view sequence) { return static_cast<int32_t>(sequence.size() + 1); }

// Most sequences are sound: the column and the quoted sequence are worked out only for a finding.
void CheckSequence(CheckContext& context, const RunEvent& event) {
    // Tries three faults in turn and returns at the first, so one sequence gives at most one
    // warning.
    const std::string_view sequence = event.text.View();
    const auto add = [&](auto message) {
        const int32_t column = SequenceColumn(context, event.line, sequence);
        context.Add(event.line, column, SequenceWidth(sequence), Severity::Warning, CheckId::Escape,
                    message(QuotedSequence(sequence)));
    };
    // Starts behind the "[" and leaves out the last character, which is the one that ended the
    // sequence. In "[3x1H" the x at index 2 is a letter the board did not stop at. Writing the
    // bound as i + 1 keeps an empty sequence from wrapping the unsigned size.
    for (size_t i = 1; i + 1 < sequence.size(); ++i) {
        if (!std::isalpha(static_cast<unsigned char>(sequence[i]))) continue;
        add([&](const std::string& shown) {
            return "the board knows no sequence ending in " + Quoted(sequence.substr(i, 1)) +
                   ": it goes on collecting, so the sequence becomes " + shown +
                   " and the text in it vanishes; the board understands only the finals " + std::string(FinalLetters);
        });
        return;
    }
    if (event.text.At(event.text.length) == ControlByte::ShiftOut) {
        add([&](const std::string& shown) {
            return "the sequence " + shown +
                   " ends in Ctrl-N, which ends it without effect: the board shows it as text";
        });
        return;
    }
    auto digit = [&](size_t i) { return std::isdigit(static_cast<unsigned char>(sequence[i])) != 0; };
    for (size_t i = 0; i + 2 < sequence.size(); ++i) {
        // Looks for the start of a run of three or more digits; the test of the character before
        // keeps a match from starting inside a longer number. In "[123H" the match is at index 1,
        // and the message names "12" as the part that is read.
        if (!digit(i) || !digit(i + 1) || !digit(i + 2) || (i > 0 && digit(i - 1))) continue;
        add([&](const std::string& shown) {
            return "in " + shown + " a number has three or more digits; the board reads only two (" +
                   std::string(sequence.substr(i, 2)) + ") and takes the rest as a further number";
        });
        return;
    }
}

// Tells three cases apart: ESC alone at the end of the line, a letter that did not end the
// sequence, and a sequence that merely lacks its end.
void ReportOpenSequence(CheckContext& context, const RunEvent& event) {
    const std::string_view sequence = event.text.View();
    // Searched from the end of the line, since an open sequence is the last one on it; the same
    // text may stand earlier in the line. For an empty sequence this finds the last ESC.
    const int32_t column = SequenceColumn(context, event.line, sequence, true);
    std::string message;
    if (sequence.empty()) {
        message =
            "ESC ends the line: the board takes the first character of the next printed line as the one "
            "after it; end the sequence on this line";
    } else {
        // Skips the "[" in front; the branch for the empty sequence above makes the step past
        // begin() valid.
        const auto letter = std::find_if(sequence.begin() + 1, sequence.end(),
                                         [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
        message = letter != sequence.end()
                      ? "the board knows no sequence ending in " + Quoted(std::string(1, *letter)) +
                            ": it goes on collecting past the end of the line, so the next printed line vanishes "
                            "up to a final character; the board understands only the finals " +
                            std::string(FinalLetters)
                      : "the sequence " + QuotedSequence(sequence) +
                            " is still open at the end of the line: it continues on the next printed line and "
                            "swallows its text up to a final character; end it on this line";
    }
    context.Add(event.line, column, SequenceWidth(sequence), Severity::Warning, CheckId::Escape, std::move(message));
}

void ReportIgnoredMove(CheckContext& context, const RunEvent& event) {
    const std::string_view sequence = event.text.View();
    // Used only for the message about a position; for a relative move the row and column are not
    // shown.
    const OffScreenPosition position = OffScreenPosition::Unpack(event.value);
    const int32_t column = SequenceColumn(context, event.line, sequence);
    const std::string shown = QuotedSequence(sequence);
    context.Add(
        event.line, column, SequenceWidth(sequence), Severity::Warning, CheckId::Escape,
        event.kind == RunEventKind::MoveIgnored
            ? "the move " + shown + " would leave the screen from where the cursor is, so the board ignores it whole"
            : "the position " + shown + " is row " + std::to_string(position.row) + ", column " +
                  std::to_string(position.column) + ", off the 80x25 screen, so the board ignores it");
}

void CheckEscapes(CheckContext& context, const RunRecord& record) {
    // A sequence left open is reported where it opened; its continuation adds nothing.
    bool continuing = false;
    for (const RunEvent& event : record.events) {
        // Events without a template line have no place that a finding could point at.
        if (event.line < 1) continue;
        switch (event.kind) {
            case RunEventKind::SequenceExecuted:
                // An end that comes while a sequence is open belongs to the one opened on an
                // earlier line, so it is not checked but only clears the state. The next sequence
                // is judged on its own again.
                if (!continuing) CheckSequence(context, event);
                continuing = false;
                break;
            case RunEventKind::SequenceOpen:
                if (continuing) break;
                continuing = true;
                ReportOpenSequence(context, event);
                break;
            case RunEventKind::EscapeWithoutBracket: {
                const std::string after(1, static_cast<char>(event.value));
                // Two bytes wide: the ESC and the character after it.
                context.Add(event.line, SequenceColumn(context, event.line, after), 2, Severity::Warning,
                            CheckId::Escape,
                            "ESC is followed by " + Quoted(after) +
                                " instead of \"[\": the board shows ESC's glyph and drops that character");
                break;
            }
            case RunEventKind::MoveIgnored:
            case RunEventKind::PositionIgnored: ReportIgnoredMove(context, event); break;
            default: break;
        }
    }
}

// Builds the text from the number of rows scrolled and the caller lines printed. Two lines in the
// caller section and three callers print 6 lines; if 4 rows scroll, the message says that 2 caller
// lines fit.
std::string ScrollMessage(const CheckContext& context, const std::string& with, const CallerDay* day, size_t scrolls) {
    const Sections& sections = context.sections;
    // Counts the lines between the two markers, without either marker. The comparison keeps a
    // negative difference from becoming a huge unsigned number.
    const size_t callerLines =
        sections.End() > sections.User() ? static_cast<size_t>(sections.End() - sections.User() - 1) : 0;
    // Each caller-section line is printed for every past caller and, as the ONLINE line, for every one on line.
    const size_t callerCount = day ? day->past.size() + day->online.size() : 2;
    // The board's table of caller lines holds 200: the lines past it are never printed.
    const size_t printedCallerLines = std::min(callerLines * callerCount, static_cast<size_t>(CallerLineCapacity));
    // Each scrolled row is charged to one caller line. When more rows scroll than caller lines are
    // printed, none fits, and the test keeps the unsigned subtraction from wrapping.
    const size_t fit = printedCallerLines > scrolls ? printedCallerLines - scrolls : 0;
    std::string message = with + " the report is taller than the screen: from this line on " +
                          Plural(scrolls, "row scrolls", "rows scroll") + " away at the top";
    // Without caller lines the count would say nothing, so only the advice about header and footer
    // remains.
    if (printedCallerLines > 0) {
        message += "; with this header and footer " + Plural(fit, "caller line fits", "caller lines fit") + " (the " +
                   Plural(callerCount, "caller prints", "callers print") + " " + std::to_string(printedCallerLines) +
                   ")";
    }
    return message + "; shorten the header or the footer";
}

// `with` names the callers of the run; `day` holds them, nullptr for the built-in samples. A
// line's wrap is reported once, by the first run that makes it.
void CheckLayout(CheckContext& context, const RunRecord& record, const std::string& with, const CallerDay* day,
                 std::set<std::pair<RunEventKind, int16_t>>& seen) {
    size_t scrolls = 0;
    int16_t firstScroll = 0;
    for (const RunEvent& event : record.events) {
        if (event.line < 1) continue;
        // The insertion is reached only for these two kinds of event, so `seen` holds no other
        // kinds with a line number. It succeeds once for each kind and line over all runs that
        // share the set.
        const bool fresh = (event.kind == RunEventKind::Wrapped || event.kind == RunEventKind::FilledRow) &&
                           seen.insert({event.kind, event.line}).second;
        if (fresh && event.kind == RunEventKind::Wrapped)
            context.Add(event.line, 0, 0, Severity::Warning, CheckId::Layout,
                        with +
                            " this printed line passes column 80 and wraps onto the next row; shorten it or narrow "
                            "its widths");
        if (fresh && event.kind == RunEventKind::FilledRow)
            context.Add(event.line, 0, 0, Severity::Warning, CheckId::Layout,
                        with +
                            " this printed line fills all 80 columns, so the cursor wraps and the line end leaves "
                            "a blank row under it; keep it to 79 columns");
        // Counts every scrolled row but keeps the line of the first only, which is where the
        // finding is placed.
        if (event.kind == RunEventKind::Scrolled && scrolls++ == 0) firstScroll = event.line;
    }
    if (scrolls == 0 || !seen.insert({RunEventKind::Scrolled, 0}).second) return;
    context.Add(firstScroll, 0, 0, Severity::Warning, CheckId::Layout, ScrollMessage(context, with, day, scrolls));
}

// A stop that only the given callers' values bring about, which no line's own check found.
void ReportRunStop(CheckContext& context, const RunRecord& record) {
    // Must run after the checks that look at single lines, because it reads their findings to
    // decide what is new.
    for (const RunEvent& event : record.events) {
        if (event.line < 1 || (event.kind != RunEventKind::NumberedError && event.kind != RunEventKind::RunTimeStop))
            continue;
        // Only an error on the same line counts as known, a warning does not. The search is made
        // anew for each event, so an error added here also silences a later stop in the same line.
        const bool known = std::any_of(context.found.begin(), context.found.end(), [&](const Diagnostic& d) {
            return d.severity == Severity::Error && d.line == event.line;
        });
        if (known) continue;
        const std::string code = std::to_string(event.value);
        context.Add(event.line, 0, 0, Severity::Error, CheckId::Percent,
                    event.kind == RunEventKind::NumberedError
                        ? "with the callers' values in it, a $PERCENT( in this line gets a wrong number of arguments: "
                          "the board rings the bell, shows \"" +
                              std::string(BoardMessage::NumberedError) +
                              "11: " + std::string(BoardMessage::WrongParameterCount) + "\" and stops (exit 11)"
                        : "with the callers' values in it, a $PERCENT( in this line stops the board with \"" +
                              BoardMessage::RunTimeErrorOf(static_cast<uint8_t>(event.value)) + "\" (exit " + code +
                              ")");
    }
}
}  // namespace

// Follows the template through up to three runs: the board's own, one carried past its stops, and
// one with the widest values. The order decides the wording, since a wrap or scroll is reported by
// the first run that shows it.
void CheckEscapesAndLayout(CheckContext& context) {
    const RunRecord& board = context.BoardRun();
    ReportRunStop(context, board);
    const CallerDay* callers = context.input.callers;
    const std::string with = callers ? "with the given callers" : "with the sample callers";
    std::set<std::pair<RunEventKind, int16_t>> seen;
    // Works from the board's run alone and starts no other, so lines past a stop are not looked
    // at.
    if (context.input.boardRunOnly) {
        CheckEscapes(context, board);
        CheckLayout(context, board, with, callers, seen);
        return;
    }
    const bool boardReachesTheEnd = context.LoaderGetsThere() && !context.reading.error && StopOf(board) == nullptr;
    // When the board reaches the end, its own record already covers every line, and the extra runs
    // are saved.
    const RunRecord past = boardReachesTheEnd ? RunRecord{} : RunPastStops(context, context.input.callers);
    const RunRecord& followed = boardReachesTheEnd ? board : past;
    const RunRecord widest = RunPastStops(context, &WidestCallerDay());
    // Called for one run only: unlike CheckLayout it remembers nothing between runs, so a second
    // record would repeat its warnings.
    CheckEscapes(context, followed);
    CheckLayout(context, followed, with, callers, seen);
    // The line the board stops in may wrap or scroll before it stops, which the run past the
    // stop, that line emptied, does not show.
    if (!boardReachesTheEnd) CheckLayout(context, board, with, callers, seen);
    // Comes last, so that it adds only the lines that wrap or fill with the widest values and not
    // with the callers before.
    CheckLayout(context, widest, "with the widest values (" + std::string(WidestCallersSummary) + ")",
                &WidestCallerDay(), seen);
}
