/*
 * Expands the live fields with callers' records, either to measure how long their values get or to
 * draw the screen a run should leave. Both ways go through Value, and the caller loaded in the
 * Expansion at that moment decides what the caller macros give, so each Load must come before the
 * fills that depend on it. MeasureFields goes through the callers of two or three days and keeps
 * the extremes. ExpectScreen fills the header, then one block copy for each caller that fits, then
 * the footer. When an expansion ends the run, the first returns a refusal and the second the
 * screen as far as it got.
 */
#include "art_import/filled_fields.h"

#include <algorithm>
#include <memory>

#include "art_import/template_writer.h"
#include "macros/expansion_engine.h"
#include "run/caller_day.h"
#include "run/sample_callers.h"
#include "run/widest_callers.h"
#include "template/report_composition.h"
#include "terminal/terminal.h"
#include "text/run_stop.h"

namespace {
// Names a record rather than holding it: `index` counts from 0 in the day's online or past list,
// whichever the flag picks.
struct Caller {
    bool online;
    int16_t index;
};

// What the macros read in a run of `day`, and a throw-away terminal for what an expansion writes.
struct Expansion {
    // Held by reference, so the day must outlive the Expansion.
    const CallerDay& day;
    BoardRecords records;
    Terminal terminal;
    Expansion(const CallerDay& of, const ClockReading& clock) : day(of), records(RecordsOfDay(of, clock)) {}
    // Replaces the current caller and leaves the totals and the clock as they are. The index must
    // lie within the list the flag picks.
    void Load(const Caller& caller) {
        const std::vector<DayCaller>& callers = caller.online ? day.online : day.past;
        records.caller = LoadedCaller(callers[static_cast<size_t>(caller.index)], records.clock);
    }
};

// The callers in the order the board lists them: past callers by the board's own sort of their
// login times, then those on line; as many as its table of caller lines holds.
std::vector<Caller> BoardOrder(Expansion& run) {
    auto table = std::make_unique<CallerLineTable>();
    table->count = 0;
    // There is one slot more than there are past callers: 4 slots mean past callers 0 to 2.
    // LastLoaded subtracts 2 for the same reason, to get index 2.
    const int32_t past = run.records.totals.callerSlots - 1;
    for (int32_t k = 0; k < past && table->count < CallerLineCapacity; ++k) {
        // The sort key comes from the loaded record, so each past caller is loaded in turn. The
        // last one stays loaded afterwards, and whoever uses the order has to load its callers
        // again.
        run.Load({false, static_cast<int16_t>(k)});
        CallerLineEntry& entry = table->entries[static_cast<size_t>(table->count++)];
        entry.sourceLine = static_cast<int16_t>(k);  // which caller the line is of
        entry.sortKey = SortKeyOf(MakeTimeKey(run.records.caller.loginHour, run.records.caller.loginMinute));
    }
    SortCallerLines(*table);
    std::vector<Caller> order;
    for (int16_t e = 0; e < table->count; ++e)
        order.push_back({false, table->entries[static_cast<size_t>(e)].sourceLine});
    // Callers on line follow unsorted, in the order of their records, and share the table's limit
    // with the past ones.
    for (int32_t k = 0; k < run.records.totals.onlineCount && order.size() < static_cast<size_t>(CallerLineCapacity);
         ++k)
        order.push_back({true, static_cast<int16_t>(k)});
    return order;
}

// The caller the footer sees: the one loaded last.
std::optional<Caller> LastLoaded(const Expansion& run) {
    // Taken from the totals and not from BoardOrder, so neither the sort by login time nor the
    // block's capacity changes which caller this is.
    if (run.records.totals.onlineCount > 0)
        return Caller{true, static_cast<int16_t>(run.records.totals.onlineCount - 1)};
    if (run.records.totals.callerSlots > 1)
        return Caller{false, static_cast<int16_t>(run.records.totals.callerSlots - 2)};
    return std::nullopt;
}

// The field's value as the board fills it now, each character in its segment's colour.
// `lengths`, when given, gets each segment's length.
std::vector<ScreenCell> Value(Expansion& run, const LiveField& field, std::vector<int32_t>* lengths = nullptr) {
    std::vector<ScreenCell> cells;
    for (const SpanSegment& segment : field.segments) {
        // Each segment is expanded alone and from a fresh copy, so the field keeps its typed text
        // for the next caller, and a macro's whole value takes the one colour of its segment.
        ShortText text = ShortText::From(segment.text);
        ExpandMacros(run.terminal, run.records, text);
        for (const char ch : text.View()) cells.push_back({static_cast<uint8_t>(ch), segment.attribute});
        if (lengths) lengths->push_back(text.length);
    }
    return cells;
}

// `draws`, for a caller's copy: the columns its drawing covers; a span's blanks elsewhere are
// those the list row already shows.
void Fill(Expansion& run, ExpectedScreen& screen, const LiveField& field, int32_t row,
          const CopyMask* draws = nullptr) {
    // Rows off the screen are passed over without expanding anything.
    if (row < 1 || row > ScreenRows) return;
    BoardRow& cells = screen[static_cast<size_t>(row - 1)];
    // The span is blanked before the value is written, or a short value would leave part of the
    // typed macro standing: in a span from 10 to 19, a value of 4 characters fills 10 to 13 and
    // leaves 14 to 19 blank.
    for (int32_t c = field.first; c <= field.spanEnd; ++c)
        if (!draws || (*draws)[static_cast<size_t>(c)])
            cells[static_cast<size_t>(c - 1)] = {BlankGlyph, field.blankAttribute};
    const std::vector<ScreenCell> value = Value(run, field);
    // The value may run on past the span into the blank cells behind it, and is cut only at the
    // field's end. The mask does not hold it back.
    for (size_t i = 0; i < value.size() && field.first + static_cast<int32_t>(i) <= field.fieldEnd; ++i)
        cells[static_cast<size_t>(field.first - 1) + i] = value[i];
}

// True only for the block's rows as typed, not for the rows further down where its copies land.
bool InBlock(const ArtLayout& layout, int32_t row) {
    return layout.block && row >= layout.block->firstRow && row < layout.block->firstRow + layout.block->height;
}

void FillCopies(Expansion& run, ExpectedScreen& screen, std::span<const BoardRow> rows, const ArtLayout& layout,
                const std::vector<Caller>& order) {
    const CallerBlock& block = *layout.block;
    // Callers beyond the capacity get no copy.
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(block.capacity); ++i) {
        run.Load(order[i]);
        // The first copy lands on the block's own rows; with a height of 2 the third caller, i =
        // 2, is drawn 4 rows further down.
        const int32_t shift = static_cast<int32_t>(i) * block.height;
        for (int32_t j = 0; j < block.height; ++j) {
            // Read from the art and not from the screen, where the first copy has already put a
            // caller's values over these rows.
            const BoardRow& model = rows[static_cast<size_t>(block.firstRow - 1 + j)];
            BoardRow& target = screen[static_cast<size_t>(block.firstRow - 1 + j + shift)];
            const CopyMask draws = CopyDraws(rows, block, j);  // elsewhere the row shows the model's look
            for (int32_t c = block.firstColumn; c <= block.lastColumn; ++c)
                if (draws[static_cast<size_t>(c)])
                    target[static_cast<size_t>(c - 1)] = model[static_cast<size_t>(c - 1)];
        }
        // Has to follow the copying of the cells: the model still holds the macros as typed, and
        // Fill blanks them under the same mask before it writes the values.
        for (const LiveField& field : layout.fields) {
            if (!InBlock(layout, field.row)) continue;
            const CopyMask draws = CopyDraws(rows, block, field.row - block.firstRow);
            Fill(run, screen, field, field.row + shift, &draws);
        }
    }
}
// A "$PERCENT(" whose arguments, once filled with a run's values, stop the board: its column and
// the stop.
ArtRefusal PercentStopRefusal(const LiveField& field, uint8_t exitCode) {
    // Adds up the typed lengths before the first macro that starts with "$": a field at column 10
    // with three literal characters in front gives column 13.
    int32_t column = field.first;
    for (const SpanSegment& segment : field.segments) {
        if (segment.macro && segment.text.front() == '$') break;
        column += static_cast<int32_t>(segment.text.size());
    }
    return ArtRefusal{
        field.row, column,
        "this $PERCENT( stops the board (exit " + std::to_string(exitCode) +
            ") once its macros are filled with a run's values: " +
            (exitCode == ExitWrongParameterCount ? "it must get 2 or 5 arguments, each a number"
                                                 : "give it totals, parts and a bar width the board can divide") +
            "; an argument of a macro with a width reads as a number"};
}
}  // namespace

