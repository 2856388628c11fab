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
    GraphicsOracle();
    // The shortest "m" sequence (ESC included) from the state the sequences so far left to
    // `target`; it counts as written. Empty when the board is in `target` already.
    std::string To(TextAttribute target);
    // ESC[0m, written: the state of a fresh run again.
    std::string Reset();
    TextAttribute Current() const { return current; }

private:
    // The interpreter's colour state after `history` and then `codes`, the attribute first.
    using BoardColours = std::tuple<TextAttribute, bool, bool, int16_t>;
    BoardColours Probe(const std::vector<int16_t>& codes) const;
    void Written(const std::vector<int16_t>& codes);

    std::vector<std::vector<int16_t>> history;  // the sequences since the last one that began with code 0
    TextAttribute current = StartAttribute;
    std::map<std::tuple<BoardColours, TextAttribute, bool>, std::vector<int16_t>> learnt;
};
