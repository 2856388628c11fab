#include "lsp/template_insight.h"

#include <algorithm>

#include "check/check_context.h"
#include "conversion/code_page_437.h"
#include "run/sample_callers.h"
#include "run/template_model.h"
#include "lsp/macro_texts.h"
#include "template/template_loader.h"

namespace {
constexpr std::string_view PercentCall = "$PERCENT(";  // the word completion offers
constexpr std::string_view PercentDetail =
    "$PERCENT(TOTAL,PART): the percentage in 3 columns; $PERCENT(TOTAL,PART,FILL,EMPTY,WIDTH): a bar of WIDTH "
    "cells";
// By LineState.
constexpr std::string_view SectionNames[] = {"a line the board never prints", "the header", "the caller section",
                                             "the ONLINE line", "the footer"};

std::string ValueLine(std::string_view macroBytes, LineState state, const ClockReading& clock,
                      const CallerDay* callers) {
    const Expansion expansion = ExpandAsPrinted(ShortText::From(macroBytes), state, clock, callers);
    const DayCaller* caller = CallerOfState(state, callers != nullptr ? *callers : SampleCallerDay());
    const std::string who =
        caller == nullptr
            ? "no caller"
            : std::string(callers != nullptr ? "the first caller of the callers file, " : "the sample caller ") +
                  TemplateToUtf8(caller->fullName);
    const std::string shown = expansion.stop ? "the board stops with exit code " + std::to_string(*expansion.stop)
                                             : "`\"" + EditorTextOfBytes(expansion.text.View()) + "\"` (" +
                                                   std::to_string(expansion.text.length) + " characters)";
    return "In " + std::string(SectionNames[static_cast<size_t>(state)]) + ", with " + who + ": " + shown;
}
}  // namespace

namespace {
// A call under the cursor: a macro of the catalogue (entry set) or "$PERCENT(" (entry nullptr),
// from its first byte to after its ")" when it has one.
struct CallAt {
    const MacroEntry* entry;
    size_t from;
    size_t to;
};

// The nearest call that begins at or before the cursor and holds it; one further back may hold
// it in its argument.
std::optional<CallAt> FindCall(std::string_view upper, size_t cursor) {
    for (size_t at = cursor + 1; at-- > 0;) {
        const MacroEntry* entry = upper[at] == '@' ? MacroTokenAt(upper, at) : nullptr;
        const bool percent = upper.substr(at).starts_with(PercentCall);
        if (entry == nullptr && !percent) continue;
        size_t end = at + (percent ? PercentCall.size() : entry->token.size());
        if (percent || entry->argument != ArgumentKind::None) {
            const size_t close = ArgumentClose(upper, end);
            if (close != std::string::npos) end = close + 1;
        }
        if (cursor < end) return CallAt{entry, at, end};
    }
    return std::nullopt;
}

// The sections of the board's first 50 lines, as the loader reads them.
Sections BoardSections(const EditorDocument& document) {
    const std::vector<RawLine> board = ReadLines(document.TemplateBytes()).lines;
    std::vector<ShortText> lines;
    for (size_t i = 0; i < board.size() && i < static_cast<size_t>(TemplateLineCapacity); ++i)
        lines.push_back(board[i].text);
    return SectionsOf(lines);
}

std::string CallTexts(const MacroEntry* entry) {
    if (entry == nullptr)
        return "**" + std::string(PercentCall) + "…)**: " + std::string(PercentDetail) +
               "; the macros in its arguments are expanded first.\n\n";
    return "**" + std::string(entry->token) + (entry->argument == ArgumentKind::None ? "" : "…)") + "** prints " +
           std::string(PrintsOf(*entry)) + ".\n\nWidth rule: " + std::string(ArgumentUseText(entry->use)) + ".\n\n";
}
}  // namespace

std::optional<MacroHover> HoverAt(const EditorDocument& document, size_t byte, const ClockReading& clock,
                                  const CallerDay* callers) {
    const int32_t lineNumber = document.BoardLineOfByte(byte);
    if (lineNumber == 0) return std::nullopt;
    const BoardLineSpan& line = document.BoardLines()[static_cast<size_t>(lineNumber) - 1];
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
    std::string markdown = CallTexts(call->entry);
    markdown += ValueLine(text.substr(call->from, call->to - call->from), state, clock, callers) + ".";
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
        built.push_back({std::string(PercentCall), std::string(PercentDetail), WordKind::MacroWithArgument});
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
    const auto inWord = [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    };
    while (start > 0 && inWord(bytes[start - 1])) --start;
    if (start > 0 && (bytes[start - 1] == '@' || bytes[start - 1] == '$' || bytes[start - 1] == '[')) --start;
    return start;
}