// On a stop the fields keep only what was measured up to then, so their widths count only if
// nothing is returned.
std::optional<ArtRefusal> MeasureFields(std::vector<LiveField>& fields, const ClockReading& clock,
                                        const CallerDay* day) {
    const auto measure = [&](const CallerDay& callers) -> std::optional<ArtRefusal> {
        Expansion run(callers, clock);
        const auto note = [&]() -> std::optional<ArtRefusal> {
            for (LiveField& field : fields) {
                std::vector<int32_t> lengths;
                std::vector<ScreenCell> value;
                try {
                    value = Value(run, field, &lengths);
                } catch (const RunEnded& stop) {
                    return PercentStopRefusal(field, stop.exitCode);
                }
                for (size_t i = 0; i < lengths.size(); ++i)
                    field.segments[i].widest = std::max(field.segments[i].widest, lengths[i]);
                const auto length = static_cast<int32_t>(value.size());
                // The first such byte found stays, whatever later callers bring.
                for (const ScreenCell& cell : value)
                    if (field.actedOn < 0 && !BoardDrawsGlyph(cell.glyph)) field.actedOn = cell.glyph;
                field.widest = std::max(field.widest, length);
                field.shortest = std::min(field.shortest, length);
            }
            return std::nullopt;
        };
        // Measured once before BoardOrder loads anyone, since ExpectScreen fills the header in
        // that same state.
        std::optional<ArtRefusal> stop = note();
        for (const Caller& caller : BoardOrder(run)) {
            if (stop) break;
            run.Load(caller);
            stop = note();
        }
        return stop;
    };
    for (LiveField& field : fields) {
        field.widest = 0;
        // Starts high so that values can only lower it, as the widest starts at 0 and can only
        // rise: lengths of 12 and 7 leave a widest of 12 and a shortest of 7.
        field.shortest = ShortTextCapacity;
        field.actedOn = -1;
        for (SpanSegment& segment : field.segments) segment.widest = 0;
    }
    // All the days write into the same fields, so the results cover them together; the first stop
    // skips the days that remain.
    std::optional<ArtRefusal> stop = measure(SampleCallerDay());
    if (!stop) stop = measure(WidestCallerDay());
    if (!stop && day) stop = measure(*day);
    return stop;
}

