#include "text/run_stop.h"

namespace {
void AppendHex4(ShortText& text, uint16_t value) {
    constexpr char HexDigits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) text.Append(static_cast<uint8_t>(HexDigits[(value >> shift) & 0xF]));
}
}  // namespace

void EndRun(uint8_t exitCode) { throw RunEnded{exitCode}; }

void RunTimeStop(uint8_t code, StopLocation location, const char* reason) {
    ShortText message = ShortText::From("Runtime error ");
    message.Append(static_cast<uint8_t>('0' + code / 100));
    message.Append(static_cast<uint8_t>('0' + code / 10 % 10));
    message.Append(static_cast<uint8_t>('0' + code % 10));
    message = TextConcat(message, ShortText::From(" at "));
    AppendHex4(message, location.segment);
    message.Append(':');
    AppendHex4(message, location.offset);
    message = TextConcat(message, ShortText::From(".\r\n"));
    throw RunEnded{code, reason, message, true};
}
