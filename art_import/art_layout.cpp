/*
 * Finds the board macros written into drawn rows, checks that the board would expand them as
 * written, and lays out the block of rows that is repeated for each caller. FindLiveFields cuts
 * the rows into spans and keeps those with a macro as fields; PlaceCallerBlock then derives the
 * block from the fields with caller data and stores it in the layout. ExpansionFault,
 * ClearBlockSpans and CopyDraws build on that block, so it has to be placed before them. Rows and
 * columns count from 1 throughout, while the arrays count from 0. A check that returns no refusal
 * has passed.
 */
#include "art_import/art_layout.h"

#include <algorithm>
#include <array>

#include "art_import/board_cells.h"
#include "macros/expansion_engine.h"
#include "macros/macro_catalogue.h"
#include "macros/percent_bar.h"
#include "macros/template_lexicon.h"
#include "macros/width_rules.h"
#include "terminal/glyph_characters.h"

namespace {
constexpr int32_t LastCopyColumn = ScreenColumns - 1;  // a copy may land on row 25, where column 80 scrolls

// One recognised macro. The length covers the token, its argument and the ")", so adding it to the
// start gives the first character after the macro.
struct MacroAt {
    size_t length = 0;  // 0: no macro begins here
    bool callerData = false;
    bool closed = true;
    size_t entry = MacroCount;  // the catalogue's entry, MacroCount for "$PERCENT("
};

// The macro that begins at `at`, with its argument and ")" when it takes one.
MacroAt MacroBeginning(std::string_view text, size_t at) {
    MacroAt found;
    // Keeps the longest match at this place, so a short token cannot hide a longer one that begins
    // the same way. Of two equally long ones the first stays.
    const auto take = [&](std::string_view token, bool caller, size_t entry) {
        size_t end = at + token.size();
        bool closed = true;
        if (token.back() == '(') {
            // The board fills the macros inside a "$PERCENT(" argument first, their own ")" with them.
            const size_t close = entry == MacroCount ? ArgumentClose(UpperCasedLine(text), end) : text.find(')', end);
            closed = close != std::string_view::npos;
            // Without a ")" the macro swallows the rest of the text: "$PERCENT(1" at the end of a
            // span has length 10 and is marked unclosed.
            end = closed ? close + 1 : text.size();
        }
        if (end - at > found.length) found = {end - at, caller, closed, entry};
    };
    // The catalogue must list the caller macros first, as their place below CallerMacroCount is
    // all that marks them.
    for (size_t i = 0; i < MacroCount; ++i)
        if (TokenMatchesAt(text, at, MacroCatalogue[i].token)) take(MacroCatalogue[i].token, i < CallerMacroCount, i);
    if (TokenMatchesAt(text, at, PercentToken)) {
        take(PercentToken, false, MacroCount);
        // A percentage of caller figures reads the caller.
        const std::string_view argument = text.substr(at, found.length);
        // Starts at 1 to step past the call's own "$", and tries every position, so a caller macro
        // is found wherever it stands in the argument.
        for (size_t p = 1; p < argument.size(); ++p)
            for (size_t i = 0; i < CallerMacroCount; ++i)
                if (TokenMatchesAt(argument, p, MacroCatalogue[i].token)) found.callerData = true;
    }
    return found;
}

// The span of cells [first, last] of `row` as a field, when it holds a macro.
std::optional<LiveField> SpanField(const BoardRow& row, int32_t rowNumber, int32_t first, int32_t last) {
    std::string text;
    for (int32_t c = first; c <= last; ++c) text += static_cast<char>(row[static_cast<size_t>(c - 1)].glyph);
    LiveField field;
    field.row = rowNumber;
    field.first = first;
    field.spanEnd = last;
    bool anyMacro = false;
    for (size_t at = 0; at < text.size();) {
        const MacroAt macro = MacroBeginning(text, at);
        const TextAttribute attribute = row[static_cast<size_t>(first - 1) + at].attribute;
        if (macro.length == 0) {
            // Literal text is gathered into one segment until the attribute changes or a macro
            // comes between.
            if (field.segments.empty() || field.segments.back().attribute != attribute || field.segments.back().macro)
                field.segments.push_back({"", attribute});
            field.segments.back().text += text[at++];
            continue;
        }
        // The first macro's attribute stands for the whole field; ClearBlockSpans fills the span
        // with it.
        if (!anyMacro) field.blankAttribute = attribute;
        anyMacro = true;
        field.callerData = field.callerData || macro.callerData;
        // Remembers the column of the first unclosed macro only; 0 means that all are closed,
        // which works because columns start at 1.
        if (!macro.closed && field.unclosed == 0) field.unclosed = first + static_cast<int32_t>(at);
        // A macro stays one segment with the attribute of its first cell, even if the cells after
        // it are coloured otherwise.
        field.segments.push_back({text.substr(at, macro.length), attribute, true});
        at += macro.length;
    }
    // A span without a macro is plain drawing and makes no field.
    if (!anyMacro) return std::nullopt;
    std::erase_if(field.segments, [](const SpanSegment& s) { return s.text.empty(); });
    // The field runs on over blank cells to the right of the span, the room a longer value may
    // fill. A span that ends at column 20 with blanks to 25 gets fieldEnd 25, while spanEnd stays
    // 20.
    field.fieldEnd = last;
    while (field.fieldEnd < ScreenColumns && IsBlankCell(row[static_cast<size_t>(field.fieldEnd)])) ++field.fieldEnd;
    return field;
}

ArtRefusal Where(int32_t row, int32_t column, std::string message) { return {row, column, std::move(message)}; }

// Both ends are included; a range whose end lies before its start counts as blank.
bool BlankAcross(const BoardRow& row, int32_t from, int32_t to) {
    for (int32_t c = from; c <= to; ++c)
        if (!IsBlankCell(row[static_cast<size_t>(c - 1)])) return false;
    return true;
}

// Where an "@" in a "$PERCENT(" call begins no macro of the catalogue, or one without argument run
// on into a longer word; npos when there is no such place. A macro with an argument is filled
// with its ")" before the percent pass reads the call.
size_t StrayAtSign(std::string_view text) {
    const std::string upper = UpperCasedLine(text);
    for (size_t at = upper.find('@'); at != std::string_view::npos; at = upper.find('@', at + 1)) {
        const MacroEntry* entry = MacroTokenAt(upper, at);
        if (!entry) return at;
        const size_t end = at + entry->token.size();
        if (entry->argument != ArgumentKind::None) {
            // Skips the argument too: an "@" inside it is gone by the time the percent pass runs.
            // The search goes on after the ")".
            at = upper.find(')', end);
            if (at == std::string::npos) return std::string_view::npos;
            continue;
        }
        // A name letter right after the token makes it part of a longer word, so the place of its
        // "@" is returned.
        if (end < text.size() && IsNameLetter(static_cast<uint8_t>(text[end]))) return at;
    }
    return std::string_view::npos;
}

// The first argument in the field that the board reads otherwise than as written: one that holds
// a macro, a width that is no whole number, negative, or past the 255 characters of a line.
std::optional<ArtRefusal> ArgumentFault(const LiveField& field) {
    int32_t column = field.first;
    for (const SpanSegment& segment : field.segments) {
        // Keeps the column where this segment starts before moving on to the next, so a refusal
        // points at the macro itself.
        const int32_t at = column;
        column += static_cast<int32_t>(segment.text.size());
        if (!segment.macro) continue;
        // The segment was cut to exactly this macro, so reading it again from 0 finds the same
        // entry.
        const MacroAt macro = MacroBeginning(segment.text, 0);
        if (macro.entry == MacroCount) {
            const size_t stray = StrayAtSign(segment.text);
            if (stray == std::string::npos) continue;
            // For a call that starts in column 10 with the stray sign at offset 9, the refusal
            // names column 19.
            return Where(field.row, at + static_cast<int32_t>(stray),
                         "this \"@\" in the argument of $PERCENT( begins none of the board's macros, which the "
                         "board reads otherwise than written; write the macro in full");
        }
        const MacroEntry& entry = MacroCatalogue[macro.entry];
        if (entry.argument == ArgumentKind::None) continue;
        // The text between the "(" and the ")": with a token of 6 characters and a segment of 9,
        // the 2 characters in between.
        const std::string_view written =
            std::string_view(segment.text).substr(entry.token.size(), segment.text.size() - entry.token.size() - 1);
        // Tested before the width, so an argument with a macro gets the message that fits it and
        // not the one about numbers.
        if (written.find_first_of("@$") != std::string_view::npos) {
            return Where(
                field.row, at,
                "the argument of " + std::string(entry.token) +
                    " holds a macro, which the board may fill before it reads the argument: write the argument "
                    "alone");
        }
        // Other kinds of argument are not numbers and are taken as written.
        if (entry.use != ArgumentUse::TextWidth && entry.use != ArgumentUse::NumberWidth) continue;
        if (IsSoundWidth(written)) continue;
        return Where(
            field.row, at,
            "the width \"" + std::string(written) + "\" of " + std::string(entry.token) +
                " is no whole number from 0 to 255, which the board reads otherwise than written; write a number "
                "such as " +
                std::string(entry.token) + "20)");
    }
    return std::nullopt;
}
// Counts the macro a segment holds, and in a "$PERCENT(" call the macros of its argument.
void CountMacros(std::string_view segment, std::array<int32_t, MacroCount + 1>& counts) {
    const size_t entry = MacroBeginning(segment, 0).entry;
    ++counts[entry];
    if (entry != MacroCount) return;
    const std::string upper = UpperCasedLine(segment);
    for (size_t at = upper.find('@'); at != std::string::npos; at = upper.find('@', at + 1))
        if (const MacroEntry* inner = MacroTokenAt(upper, at))
            ++counts[static_cast<size_t>(inner - MacroCatalogue.data())];
}
}  // namespace

