/*
 * Finds colour changes by trial instead of by rule: candidate code lists run on copies of one live
 * terminal, and the cheapest that ends in the wanted attribute is kept. Each sequence handed out
 * is also run on the live terminal, so the caller must write the returned strings in the order of
 * its calls. Answers are remembered per starting state and target.
 */
#include "art_import/graphics_oracle.h"

#include <cstdint>

#include "terminal/escape_interpreter.h"

namespace {
constexpr auto Code(GraphicsCode code) { return static_cast<int16_t>(code); }

// Codes 0 and 1 give "[0;1m". ESC is left out because the interpreter is given the sequence from
// "[" on.
ShortText SequenceText(const std::vector<int16_t>& codes) {
    std::string text = "[";
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i != 0) text += ';';
        text += std::to_string(codes[i]);
    }
    return ShortText::From(text + static_cast<char>(FinalCharacter::Graphics));
}

// The sequence as the template holds it, ESC first.
std::string AsWritten(const ShortText& sequence) {
    std::string text(1, static_cast<char>(ControlByte::Escape));
    text += sequence.View();
    return text;
}

// Drops the bright bit; the probes show whether bold is needed for it.
int16_t AnsiColourOf(uint8_t consoleColour) {
    for (int16_t ansi = 0; ansi < AnsiColourCount; ++ansi)
        if (NormalColours[static_cast<size_t>(ansi)] == (consoleColour & 7)) return ansi;
    return AnsiWhite;
}
}  // namespace

// Bold, blink and foreground belong to the key because equal attributes can still react
// differently to the next codes.
GraphicsOracle::BoardColours GraphicsOracle::ColoursOf(const Terminal& terminal) {
    return {terminal.console.screen.attribute, terminal.graphics.boldOn, terminal.graphics.blinkOn,
            terminal.graphics.currentForeground};
}

GraphicsOracle::BoardColours GraphicsOracle::Probe(const std::vector<int16_t>& codes) const {
    Terminal trial = live;
    ExecuteEscape(trial, SequenceText(codes));
    return ColoursOf(trial);
}

std::string GraphicsOracle::To(TextAttribute target) {
    if (target == Current()) return {};
    const BoardColours now = ColoursOf(live);
    auto known = learnt.find({now, target});
    if (known == learnt.end()) {
        // Every subset of reset, bold, blink, foreground and background, in that order.
        const int16_t choices[] = {
            Code(GraphicsCode::Reset), Code(GraphicsCode::Bold), Code(GraphicsCode::Blink),
            static_cast<int16_t>(Code(GraphicsCode::ForegroundBlack) + AnsiColourOf(ForegroundOf(target))),
            static_cast<int16_t>(Code(GraphicsCode::BackgroundBlack) + AnsiColourOf(BackgroundOf(target)))};
        std::vector<int16_t> best;
        size_t bestSize = SIZE_MAX;
        // Mask 9 has bits 0 and 3 set: reset, then foreground.
        for (uint32_t mask = 1; mask < 32; ++mask) {
            std::vector<int16_t> codes;
            for (size_t bit = 0; bit < 5; ++bit)
                if (mask >> bit & 1) codes.push_back(choices[bit]);
            if (std::get<0>(Probe(codes)) != target) continue;
            // Of two as long, the one from reset, which leaves bold and blink off.
            const bool anchors = codes.front() == Code(GraphicsCode::Reset);
            // Doubling leaves room for the tie-break: at length 5 a reset scores 9 against 10, but
            // length 4 still wins with 8.
            const size_t size = SequenceText(codes).length * size_t{2} - (anchors ? 1 : 0);
            if (size < bestSize) {
                best = codes;
                bestSize = size;
            }
        }
        known = learnt.emplace(std::pair{now, target}, best).first;
    }
    const ShortText sequence = SequenceText(known->second);
    ExecuteEscape(live, sequence);
    return AsWritten(sequence);
}

// Unlike To, returns a sequence even when the colours would not change.
std::string GraphicsOracle::Reset() {
    const ShortText sequence = SequenceText({Code(GraphicsCode::Reset)});
    ExecuteEscape(live, sequence);
    return AsWritten(sequence);
}
