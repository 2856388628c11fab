#pragma once
// Which colour sequence takes the board from one attribute to another, as the board's own
// interpreter carries the sequences out: the writer asks it instead of modelling the rules.

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "terminal/console.h"

class GraphicsOracle {
public:
    // The sequences so far leave the board as a fresh run: light grey on black, bold and blink off.
    GraphicsOracle();  // the colours of a fresh run
    // The shortest "m" sequence (ESC included) from the state the sequences so far left to
    // `target`; it counts as written. Empty when the board is in `target` already.
    std::string To(TextAttribute target);
    // ESC[0m, written: the state of a fresh run again.
    std::string Reset();
    TextAttribute Current() const { return std::get<0>(now); }

private:
    // The interpreter's colours: the console's attribute, bold, blink, the current foreground.
    using BoardColours = std::tuple<TextAttribute, bool, bool, int16_t>;
    static BoardColours ReadBoard();
    void Enter(const BoardColours& colours) const;
    // The colours after `codes` from where the sequences so far left the board.
    BoardColours Probe(const std::vector<int16_t>& codes) const;
    void Written(const std::vector<int16_t>& codes);

    std::vector<std::vector<int16_t>> history;  // since the last sequence that began with code 0
    BoardColours now;
    std::map<std::pair<BoardColours, TextAttribute>, std::vector<int16_t>> learnt;
};
