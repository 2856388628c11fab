#pragma once
// Heavy lines of 255 characters for the expander's checks, other than the benchmark's own: every
// catalogue token in upper, lower and mixed case, widths from negative to 255 written in decimal,
// hexadecimal and with blanks, text arguments holding tokens, arguments without ")", tokens whose
// last character a value behind them supplies, percent calls and bars whose arguments are macros,
// stray "@" and ")". The pieces repeat until the line is full, so that each pass has work and
// values that grow the line push its end past 255.

#include <cstdint>
#include <span>
#include <string>

// The line built from the choices: each byte picks the next piece; without choices, an empty line.
std::string HeavyLine(std::span<const uint8_t> choices);
