#pragma once
// The board's own messages, named once: what a run writes when it stops, and what the tools
// quote of it.

#include <cstdint>
#include <string>
#include <string_view>

namespace BoardMessage {
// "Runtime error NNN at XXXX:YYYY."
inline constexpr std::string_view RunTimeError = "Runtime error ";
// "Runtime error NNN": the code always in three digits, as the board writes it.
inline std::string RunTimeErrorOf(uint8_t code) {
    std::string text(RunTimeError);
    text += static_cast<char>('0' + code / 100);
    text += static_cast<char>('0' + code / 10 % 10);
    text += static_cast<char>('0' + code % 10);
    return text;
}
// "Error in quorvin.frm in line N." or, with a column, "Error in quorvin.frm in N:C."
inline constexpr std::string_view TemplateError = "Error in quorvin.frm in ";
inline constexpr std::string_view TemplateErrorLine = "line ";
inline constexpr std::string_view InformSysop = "Please inform sysop.";
// "Error #NN: MESSAGE", after the bell.
inline constexpr std::string_view NumberedError = "Error #";
inline constexpr std::string_view WrongParameterCount = "Invalid number of parameters in function $percent";
// The break key's mark, before its line end.
inline constexpr std::string_view Break = "^C";
}  // namespace BoardMessage
