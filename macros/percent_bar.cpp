/*
 * Splits the argument at its commas, reads each piece as a number and rounds part * 100 / total to
 * a whole percentage. Two pieces return that number; five pieces scale it to cells and draw a bar.
 */
#include "macros/percent_bar.h"

#include "macros/fatal_error.h"
#include "macros/width_rules.h"
#include "text/board_messages.h"
#include "text/exit_codes.h"
#include "text/six_byte_real.h"

namespace {
constexpr int32_t MaxPieces = 5;
constexpr int32_t PercentColumns = 3;
}  // namespace

ShortText EvaluatePercent(Console& console, const ShortText& argument) {
    // Where each of the first pieces begins (0-based) and ends (at its comma or the text's end).
    int32_t pieceStart[MaxPieces + 1] = {};
    int32_t commas = 0;
    for (int32_t i = 0; i < argument.length; ++i) {
        if (argument.chars[i] != ',') continue;
        if (++commas < MaxPieces + 1) pieceStart[commas] = i + 1;
    }
    // FatalError does not return, so from here on commas is 1 or 4 and the indexes below stay
    // inside both arrays.
    if (commas != 1 && commas != 4) {
        FatalError(console, ExitWrongParameterCount, ShortText::From(BoardMessage::WrongParameterCount));
    }
    // Acts as a comma just behind the text, so the last piece is measured like the others:
    // "200,50" has starts 0, 4 and 7, giving lengths 3 and 2.
    pieceStart[commas + 1] = argument.length + 1;
    int32_t values[MaxPieces] = {};
    for (int32_t k = 0; k <= commas; ++k) {
        values[k] = ArgumentValue(argument.chars + pieceStart[k], pieceStart[k + 1] - 1 - pieceStart[k]);
    }
    // A total of 0 counts as 1 to keep the division defined.
    const int32_t total = values[0] == 0 ? 1 : values[0];
    const int32_t part = values[1];
    const int32_t percentage =
        RealRound(RealDivide(RealFromInteger(WrapToInt32(int64_t{part} * 100)), RealFromInteger(total)));
    if (commas == 1) return FormatRightAligned(percentage, PercentColumns);

    const uint8_t fill = static_cast<uint8_t>(values[2] & 0xFF);
    const uint8_t empty = static_cast<uint8_t>(values[3] & 0xFF);
    const int32_t width = values[4];
    // The percentage one cell stands for: width 20 gives 5, so 25 percent fills 5 cells.
    const SixByteReal step = RealDivide(RealFromInteger(100), RealFromInteger(width));
    const int16_t filled = WrapToInt16(RealRound(RealDivide(RealFromInteger(percentage), step)));
    ShortText bar;
    for (int32_t i = 1; i <= filled && bar.length < ShortTextCapacity; ++i) bar.Append(fill);
    for (int32_t i = filled + 1; i <= width && bar.length < ShortTextCapacity; ++i) bar.Append(empty);
    return bar;
}