// Reports one fault at a time, in a fixed order: unclosed macros, then arguments, then counts for
// each line. The later steps rely on the earlier ones having passed.
std::optional<ArtRefusal> ExpansionFault(const ArtLayout& layout) {
    for (const LiveField& field : layout.fields) {
        if (field.unclosed == 0) continue;
        return Where(field.row, field.unclosed,
                     "this macro's argument has no \")\" in its span: the board would take the rest of the template "
                     "line as its argument; close it, or keep it off the row's end");
    }
    for (const LiveField& field : layout.fields)
        if (std::optional<ArtRefusal> fault = ArgumentFault(field)) return fault;
    // The lines: the caller block's rows are one, every other row one of its own.
    const auto lineOf = [&](int32_t row) {
        // With a block on rows 5 and 6, both give 5 and their macros are counted together; row 7
        // gives 7. Without a block, each row stands alone.
        const CallerBlock* block = layout.block ? &*layout.block : nullptr;
        return block && row >= block->firstRow && row < block->firstRow + block->height ? block->firstRow : row;
    };
    for (const LiveField& field : layout.fields) {
        std::array<int32_t, MacroCount + 1> counts{};
        // Counts the whole line again for each field in it, the field itself included. The first
        // field of an overfull line is thus the one reported.
        for (const LiveField& other : layout.fields) {
            if (lineOf(other.row) != lineOf(field.row)) continue;
            for (const SpanSegment& segment : other.segments)
                if (segment.macro) CountMacros(segment.text, counts);
        }
        if (counts[MacroCount] > 1)
            return Where(field.row, field.first,
                         "more than one \"$PERCENT(\" in a line: the board fills only the first");
        for (size_t i = 0; i < MacroCount; ++i) {
            // A macro may stand in the line exactly MacroPassLimit times; one more is refused.
            if (counts[i] <= MacroPassLimit) continue;
            return Where(field.row, field.first,
                         std::string(MacroCatalogue[i].token) + " more than " + std::to_string(MacroPassLimit) +
                             " times in a line: the board fills it in five passes, once a pass");
        }
    }
    return std::nullopt;
}

