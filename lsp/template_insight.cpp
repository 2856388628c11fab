#include "lsp/template_insight.h"

#include <algorithm>

#include "conversion/code_page_437.h"
#include "lsp/macro_texts.h"
#include "macros/template_lexicon.h"
#include "run/sample_callers.h"
#include "run/template_model.h"
#include "template/template_loader.h"

namespace {
constexpr std::string_view PercentDetail =
    "$PERCENT(TOTAL,PART): the percentage in 3 columns; $PERCENT(TOTAL,PART,FILL,EMPTY,WIDTH): a bar of WIDTH "
    "cells";
// By LineState.
constexpr std::string_view SectionNames[] = {"a line the board never prints", "the header", "the caller section",
                                             "the ONLINE line", "the footer"};

std::string WhoFills(LineState state, const CallerDay* callers) {
    const DayCaller* caller = CallerOfState(state, callers != nullptr ? *callers : SampleCallerDay());
    if (caller == nullptr) return "no caller";
    return std::string(callers != nullptr ? "the first caller of the callers file, " : "the sample caller ") +
           TemplateToUtf8(caller->fullName);
}

std::string QuotedValue(std::string_view bytes) {
    return "`\"" + EditorTextOfBytes(bytes) + "\"` (" + std::to_string(bytes.size()) + " characters)";
}
}  // namespace

namespace {
// A call under the cursor: a macro of the catalogue (entry set) or "$PERCENT(" (entry nullptr),
// from its first byte to after its ")" when it has one.
struct CallAt {
    const MacroEntry* entry;
    // Both offsets count from the start of the line, and `to` is one past the last byte; HoverAt
    // turns them into document offsets.
    size_t from;
    size_t to;
};

// The nearest call that begins at or before the cursor and holds it; one further back may hold
// it in its argument.
std::optional<CallAt> FindCall(std::string_view upper, size_t cursor) {
    for (size_t at = cursor + 1; at-- > 0;) {
        const MacroEntry* entry = upper[at] == '@' ? MacroTokenAt(upper, at) : nullptr;
        const bool percent = upper.substr(at).starts_with(PercentToken);
        if (entry == nullptr && !percent) continue;
        size_t end = at + (percent ? PercentToken.size() : entry->token.size());
        if (percent || entry->argument != ArgumentKind::None) {
            const size_t close = ArgumentClose(upper, end);
            if (close != std::string::npos) end = close + 1;
        }
        if (cursor < end) return CallAt{entry, at, end};
    }
    return std::nullopt;
}

// The sections of the board's first 50 lines, as the loader reads them.
Sections BoardSections(const EditorDocument& document) { return SectionsOf(ReadLines(document.TemplateBytes()).texts); }

// The value of the call by itself, for a call in the arguments of another or in a line that stops.
std::string ValueAlone(std::string_view written, LineState state, const ClockReading& clock, const CallerDay* callers) {
    const Expansion alone = ExpandAsPrinted(ShortText::From(written), state, clock, callers);
    return alone.stop ? "the board stops with exit code " + std::to_string(*alone.stop)
                      : QuotedValue(alone.text.View());
}

// A mark on each side of the hovered call: bytes that no macro, argument or sample value holds.
constexpr char MarkBefore = '\x01';
constexpr char MarkAfter = '\x02';

// What the board prints for the call where it stands: its line expanded as printed with a mark
// on each side of the call, and what the marks hold then. The expander alone decides, so a call
// it leaves as written (a sixth "@NAME(1)", a second "$PERCENT(") comes back as its own text.
std::string PrintedInLine(std::string_view line, const CallAt& call, LineState state, const ClockReading& clock,
                          const CallerDay* callers) {
    const std::string_view written = line.substr(call.from, call.to - call.from);
    std::string marked(line.substr(0, call.from));
    marked += MarkBefore;
    marked += written;
    marked += MarkAfter;
    marked += line.substr(call.to);
    const Expansion expansion = ExpandAsPrinted(ShortText::From(marked), state, clock, callers);
    if (expansion.stop)
        return ValueAlone(written, state, clock, callers) + ", but the board stops in this line with exit code " +
               std::to_string(*expansion.stop);
    const std::string_view printed = expansion.text.View();
    const size_t before = printed.find(MarkBefore);
    if (before == std::string_view::npos) return "nothing: the line is cut at 255 characters before it";
    const size_t after = printed.find(MarkAfter, before + 1);
    const std::string_view value =
        printed.substr(before + 1, after == std::string_view::npos ? std::string_view::npos : after - before - 1);
    if (value == written) return "the call as written: the board does not replace it in this line";
    return QuotedValue(value) + (after == std::string_view::npos ? ", cut where the line reaches 255 characters" : "");
}

// A "$PERCENT(" call's arguments as the board reads them after the macros, and the share they
// give beside the bar they draw.
std::string PercentArguments(std::string_view written, LineState state, const ClockReading& clock,
                             const CallerDay* callers) {
    if (!written.ends_with(')')) return {};
    const std::string_view arguments = written.substr(PercentToken.size(), written.size() - PercentToken.size() - 1);
    const Expansion read = ExpandAsPrinted(ShortText::From(arguments), state, clock, callers);
    if (read.stop) return {};
    std::string text = "\n\nIts arguments with the macros filled in: `" + EditorTextOfBytes(read.text.View()) + "`";
    const std::string_view values = read.text.View();
    const size_t second = values.find(',', values.find(',') + 1);
    if (values.find(',') != std::string_view::npos && second != std::string_view::npos) {
        const std::string share = std::string(PercentToken) + std::string(values.substr(0, second)) + ")";
        const Expansion shown = ExpandAsPrinted(ShortText::From(share), state, clock, callers);
        if (!shown.stop) text += "; the share " + QuotedValue(shown.text.View()) + ", the bar as above";
    }
    return text;
}

std::string CallTexts(const MacroEntry* entry) {
    if (entry == nullptr)
        return "**" + std::string(PercentToken) + "…)**: " + std::string(PercentDetail) +
               "; the macros in its arguments are expanded first.\n\n";
    return "**" + std::string(entry->token) + (entry->argument == ArgumentKind::None ? "" : "…)") + "** prints " +
           std::string(PrintsOf(*entry)) + ".\n\nWidth rule: " + std::string(ArgumentUseText(entry->use)) + ".\n\n";
}
}  // namespace

