#include "macros/expansion_engine.h"

#include "macros/macro_catalogue.h"
#include "macros/percent_bar.h"

namespace {
const ShortText PercentToken = ShortText::From("$PERCENT(");
const ShortText PercentLoopTest = ShortText::From("$percent");

ShortText UpperCased(ShortText text) {
    UpperCaseText(text);
    return text;
}

// Cuts the argument that starts at p out of the working line, with its ")". Without a ")" the
// computed end is p - 1, so nothing is removed and the argument is empty, unless p is 1.
ShortText TakeArgument(ShortText& working, int32_t p) {
    ShortText tail = working;
    TextDelete(tail, 1, p - 1);
    const int32_t c = TextFindChar(')', tail) + p - 1;
    ShortText argument = working;
    TextDelete(argument, c, argument.length);
    TextDelete(argument, 1, p - 1);
    TextDelete(working, p, c - p + 1);
    return argument;
}

MacroArgument ReadArgument(ShortText& working, int32_t p, ArgumentKind kind) {
    MacroArgument argument{0, TakeArgument(working, p)};
    if (kind == ArgumentKind::Width) argument.width = TextToInteger(argument.text).value;
    return argument;
}
}  // namespace

void ExpandMacros(ShortText& line) {
    ShortText working = line;
    ShortText settled = working;
    uint8_t passes = 0;
    do {
        // The match copy follows the settled line; it only changes when a macro was replaced.
        ShortText match = UpperCased(settled);
        for (const MacroEntry& entry : MacroCatalogue) {
            const ShortText token = ShortText::From(entry.token);
            const int32_t p = TextFind(token, match);
            if (p == 0) continue;
            TextDelete(working, p, token.length);
            MacroArgument argument{};
            if (entry.argument != ArgumentKind::None) argument = ReadArgument(working, p, entry.argument);
            TextInsert(entry.value(argument), working, p);
            settled = working;
            match = UpperCased(settled);
        }
        ++passes;
    } while (TextFindChar('@', settled) != 0 && passes != MacroPassLimit);

    passes = 0;
    do {
        const int32_t p = TextFind(PercentToken, UpperCased(settled));
        if (p != 0) {
            TextDelete(working, p, PercentToken.length);
            const ShortText argument = TakeArgument(working, p);
            TextInsert(EvaluatePercent(argument), working, p);
            settled = working;
        }
        ++passes;
    } while (TextFind(PercentLoopTest, settled) != 0 && passes != PercentPassLimit);
    line = settled;
}
