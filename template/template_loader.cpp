#include "template/template_loader.h"

#include "template/board.h"
#include "terminal/ansi_writer.h"
#include "text/board_messages.h"
#include "text/run_record.h"
#include "text/run_stop.h"
#include "text/text_file.h"

namespace {
constexpr int16_t NotFound = -1;

// The layout field of each marker, in the order of MarkerTexts.
constexpr int16_t TemplateLayout::*MarkerFields[] = {
    &TemplateLayout::headerBeginLine,
    &TemplateLayout::userLine,
    &TemplateLayout::headerEndLine,
    &TemplateLayout::skipLine,
};
static_assert(std::size(MarkerFields) == std::size(MarkerTexts));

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
    DirectiveKind kind;
    DirectiveValue value;
    std::string_view Keyword() const { return DirectiveKeywords[static_cast<size_t>(kind)]; }
};
// A line begins with at most one of them, so their order does not matter.
constexpr Directive Directives[] = {
    {DirectiveKind::Show, DirectiveValue::Number},
    {DirectiveKind::Bull, DirectiveValue::FirstWord},
    {DirectiveKind::Online, DirectiveValue::RestOfLine},
};
}  // namespace

DirectiveReading ReadDirective(const ShortText& line) {
    // A line whose first non-blank character (in either case) begins no keyword holds no directive.
    DirectiveReading reading;
    if (!IsDirectiveLead(UpCaseChar(line.At(FirstNonBlank(line))))) return reading;

    const ShortText work = WithoutLeadingBlanks(line);
    ShortText up = UpperCasedText(work);
    for (const Directive& directive : Directives) {
        if (!BeginsWith(up, directive.Keyword())) continue;
        reading.kind = directive.kind;
        const auto separatorAt = static_cast<int32_t>(directive.Keyword().size() + 1);
        if (!SeparatorFollows(up, separatorAt)) {
            reading.faulty = true;
            return reading;
        }
        switch (directive.value) {
            case DirectiveValue::Number: {
                CutFromFirst(up, ';');
                TextDelete(up, 1, separatorAt);
                const IntegerReading number = TextToInteger(up);
                if (number.errorPosition != 0) {
                    reading.faulty = true;
                    reading.column = WrapToInt16(number.errorPosition + separatorAt);
                }
                reading.showValue = WrapToInt16(number.value);
                break;
            }
            case DirectiveValue::FirstWord:
                CutFromFirst(up, ';');
                TextDelete(up, 1, separatorAt);
                CutFromFirst(up, ' ');
                reading.value = up;
                break;
            case DirectiveValue::RestOfLine:
                reading.value = work;
                TextDelete(reading.value, 1, separatorAt);
                break;
        }
        return reading;
    }
    return reading;
}

ShortText MarkerKey(const ShortText& line) {
    ShortText stripped = UpperCasedText(line);
    StripAllSpaces(stripped);
    return stripped;
}

MarkerKind ReadMarker(const ShortText& line) {
    // Every marker begins with "[", so a line whose first non-blank character differs is none.
    if (!line.HasAt(FirstNonBlank(line), MarkerLead)) return MarkerKind::None;
    const ShortText key = MarkerKey(line);
    for (size_t m = 0; m < std::size(MarkerTexts); ++m) {
        if (key.View() == MarkerTexts[m]) return static_cast<MarkerKind>(m);
    }
    return MarkerKind::None;
}

namespace {
// A faulty directive is the template error of its line; a sound one sets its value.
void ReadDirectiveInto(const ShortText& line, int16_t number, LayoutReading& reading) {
    const DirectiveReading directive = ReadDirective(line);
    if (directive.faulty) {
        if (!reading.error) reading.error = TemplateErrorPlace{number, directive.column};
        return;
    }
    TemplateLayout& layout = reading.layout;
    switch (directive.kind) {
        case DirectiveKind::None: break;
        case DirectiveKind::Show: layout.showValue = directive.showValue; break;
        case DirectiveKind::Bull: layout.bulletinValue = directive.value; break;
        case DirectiveKind::Online:
            layout.onlineLine = directive.value;
            layout.onlineLineNumber = number;
            break;
    }
}
}  // namespace