std::optional<MacroHover> HoverAt(const EditorDocument& document, size_t byte, const ClockReading& clock,
                                  const CallerDay* callers) {
    const int32_t lineNumber = document.BoardLineOfByte(byte);
    if (lineNumber == 0) return std::nullopt;
    const LineSpan& line = document.BoardLines()[static_cast<size_t>(lineNumber) - 1];
    // The board keeps the first 255 bytes of a line; calls behind them are never expanded.
    const size_t kept = std::min<size_t>(line.contentEnd - line.start, ShortTextCapacity);
    const std::string_view text = std::string_view(document.TemplateBytes()).substr(line.start, kept);
    const size_t cursor = byte - line.start;
    if (byte < line.start || cursor >= kept) return std::nullopt;
    const std::string upper(UpperCasedText(ShortText::From(text)).View());
    const std::optional<CallAt> call = FindCall(upper, cursor);
    if (!call) return std::nullopt;
    const LineState state = lineNumber <= TemplateLineCapacity
                                ? BoardSections(document).StateOf(static_cast<int16_t>(lineNumber))
                                : LineState::NotPrinted;
    const std::string_view written = text.substr(call->from, call->to - call->from);
    std::string markdown = CallTexts(call->entry) + "In " + std::string(SectionNames[static_cast<size_t>(state)]) +
                           ", with " + WhoFills(state, callers) + ": ";
    // A call inside the arguments of "$PERCENT(" is no text of the line: its own value.
    const std::optional<CallAt> around = call->from > 0 ? FindCall(upper, call->from - 1) : std::nullopt;
    const bool inArguments = around && around->entry == nullptr && around->to >= call->to;
    markdown +=
        inArguments ? ValueAlone(written, state, clock, callers) : PrintedInLine(text, *call, state, clock, callers);
    markdown += ".";
    if (call->entry == nullptr) markdown += PercentArguments(written, state, clock, callers);
    return MacroHover{line.start + call->from, line.start + call->to, std::move(markdown)};
}

const std::vector<TemplateWord>& TemplateWords() {
    static const std::vector<TemplateWord> words = [] {
        std::vector<TemplateWord> built;
        for (const MacroEntry& entry : MacroCatalogue) {
            const bool argument = entry.argument != ArgumentKind::None;
            built.push_back({std::string(entry.token), std::string(PrintsOf(entry)),
                             argument ? WordKind::MacroWithArgument : WordKind::Macro});
        }
        built.push_back({std::string(PercentToken), std::string(PercentDetail), WordKind::MacroWithArgument});
        for (const std::string_view marker : MarkerTexts)
            built.push_back({std::string(marker), "section marker", WordKind::Marker});
        for (const std::string_view keyword : DirectiveKeywords)
            if (!keyword.empty()) built.push_back({std::string(keyword) + "=", "directive", WordKind::Directive});
        return built;
    }();
    return words;
}

size_t WordStartBefore(const EditorDocument& document, size_t byte) {
    const std::string& bytes = document.TemplateBytes();
    size_t start = std::min(byte, bytes.size());
    while (start > 0 && IsNameCharacter(static_cast<uint8_t>(bytes[start - 1]))) --start;
    if (start > 0 &&
        (bytes[start - 1] == MacroLead || bytes[start - 1] == PercentLead || bytes[start - 1] == MarkerLead))
        --start;
    return start;
}
