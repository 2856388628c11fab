#include "template/template_loader.h"

#include "terminal/ansi_writer.h"
#include "text/run_stop.h"
#include "text/text_file.h"

TemplateLines templateLines{};
TemplateLayout templateLayout{};

namespace {
constexpr int16_t NoColumn = -1;
constexpr int16_t NotFound = -1;

struct Marker {
    const char* text;
    int16_t TemplateLayout::*field;
};
// Compared in this order with the upper-cased line stripped of all blanks.
constexpr Marker Markers[] = {
    {"[HEADER_BEGIN]", &TemplateLayout::headerBeginLine},
    {"[USER]", &TemplateLayout::userLine},
    {"[HEADER_END]", &TemplateLayout::headerEndLine},
    {"[SKIP]", &TemplateLayout::skipLine},
};

InputTextFile templateFile{};

bool BeginsWith(const ShortText& text, std::string_view keyword) {
    return text.length >= keyword.size() && text.View().substr(0, keyword.size()) == keyword;
}

// The character right after a directive keyword must be a blank or "="; a keyword ending its
// line has none and is faulty too.
bool SeparatorFollows(const ShortText& up, int32_t position) {
    return up.HasAt(position, ' ') || up.HasAt(position, '=');
}

void CutFromFirst(ShortText& text, uint8_t ch) {
    const int16_t at = TextFindChar(ch, text);
    if (at != 0) TextDelete(text, at, ShortTextCapacity);
}

// Position of the first character that is no blank; length + 1 for a line of blanks only.
int32_t FirstNonBlank(const ShortText& line) {
    int32_t position = 1;
    while (line.HasAt(position, ' ')) ++position;
    return position;
}

ShortText WithoutLeadingBlanks(const ShortText& line) {
    ShortText work = line;
    TextDelete(work, 1, FirstNonBlank(line) - 1);
    return work;
}

// What a directive takes from its line. Every value starts after the keyword and its separator.
enum class DirectiveValue {
    Number,      // up to a ";", read as an integer into showValue; a faulty one is a template error
    FirstWord,   // up to a ";", then up to the first blank, upper-cased, into bulletinValue
    RestOfLine,  // everything, in the line's own case, into onlineLine
};

struct Directive {
    std::string_view keyword;
    DirectiveValue value;
};
// A line begins with at most one of them, so their order does not matter.
constexpr Directive Directives[] = {
    {"SHOW", DirectiveValue::Number},
    {"BULL", DirectiveValue::FirstWord},
    {"ONLINE", DirectiveValue::RestOfLine},
};

bool IsDirectiveLead(uint8_t lead) {
    for (const Directive& directive : Directives) {
        if (lead == static_cast<uint8_t>(directive.keyword.front())) return true;
    }
    return false;
}

void CheckDirectives(int16_t i) {
    // A line whose first non-blank character (in either case) begins no keyword holds no directive.
    const ShortText& line = TemplateLine(i);
    if (!IsDirectiveLead(UpCaseChar(line.At(FirstNonBlank(line))))) return;

    const ShortText work = WithoutLeadingBlanks(line);
    ShortText up = UpperCasedText(work);
    for (const Directive& directive : Directives) {
        if (!BeginsWith(up, directive.keyword)) continue;
        const auto separatorAt = static_cast<int32_t>(directive.keyword.size() + 1);
        if (!SeparatorFollows(up, separatorAt)) ReportTemplateError(i, NoColumn);
        switch (directive.value) {
            case DirectiveValue::Number: {
                CutFromFirst(up, ';');
                TextDelete(up, 1, separatorAt);
                const IntegerReading number = TextToInteger(up);
                if (number.errorPosition != 0) ReportTemplateError(i, WrapToInt16(number.errorPosition + separatorAt));
                templateLayout.showValue = WrapToInt16(number.value);
                break;
            }
            case DirectiveValue::FirstWord:
                CutFromFirst(up, ';');
                TextDelete(up, 1, separatorAt);
                CutFromFirst(up, ' ');
                templateLayout.bulletinValue = up;
                break;
            case DirectiveValue::RestOfLine: {
                ShortText value = work;
                TextDelete(value, 1, separatorAt);
                templateLayout.onlineLine = value;
                break;
            }
        }
        return;
    }
}

void FindMarkers(int16_t i) {
    // Every marker begins with "[", so a line whose first non-blank character differs is none.
    const ShortText& line = TemplateLine(i);
    if (!line.HasAt(FirstNonBlank(line), '[')) return;
    ShortText stripped = UpperCasedText(line);
    StripAllSpaces(stripped);
    for (const Marker& marker : Markers) {
        if (stripped.View() == marker.text) {
            templateLayout.*marker.field = i;
            return;
        }
    }
}
}  // namespace

void ResetTemplate() {
    // Emptying each line is enough: no character beyond a text's length is ever read.
    for (ShortText& line : templateLines.lines) line.length = 0;
    templateLayout = {};
    AbandonTextFile(templateFile);
}

void CloseTemplateFile() { AbandonTextFile(templateFile); }

const ShortText& TemplateLine(int16_t number) { return templateLines.lines[static_cast<size_t>(number - 1)]; }

void LoadTemplate(const char* path) {
    TemplateLayout& layout = templateLayout;
    layout.lineCount = 0;
    for (const Marker& marker : Markers) layout.*marker.field = NotFound;

    OpenTextFile(templateFile, path);
    while (!TextFileAtEnd(templateFile)) {
        // Nothing beyond the table is ever stored: a 51st line refuses the whole file.
        if (layout.lineCount == TemplateLineCapacity) {
            CloseTextFile(templateFile);
            ReportTemplateError(TemplateLineCapacity + 1, NoColumn);
        }
        ++layout.lineCount;
        templateLines.lines[static_cast<size_t>(layout.lineCount - 1)] = ReadTextLine(templateFile);
    }
    CloseTextFile(templateFile);

    for (int16_t i = 1; i <= layout.lineCount; ++i) CheckDirectives(i);
    for (int16_t i = 1; i <= layout.lineCount; ++i) FindMarkers(i);

    if (layout.headerBeginLine == NotFound || layout.userLine == NotFound || layout.headerEndLine == NotFound) {
        ReportTemplateError(static_cast<int16_t>(layout.lineCount + 1), NoColumn);
    }
    if (layout.skipLine == NotFound) layout.skipLine = static_cast<int16_t>(layout.lineCount + 1);
}

void ReportTemplateError(int16_t line, int16_t column) {
    ShortText message;
    if (column == NoColumn) {
        message = TextConcat(ShortText::From("Error in quorvin.frm in line "), IntegerToText(line));
    } else {
        message = TextConcat(ShortText::From("Error in quorvin.frm in "), IntegerToText(line));
        message = TextConcat(TextConcat(message, ShortText::From(":")), IntegerToText(column));
    }
    WriteAnsiLine(TextConcat(message, ShortText::From(".")));
    WriteAnsiLine(ShortText::From("Please inform sysop."));
    EndRun(ExitNormal);
}