namespace {
TemplateLayout MendedLayout(const TemplateLayout& layout) {
    TemplateLayout mended = layout;
    if (mended.headerBeginLine == NotFound) mended.headerBeginLine = 0;
    if (mended.headerEndLine == NotFound) {
        const bool skipFollowsUser = mended.userLine != NotFound && mended.skipLine > mended.userLine;
        mended.headerEndLine = skipFollowsUser ? mended.skipLine : static_cast<int16_t>(layout.lineCount + 1);
    }
    if (mended.userLine == NotFound) mended.userLine = mended.headerEndLine;
    return mended;
}
}  // namespace

LayoutReading ReadTemplateLayout(std::span<const ShortText> lines) {
    LayoutReading reading{};
    TemplateLayout& layout = reading.layout;
    layout.lineCount = static_cast<int16_t>(lines.size());
    for (const auto field : MarkerFields) layout.*field = NotFound;
    // Every directive is read before any marker: a faulty one comes first among the errors.
    for (int16_t i = 1; i <= layout.lineCount; ++i) ReadDirectiveInto(lines[static_cast<size_t>(i - 1)], i, reading);
    for (int16_t i = 1; i <= layout.lineCount; ++i) {
        const MarkerKind marker = ReadMarker(lines[static_cast<size_t>(i - 1)]);
        if (marker != MarkerKind::None) layout.*MarkerFields[static_cast<size_t>(marker)] = i;
    }
    const bool markersFound =
        layout.headerBeginLine != NotFound && layout.userLine != NotFound && layout.headerEndLine != NotFound;
    if (!markersFound && !reading.error)
        reading.error = TemplateErrorPlace{static_cast<int16_t>(layout.lineCount + 1), NoColumn};
    if (layout.skipLine == NotFound) layout.skipLine = static_cast<int16_t>(layout.lineCount + 1);
    reading.mended = MendedLayout(layout);
    return reading;
}

void CloseTemplateFile(Board& board) { AbandonTextFile(board.templateFile); }

void LoadTemplate(Board& board) {
    InputTextFile& file = board.templateFile;
    int16_t lineCount = 0;
    board.layout.lineCount = 0;
    OpenTextFile(file, board.source);
    while (!TextFileAtEnd(file)) {
        // Nothing beyond the table is ever stored: a 51st line refuses the whole file.
        if (lineCount == TemplateLineCapacity) {
            CloseTextFile(file);
            ReportTemplateError(board.terminal, {TemplateLineCapacity + 1, NoColumn});
        }
        board.lines.lines[static_cast<size_t>(lineCount)] = ReadTextLine(file);
        board.layout.lineCount = ++lineCount;
    }
    CloseTextFile(file);

    const LayoutReading reading =
        ReadTemplateLayout(std::span<const ShortText>(board.lines.lines.data(), static_cast<size_t>(lineCount)));
    const RunRecord* record = board.terminal.console.record;
    const bool goesOn = record != nullptr && record->readsPastTemplateError;
    board.layout = goesOn ? reading.mended : reading.layout;
    if (reading.error && !goesOn) ReportTemplateError(board.terminal, *reading.error);
}

void ReportTemplateError(Terminal& terminal, TemplateErrorPlace place) {
    NoteRunEventAt(terminal.console.record, RunEventKind::TemplateError, place.line, place.column);
    ShortText message;
    if (place.column == NoColumn) {
        const ShortText lead =
            TextConcat(ShortText::From(BoardMessage::TemplateError), ShortText::From(BoardMessage::TemplateErrorLine));
        message = TextConcat(lead, IntegerToText(place.line));
    } else {
        message = TextConcat(ShortText::From(BoardMessage::TemplateError), IntegerToText(place.line));
        message = TextConcat(TextConcat(message, ShortText::From(":")), IntegerToText(place.column));
    }
    WriteAnsiLine(terminal, TextConcat(message, ShortText::From(".")));
    WriteAnsiLine(terminal, ShortText::From(BoardMessage::InformSysop));
    EndRun(ExitNormal);
}
