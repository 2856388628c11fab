#include "art_import/filled_fields.h"

#include <algorithm>
#include <memory>

#include "driver/program_run.h"
#include "driver/sample_callers.h"
#include "driver/widest_callers.h"
#include "macros/expansion_engine.h"
#include "macros/run_records.h"
#include "template/report_composition.h"
#include "text/run_stop.h"

namespace {
struct Caller {
    bool online;
    int16_t index;
};

// The records as the run has them when its report begins: the header sees an empty caller.
void PrepareRun(const ClockReading& clock, const CallerDay* day) {
    PrepareExpansionState(clock);
    if (day) {
        UseCallerDay(*day);
        ComputeClockValues(clock);
    }
}

void Load(const Caller& caller, const CallerDay* day) {
    if (day) {
        (caller.online ? FillDayOnlineCaller : FillDayCaller)(caller.index);
    } else {
        (caller.online ? FillSampleOnlineCaller : FillSampleCaller)(caller.index);
    }
}

// The callers in the order the board lists them: past callers by the board's own sort of their
// login times, then those on line; as many as its table of caller lines holds.
std::vector<Caller> BoardOrder(const CallerDay* day) {
    auto table = std::make_unique<CallerLineTable>();
    table->count = 0;
    const int32_t past = runTotals.callerSlots - 1;
    for (int32_t k = 0; k < past && table->count < CallerLineCapacity; ++k) {
        Load({false, static_cast<int16_t>(k)}, day);
        CallerLineEntry& entry = table->entries[static_cast<size_t>(table->count++)];
        entry.text = ShortText::From(std::to_string(k));
        entry.sortKey = MakeTimeKey(currentCaller.loginHour, currentCaller.loginMinute);
    }
    SortCallerLines(*table);
    std::vector<Caller> order;
    for (int16_t e = 0; e < table->count; ++e)
        order.push_back(
            {false, static_cast<int16_t>(std::stoi(std::string(table->entries[static_cast<size_t>(e)].text.View())))});
    for (int32_t k = 0; k < runTotals.onlineCount && order.size() < static_cast<size_t>(CallerLineCapacity); ++k)
        order.push_back({true, static_cast<int16_t>(k)});
    return order;
}

// The caller the footer sees: the one loaded last.
std::optional<Caller> LastLoaded() {
    if (runTotals.onlineCount > 0) return Caller{true, static_cast<int16_t>(runTotals.onlineCount - 1)};
    if (runTotals.callerSlots > 1) return Caller{false, static_cast<int16_t>(runTotals.callerSlots - 2)};
    return std::nullopt;
}

// The field's value as the board fills it now, each character in its segment's colour.
std::vector<ScreenCell> Value(const LiveField& field) {
    std::vector<ScreenCell> cells;
    for (const SpanSegment& segment : field.segments) {
        ShortText text = ShortText::From(segment.text);
        ExpandMacros(text);
        for (const char ch : text.View()) cells.push_back({static_cast<uint8_t>(ch), segment.attribute});
    }
    return cells;
}

void Fill(ExpectedScreen& screen, const LiveField& field, int32_t row) {
    if (row < 1 || row > ScreenRows) return;
    BoardRow& cells = screen[static_cast<size_t>(row - 1)];
    for (int32_t c = field.first; c <= field.spanEnd; ++c)
        cells[static_cast<size_t>(c - 1)] = {BlankGlyph, field.blankAttribute};
    const std::vector<ScreenCell> value = Value(field);
    for (size_t i = 0; i < value.size() && field.first + static_cast<int32_t>(i) <= field.fieldEnd; ++i)
        cells[static_cast<size_t>(field.first - 1) + i] = value[i];
}

bool InBlock(const ArtLayout& layout, int32_t row) {
    return layout.block && row >= layout.block->firstRow && row < layout.block->firstRow + layout.block->height;
}

void FillCopies(ExpectedScreen& screen, std::span<const BoardRow> rows, const ArtLayout& layout, const CallerDay* day,
                const std::vector<Caller>& order) {
    const CallerBlock& block = *layout.block;
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(block.capacity); ++i) {
        Load(order[i], day);
        const int32_t shift = static_cast<int32_t>(i) * block.height;
        for (int32_t j = 0; j < block.height; ++j) {
            const BoardRow& model = rows[static_cast<size_t>(block.firstRow - 1 + j)];
            BoardRow& target = screen[static_cast<size_t>(block.firstRow - 1 + j + shift)];
            for (int32_t c = block.firstColumn; c <= block.lastColumn; ++c)
                target[static_cast<size_t>(c - 1)] = model[static_cast<size_t>(c - 1)];
        }
        for (const LiveField& field : layout.fields)
            if (InBlock(layout, field.row)) Fill(screen, field, field.row + shift);
    }
}
}  // namespace

bool MeasureFields(std::vector<LiveField>& fields, const ClockReading& clock, const CallerDay* day) {
    const auto measure = [&](const CallerDay* callers) {
        PrepareRun(clock, callers);
        const auto note = [&] {
            for (LiveField& field : fields) {
                const auto length = static_cast<int32_t>(Value(field).size());
                field.widest = std::max(field.widest, length);
                field.shortest = std::min(field.shortest, length);
            }
        };
        note();
        for (const Caller& caller : BoardOrder(callers)) {
            Load(caller, callers);
            note();
        }
    };
    for (LiveField& field : fields) field.widest = 0, field.shortest = ShortTextCapacity;
    try {
        measure(nullptr);
        measure(&WidestCallerDay());
        if (day) measure(day);
    } catch (const RunEnded&) {
        return false;
    }
    return true;
}

ExpectedScreen ExpectScreen(std::span<const BoardRow> rows, const ArtLayout& layout, const ClockReading& clock,
                            const CallerDay* day) {
    ExpectedScreen screen;
    for (BoardRow& row : screen) row.fill({BlankGlyph, StartAttribute});
    std::copy(rows.begin(), rows.end(), screen.begin());
    const int32_t areaEnd = layout.block ? layout.block->AreaEnd() : static_cast<int32_t>(rows.size());
    try {
        PrepareRun(clock, day);
        for (const LiveField& field : layout.fields)
            if (field.row <= areaEnd && !InBlock(layout, field.row)) Fill(screen, field, field.row);
        if (!layout.block) return screen;
        FillCopies(screen, rows, layout, day, BoardOrder(day));
        if (const auto last = LastLoaded()) Load(*last, day);
        for (const LiveField& field : layout.fields)
            if (field.row > areaEnd) Fill(screen, field, field.row);
    } catch (const RunEnded&) {}
    return screen;
}