// Fields come out from top to bottom and from left to right. PlaceCallerBlock depends on this: it
// takes the first caller field for the top of the block.
std::vector<LiveField> FindLiveFields(std::span<const BoardRow> rows) {
    std::vector<LiveField> fields;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int32_t c = 1; c <= ScreenColumns;) {
            // A cell that ends spans belongs to none, so the scan steps over it.
            if (EndsLiveSpan(rows[r][static_cast<size_t>(c - 1)])) {
                ++c;
                continue;
            }
            int32_t last = c;
            while (last < ScreenColumns && !EndsLiveSpan(rows[r][static_cast<size_t>(last)])) ++last;
            if (auto field = SpanField(rows[r], static_cast<int32_t>(r) + 1, c, last)) fields.push_back(*field);
            // The cell after the span ends spans or lies off the row, so the search goes on from
            // there without missing a start.
            c = last + 1;
        }
    }
    return fields;
}

namespace {
// A row outside the drawing has no fields and gives false, which is what ends the searches that
// walk downwards.
bool HoldsCallerMacro(const ArtLayout& layout, int32_t row) {
    return std::any_of(layout.fields.begin(), layout.fields.end(),
                       [&](const LiveField& f) { return f.row == row && f.callerData; });
}

// The rows below the block, blank across its fields and, further right, drawn as the block draws
// them where a value may run: the list area ends at the first other row.
int32_t AreaEnd(std::span<const BoardRow> rows, const ArtLayout& layout, const CallerBlock& block, int32_t fieldsEnd) {
    int32_t areaEnd = block.firstRow + block.height - 1;
    while (areaEnd < static_cast<int32_t>(rows.size()) && !HoldsCallerMacro(layout, areaEnd + 1)) {
        // The area's last row counts from 1, so the same number used as an index is the row
        // beneath it.
        const BoardRow& below = rows[static_cast<size_t>(areaEnd)];
        // Picks the block row that a copy would put here. For a block on rows 5 and 6, row 7 is
        // compared with row 5, row 8 with row 6 and row 9 with row 5 again.
        const BoardRow& model =
            rows[static_cast<size_t>(block.firstRow - 1 + (areaEnd + 1 - block.firstRow) % block.height)];
        bool fits = BlankAcross(below, block.firstColumn, fieldsEnd);
        // To the right of the fields the row need not be blank, but it has to repeat the block's
        // drawing as far as the longest value reaches, in glyph and in colour.
        for (int32_t c = fieldsEnd + 1; fits && c <= block.lastColumn; ++c) {
            const ScreenCell a = below[static_cast<size_t>(c - 1)], b = model[static_cast<size_t>(c - 1)];
            fits = a.glyph == b.glyph && a.attribute == b.attribute;
        }
        if (!fits) break;
        ++areaEnd;
    }
    return areaEnd;
}
}  // namespace