// Counts the callers the board would list, whether or not a block has room for them.
int32_t CallerCopies(const ClockReading& clock, const CallerDay* day) {
    Expansion run(day ? *day : SampleCallerDay(), clock);
    return static_cast<int32_t>(BoardOrder(run).size());
}

ExpectedScreen ExpectScreen(std::span<const BoardRow> rows, const ArtLayout& layout, const ClockReading& clock,
                            const CallerDay* day) {
    // The rows below the art stay blank in the start colour. The art may have no more rows than
    // the screen, as the copy goes in from the top without a limit of its own.
    ExpectedScreen screen;
    for (BoardRow& row : screen) row.fill({BlankGlyph, StartAttribute});
    std::copy(rows.begin(), rows.end(), screen.begin());
    ClearBlockSpans(std::span(screen).first(rows.size()), layout);  // as the header draws them
    // Without a block this is the art's last row, so the first loop fills every field and the
    // function returns before the copies.
    const int32_t areaEnd = layout.block ? layout.block->AreaEnd() : static_cast<int32_t>(rows.size());
    try {
        Expansion run(day ? *day : SampleCallerDay(), clock);
        for (const LiveField& field : layout.fields)
            if (field.row <= areaEnd && !InBlock(layout, field.row)) Fill(run, screen, field, field.row);
        if (!layout.block) return screen;
        FillCopies(run, screen, rows, layout, BoardOrder(run));
        // The copies leave the last copied caller loaded, which with room for 3 of 10 callers is
        // the third in the list; the footer needs the last one of the records.
        if (const auto last = LastLoaded(run)) run.Load(*last);
        for (const LiveField& field : layout.fields)
            if (field.row > areaEnd) Fill(run, screen, field, field.row);
    } catch (const RunEnded&) {}
    // Also reached after a stop, with the fields filled before it in place and the later ones not.
    return screen;
}
