#include "lsp/template_insight.h"

#include <algorithm>

#include "check/check_context.h"
#include "conversion/code_page_437.h"
#include "run/sample_callers.h"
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

std::optional<MacroHover> HoverAt(const EditorDocument& document, size_t byte, const ClockReading& clock,
                                  const CallerDay* callers) {
    const int32_t lineNumber = document.BoardLineOfByte(byte);
    if (lineNumber == 0) return std::nullopt;
    const RawLine& line = document.BoardLines()[static_cast<size_t>(lineNumber) - 1];
    if (byte >= line.contentEnd) return std::nullopt;
    // The board keeps the first 255 bytes of a line; macros behind them are never expanded.
    const size_t kept = std::min<size_t>(line.contentEnd - line.start, ShortTextCapacity);
    const std::string_view text = std::string_view(document.TemplateBytes()).substr(line.start, kept);
    const size_t cursor = byte - line.start;
    if (cursor >= kept) return std::nullopt;
    const std::string upper(UpperCasedText(ShortText::From(text)).View());
    // The nearest macro that begins at or before the cursor, and the cursor within it.
    for (size_t at = cursor + 1; at-- > 0;) {
        if (upper[at] != '@') continue;
        const MacroEntry* entry = MacroTokenAt(upper, at);
        if (entry == nullptr) continue;
        size_t end = at + entry->token.size();
        if (entry->argument != ArgumentKind::None) {
            const size_t close = ArgumentClose(upper, end);
            if (close != std::string::npos) end = close + 1;
        }
        if (cursor >= end) continue;  // a macro before the cursor; one further back may hold it in its argument
        CheckInput input;
        input.clock = clock;
        input.callers = callers;
        CheckContext context(document.TemplateBytes(), input);
        const LineState state = lineNumber <= context.LineCount()
                                    ? context.sections.StateOf(static_cast<int16_t>(lineNumber))
                                    : LineState::NotPrinted;
        std::string markdown = "**" + std::string(entry->token) + (entry->argument == ArgumentKind::None ? "" : "…)") +
                               "** prints " + std::string(PrintsOf(*entry)) + ".\n\n";
        markdown += "Width rule: " + std::string(ArgumentUseText(entry->use)) + ".\n\n";
        markdown += ValueLine(text.substr(at, end - at), state, clock, callers) + ".";
        return MacroHover{line.start + at, line.start + end, std::move(markdown)};
    }
    return std::nullopt;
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