// Blanks every field in the block's rows, those without caller data too. Without a block nothing
// changes. It stops at spanEnd, since the cells from there to fieldEnd are blank as drawn.
void ClearBlockSpans(std::span<BoardRow> rows, const ArtLayout& layout) {
    if (!layout.block) return;
    for (const LiveField& field : layout.fields) {
        if (field.row < layout.block->firstRow || field.row >= layout.block->firstRow + layout.block->height) continue;
        for (int32_t c = field.first; c <= field.spanEnd; ++c)
            rows[static_cast<size_t>(field.row - 1)][static_cast<size_t>(c - 1)] = {BlankGlyph, field.blankAttribute};
    }
}

// Tells for one row of the block which columns a copy has to draw, because at least one of the
// places it can land on looks different there. The copy row counts from 0 within the block; the
// mask is indexed by column from 1, so its entry 0 stays false.
CopyMask CopyDraws(std::span<const BoardRow> rows, const CallerBlock& block, int32_t copyRow) {
    const BoardRow& model = rows[static_cast<size_t>(block.firstRow - 1 + copyRow)];
    CopyMask mask{};
    // Visits the places of this row in the copies beneath the block. With the block on rows 5 and
    // 6 and copy row 1, these are rows 8, 10, 12 and so on to the end of the area.
    for (int32_t below = block.firstRow + copyRow + block.height; below <= block.AreaEnd(); below += block.height)
        for (int32_t c = 1; c <= ScreenColumns; ++c)
            mask[static_cast<size_t>(c)] =
                mask[static_cast<size_t>(c)] ||
                !ShowsTheSame(model[static_cast<size_t>(c - 1)],
                              rows[static_cast<size_t>(below - 1)][static_cast<size_t>(c - 1)]);
    return mask;
}

