#include "lsp/template_insight.h"

#include <algorithm>

#include "check/macro_rules.h"
#include "conversion/code_page_437.h"
#include "driver/program_run.h"
#include "driver/sample_callers.h"
#include "macros/expansion_engine.h"
#include "macros/run_records.h"
#include "template/template_loader.h"
#include "text/run_stop.h"

namespace {
enum class Section : uint8_t { NotPrinted, Header, Callers, Footer, OnlineLine };
constexpr std::string_view SectionNames[] = {"a line the board never prints", "the header", "the caller section",
                                             "the footer", "the ONLINE line"};
constexpr std::string_view PercentDetail =
    "$PERCENT(TOTAL,PART): the percentage in 3 columns; $PERCENT(TOTAL,PART,FILL,EMPTY,WIDTH): a bar of WIDTH "
    "cells";

// The section of a board line, as the loader found the markers of the whole template.
Section SectionOf(int32_t line, const TemplateLayout& layout) {
    const bool found = layout.headerBeginLine > 0 && layout.userLine > 0 && layout.headerEndLine > 0;
    if (found && line > layout.headerBeginLine && line < layout.userLine) return Section::Header;
    if (found && line > layout.userLine && line < layout.headerEndLine) return Section::Callers;
    if (found && line > layout.headerEndLine && line < layout.skipLine) return Section::Footer;
    if (line == layout.onlineLineNumber) return Section::OnlineLine;
    return Section::NotPrinted;
}

// The records as the board has them for a line of the section: the header sees no caller, the
// caller section a past caller, the footer and the ONLINE line the caller on line. A line never
// printed is shown with a past caller, as it would print in the caller section.
void PrepareCaller(Section section, const ClockReading& clock, const CallerDay* callers) {
    PrepareExpansionState(clock);
    if (callers != nullptr) UseCallerDay(*callers);
    if (section == Section::Header) return;
    if (callers == nullptr) FillSampleCaller(0);
    else if (!callers->past.empty()) FillDayCaller(0);
    if (section != Section::Footer && section != Section::OnlineLine) return;
    if (callers == nullptr) FillSampleOnlineCaller(0);
    else if (!callers->online.empty()) FillDayOnlineCaller(0);
}

std::string ValueLine(std::string_view macroBytes, Section section, const ClockReading& clock,
                      const CallerDay* callers) {
    PrepareCaller(section, clock, callers);
    const std::string who =
        currentCaller.fullName.length == 0
            ? "no caller"
            : std::string(callers != nullptr ? "the first caller of the callers file, " : "the sample caller ") +
                  TemplateToUtf8(currentCaller.fullName.View());
    ShortText value = ShortText::From(macroBytes);
    std::string shown;
    try {
        ExpandMacros(value);
        shown = "`\"" + EditorTextOfBytes(value.View()) + "\"` (" + std::to_string(value.length) + " characters)";
    } catch (const RunEnded& ended) {
        shown = "the board stops with exit code " + std::to_string(ended.exitCode);
    }
    return "In " + std::string(SectionNames[static_cast<size_t>(section)]) + ", with " + who + ": " + shown;
}
}  // namespace

std::optional<MacroHover> HoverAt(const EditorDocument& document, size_t byte, const ClockReading& clock,
                                  const CallerDay* callers) {
    const int32_t lineNumber = document.BoardLineOfByte(byte);
    if (lineNumber == 0) return std::nullopt;
    const BoardLine& line = document.BoardLines()[static_cast<size_t>(lineNumber) - 1];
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
            const size_t close = upper.find(')', end);
            if (close != std::string::npos) end = close + 1;
        }
        if (cursor >= end) return std::nullopt;
        const MacroRule& rule = RuleEntryOf(*entry);
        RecordRun(document.TemplateBytes(), clock, callers);
        const Section section = SectionOf(lineNumber, templateLayout);
        std::string markdown = "**" + std::string(entry->token) + (entry->argument == ArgumentKind::None ? "" : "…)") +
                               "** prints " + std::string(rule.prints) + ".\n\n";
        markdown += "Width rule: " + std::string(WidthRuleTexts[static_cast<size_t>(rule.rule)]) + ".\n\n";
        markdown += ValueLine(text.substr(at, end - at), section, clock, callers) + ".";
        return MacroHover{line.start + at, line.start + end, std::move(markdown)};
    }
    return std::nullopt;
}

const std::vector<TemplateWord>& TemplateWords() {
    static const std::vector<TemplateWord> words = [] {
        std::vector<TemplateWord> built;
        for (const MacroEntry& entry : MacroCatalogue) {
            const MacroRule& rule = RuleEntryOf(entry);
            const bool argument = entry.argument != ArgumentKind::None;
            built.push_back({std::string(entry.token), std::string(rule.prints),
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
    const auto inWord = [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    };
    while (start > 0 && inWord(bytes[start - 1])) --start;
    if (start > 0 && (bytes[start - 1] == '@' || bytes[start - 1] == '$' || bytes[start - 1] == '[')) --start;
    return start;
}
