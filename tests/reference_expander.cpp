/*
 * Expands a line by repeated whole-text searches, first the macros of the catalogue and then
 * $PERCENT. Each replacement cuts the token and its argument out of a working copy, inserts the
 * value at the same place and copies the result to the settled text that the next search reads.
 * Percentages come second so that their arguments can hold values the macros inserted.
 */
#include "reference_expander.h"

#include "macros/expansion_engine.h"
#include "macros/macro_catalogue.h"
#include "macros/percent_bar.h"

namespace {
// Expects the token to be deleted already, so the argument starts at p. For "ab20)cd" and p = 3
// the bracket is at c = 5; "20" is returned and "abcd" stays in working. Without a bracket c is p
// - 1, so nothing is removed from working.
ShortText TakeArgument(ShortText& working, int32_t p) {
    ShortText tail = working;
    TextDelete(tail, 1, p - 1);
    const int32_t c = TextFind(ShortText::From(")"), tail) + p - 1;
    ShortText argument = working;
    TextDelete(argument, c, argument.length);
    TextDelete(argument, 1, p - 1);
    TextDelete(working, p, c - p + 1);
    return argument;
}
}  // namespace

void ReferenceExpandMacros(Terminal& terminal, const BoardRecords& records, ShortText& line) {
    ShortText working = line;
    ShortText settled = working;
    uint8_t passes = 0;
    do {
        for (const MacroEntry& entry : MacroCatalogue) {
            const ShortText token = ShortText::From(entry.token);
            // The position is found in settled but used on working, which holds only while the two
            // are equal between replacements.
            const int32_t p = TextFind(token, UpperCasedText(settled));
            if (p == 0) continue;
            TextDelete(working, p, token.length);
            MacroArgument argument{};
            if (entry.argument != ArgumentKind::None) argument.text = TakeArgument(working, p);
            if (entry.argument == ArgumentKind::Width) argument.width = TextToInteger(argument.text).value;
            TextInsert(entry.value(records, argument), working, p);
            // Later entries in the same pass already see this value, so the order of the catalogue
            // affects the result.
            settled = working;
        }
        ++passes;
    } while (TextFind(ShortText::From("@"), settled) != 0 && passes != MacroPassLimit);

    const ShortText percentToken = ShortText::From("$PERCENT(");
    passes = 0;
    do {
        const int32_t p = TextFind(percentToken, UpperCasedText(settled));
        if (p != 0) {
            TextDelete(working, p, percentToken.length);
            const ShortText argument = TakeArgument(working, p);
            TextInsert(EvaluatePercent(terminal.console, argument), working, p);
            settled = working;
        }
        ++passes;
    } while (TextFind(ShortText::From("$percent"), settled) != 0 && passes != PercentPassLimit);
    // The caller's line changes only here; a run stopped inside EvaluatePercent leaves it as it
    // was.
    line = settled;
}