// Works on the fields FindLiveFields made of the same rows. A layout without caller macros passes
// and gets no block. The block is stored only at the very end, so a refusal leaves the layout's
// block as it was, though some fields may already have been shortened.
std::optional<ArtRefusal> PlaceCallerBlock(std::span<const BoardRow> rows, ArtLayout& layout) {
    CallerBlock block;
    for (const LiveField& field : layout.fields)
        if (field.callerData && block.firstRow == 0) block.firstRow = field.row;
    if (block.firstRow == 0) return std::nullopt;
    // Rows join the block only while each one directly below holds a caller macro; the first row
    // without one ends it.
    int32_t lastRow = block.firstRow;
    while (HoldsCallerMacro(layout, lastRow + 1)) ++lastRow;
    block.height = lastRow - block.firstRow + 1;
    // Starts at the far right so that the first field can only lower it.
    block.firstColumn = ScreenColumns;
    int32_t fieldsEnd = 0;
    for (LiveField& field : layout.fields) {
        // All fields in the block's rows are held to the limits below, not just those with caller
        // data, because a copy repeats the whole row.
        if (field.row < block.firstRow || field.row > lastRow) continue;
        // A copy ends by the block's last column: column 80 of a list row stands as drawn.
        if (field.spanEnd > LastCopyColumn) {
            return Where(field.row, field.spanEnd,
                         "this span of the caller block reaches column " + std::to_string(field.spanEnd) +
                             "; a caller's copy ends by column " + std::to_string(LastCopyColumn) +
                             ": end the block's spans there");
        }
        // The blanks after a span may run to column 80, which a copy must not touch, so the field
        // is cut back to 79 and not refused.
        field.fieldEnd = std::min(field.fieldEnd, LastCopyColumn);
        // A value may be longer than the macro's own text, so the span can fit and the value still
        // run too far.
        if (field.Reach() > LastCopyColumn) {
            return Where(field.row, field.first,
                         "a value here can be " + std::to_string(field.widest) + " characters wide and reach column " +
                             std::to_string(field.Reach()) + "; in the caller block a value ends by column " +
                             std::to_string(LastCopyColumn) + ": give the macro a width or move it to the left");
        }
        block.firstColumn = std::min(block.firstColumn, field.first);
        fieldsEnd = std::max(fieldsEnd, field.fieldEnd);
        // Takes in both the blank room and the longest value, while fieldsEnd above knows only the
        // room. AreaEnd compares the drawing in the columns between the two.
        block.lastColumn = std::max({block.lastColumn, field.fieldEnd, field.Reach()});
    }
    block.lastColumn = std::min(block.lastColumn, LastCopyColumn);
    const int32_t areaEnd = AreaEnd(rows, layout, block, fieldsEnd);
    // Rows right below with caller macros already belong to the block, so a second one can only
    // follow after list rows. If a drawn row ends the area first, this check does not apply.
    if (areaEnd > lastRow && HoldsCallerMacro(layout, areaEnd + 1)) {
        const auto second = std::find_if(layout.fields.begin(), layout.fields.end(),
                                         [&](const LiveField& f) { return f.row == areaEnd + 1 && f.callerData; });
        return Where(second->row, second->first,
                     "caller macros in a second block, inside the list area of rows " + std::to_string(block.firstRow) +
                         " to " + std::to_string(areaEnd) +
                         "; the board repeats one block of rows for every caller: join the two blocks, or end the area "
                         "with a drawn row");
    }
    // Counts whole copies, the block itself among them, so it is at least 1. Rows 5 to 11 with a
    // height of 2 give 7 / 2 = 3, and the last row stays unused.
    block.capacity = (areaEnd - block.firstRow + 1) / block.height;
    layout.block = block;
    return std::nullopt;
}
