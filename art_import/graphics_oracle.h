#pragma once
// Which colour sequence takes the board from one attribute to another, as the board's own
// interpreter carries the sequences out on a throw-away terminal: the writer asks it instead of
// modelling the rules.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "terminal/terminal.h"

class GraphicsOracle {
public:
    GraphicsOracle() = default;  // the colours of a fresh run
    // The shortest "m" sequence (ESC included) from the state the sequences so far left to
    // `target`; it counts as written. Empty when the board is in `target` already.
    std::string To(TextAttribute target);
    // ESC[0m, written: the colours of a fresh run again.
    std::string Reset();
    TextAttribute Current() const { return live.console.screen.attribute; }

private:
    // The interpreter's colours: the console's attribute, bold, blink, the current foreground.
    using BoardColours = std::tuple<TextAttribute, bool, bool, int16_t>;
    static BoardColours ColoursOf(const Terminal& terminal);
    // The colours after `codes` from where the sequences so far left the board, tried on a copy.
    BoardColours Probe(const std::vector<int16_t>& codes) const;

    Terminal live;  // as the sequences written so far left it
    std::map<std::pair<BoardColours, TextAttribute>, std::vector<int16_t>> learnt;
};
