// The macros-and-percent family: every printed line's "@" macros as written, and the line
// expanded as the board expands it for the record its section sees.

#include <algorithm>
#include <array>
#include <cctype>

#include "check/check_context.h"
#include "macros/expansion_engine.h"
#include "macros/width_rules.h"
#include "text/board_messages.h"
#include "text/exit_codes.h"

namespace {
// CheckWidth compares a width with this capacity, while its message spells the limit out as 255,
// so the two have to agree.
constexpr int32_t LineKeep = ShortTextCapacity;
// SuggestMacro starts its search at one more than this, so a token three edits away is not
// suggested.
constexpr int32_t MaximumEdits = 2;
// The two accepted argument counts: total, part, fill, empty and width for a bar, or total and
// part alone for a share. ReportPercentStop repeats both forms in its text.
constexpr uint8_t PercentBarArguments = 5;
constexpr uint8_t PercentShareArguments = 2;

// "@NAME(" becomes "@NAME". A token without a parenthesis stays whole, because find then gives
// npos and substr takes everything.
std::string Bare(const MacroEntry& entry) { return std::string(entry.token.substr(0, entry.token.find('('))); }

// "@MINUTES" is @MIN and "UTES": a macro matched at the start of a longer word.
void CheckWordAfterMacro(CheckContext& context, int16_t line, std::string_view view, size_t at,
                         const MacroEntry& entry) {
    // For "@MINUTES" the token "@MIN" puts end four past the "@"; the loop moves it to eight, so
    // rest is "UTES" and the finding covers all eight characters.
    size_t end = at + entry.token.size();
    while (end < view.size() && IsNameLetter(static_cast<uint8_t>(view[end]))) ++end;
    // No letter follows the token, so the macro ends where it was meant to and there is nothing to
    // report.
    if (end == at + entry.token.size()) return;
    const std::string_view rest = view.substr(at + entry.token.size(), end - at - entry.token.size());
    const std::string token(entry.token);
    context.Add(line, static_cast<int32_t>(at + 1), static_cast<int32_t>(end - at), Severity::Warning, CheckId::Macro,
                Quoted(view.substr(at, end - at)) + " is the macro " + token + " followed by " + Quoted(rest) +
                    ": the board replaces " + token + " and prints " + Quoted(rest) +
                    " after its value; end the macro with a character that is no letter, or check its name");
}

// Handles an "@" at which no catalogue token matches. The caller passes the upper-cased line, so
// the message quotes the word in capitals.
void CheckNearMacro(CheckContext& context, int16_t line, std::string_view view, size_t at) {
    const std::optional<MacroSuggestion> near = SuggestMacro(view, at);
    if (!near) return;
    Diagnostic& found = context.Add(line, static_cast<int32_t>(at + 1), static_cast<int32_t>(near->length),
                                    Severity::Warning, CheckId::Macro, near->message);
    // SuggestMacro leaves the mending empty when it cannot pick one replacement; the finding then
    // stands with its message alone.
    if (near->mending.empty()) return;
    // The fix is given in file offsets while at counts from the start of the line, so positions in
    // the view must match the file's bytes one for one.
    const size_t start = context.LineStart(line) + at;
    found.fix = Fix{start, start + near->length, near->mending, "write " + near->mending};
}

// What a width of 0 does to a text: ".." appended, or nothing to see where the value is empty
// (a caller's name in the header, whose record is empty).
std::string ZeroTextWidthEffect(const CheckContext& context, int16_t line, const MacroEntry& entry) {
    const LineState state = context.sections.StateOf(line);
    // Completes the token to a call such as "@NAME(0)" and expands it for this line's state, so
    // the answer follows the record that the section really sees.
    const Expansion value = ExpandAsPrinted(ShortText::From(std::string(entry.token) + "0)"), state,
                                            context.input.clock, context.input.callers);
    // An expansion that stops tells nothing about the value, so it falls to the ".." wording, as a
    // value with text does.
    return state != LineState::NotPrinted && !value.stop && value.text.length == 0
               ? "the value, empty there, shows nothing"
               : "the value gets \"..\" appended";
}

// Words what an empty argument means for each use of an argument; CheckArgument puts the result in
// brackets in its message about a missing ")".
std::string MissingCloseEffect(const CheckContext& context, int16_t line, const MacroEntry& entry) {
    switch (entry.use) {
        case ArgumentUse::TextWidth: return "a width of 0, so " + ZeroTextWidthEffect(context, line, entry);
        case ArgumentUse::NumberWidth: return "a width of 0, so the bare number is shown";
        case ArgumentUse::YearDigits: return "switch 0, so the year has two digits";
        case ArgumentUse::TimeSeparator: return "no separator, so hours and minutes run together";
        // These two leave the switch for the return below it, which words the empty argument as
        // character code 0.
        case ArgumentUse::CharacterCodes:
        case ArgumentUse::None: break;
    }
    return "character code 0, a blank";
}

// "@NAME(20 )": blanks around a whole number, which then counts as 0.
std::optional<Fix> WidthFix(const CheckContext& context, int16_t line, size_t open, std::string_view argument) {
    // Nothing but blanks, or nothing at all, holds no number to keep, so no fix is offered.
    const size_t from = argument.find_first_not_of(' ');
    if (from == std::string_view::npos) return std::nullopt;
    const std::string_view number = argument.substr(from, argument.find_last_not_of(' ') - from + 1);
    // Only outer blanks may go: "2 0" is refused because joining its digits would guess at the
    // number, and text such as "abc" is refused because trimming does not make it a number.
    if (number.find(' ') != std::string_view::npos || TextToInteger(ShortText::From(number)).errorPosition != 0)
        return std::nullopt;
    // The range covers the argument alone and leaves both parentheses in place: for "20 " three
    // characters are replaced by "20".
    const size_t start = context.LineStart(line) + open;
    return Fix{start, start + argument.size(), std::string(number), "remove the blanks in the width"};
}

void CheckWidth(CheckContext& context, int16_t line, const ShortText& text, size_t at, size_t close,
                const MacroEntry& entry) {
    const size_t open = at + entry.token.size();
    // In "@NAME(20)" at position 0, open is 6 and close is 9, so written is "20"; the finding's
    // width, close + 1 - at, is 10 and takes in the ")".
    const std::string_view written = text.View().substr(open, close - open);
    // A width of one or two digits is sound, as most are.
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    // The test for empty is needed because all_of is true for an empty range, which would pass a
    // missing width as sound.
    if (!written.empty() && written.size() <= 2 && std::all_of(written.begin(), written.end(), isDigit)) return;
    if (IsSoundWidth(written)) return;
    const IntegerReading reading = TextToInteger(ShortText::From(written));
    const std::string name(entry.token);
    const auto column = static_cast<int32_t>(at + 1);
    const auto width = static_cast<int32_t>(close + 1 - at);
    const std::string effect =
        entry.use == ArgumentUse::TextWidth ? ZeroTextWidthEffect(context, line, entry) : "the bare number is shown";
    // The error position is tested first because text that is no number counts as 0, which neither
    // range test below would report.
    if (reading.errorPosition != 0) {
        Diagnostic& found =
            context.Add(line, column, width, Severity::Warning, CheckId::Macro,
                        "the width " + Quoted(written) + " of " + name + " is no whole number, so it counts as 0 and " +
                            effect + "; write a number such as " + name + "20)");
        // WidthFix may return nothing, and the finding is then left without a fix.
        found.fix = WidthFix(context, line, open, written);
    } else if (reading.value < 0) {
        context.Add(line, column, width, Severity::Warning, CheckId::Macro,
                    "the width " + std::to_string(reading.value) + " of " + name + " is negative, so " + effect);
    } else if (reading.value > LineKeep) {
        context.Add(line, column, width, Severity::Warning, CheckId::Macro,
                    "the width " + std::to_string(reading.value) + " of " + name +
                        " is above 255: the value is filled to 255 characters and the rest of the line is lost");
    }
}

// Splits on whether the argument is closed. A closed one is checked only if it is a width; an
// unclosed one gets one of two messages, depending on whether the macro opens the printed text.
void CheckArgument(CheckContext& context, int16_t line, const ShortText& text, std::string_view upper, size_t at,
                   size_t printedFrom, const MacroEntry& entry) {
    // The first ")" anywhere later in the line closes the argument, so "@NAME(20 and (x)" has the
    // argument "20 and (x" and is reported as a bad width, not as unclosed.
    const size_t close = upper.find(')', at + entry.token.size());
    const bool widthRule = entry.use == ArgumentUse::TextWidth || entry.use == ArgumentUse::NumberWidth;
    if (close != std::string_view::npos) {
        if (widthRule) CheckWidth(context, line, text, at, close, entry);
        return;
    }
    const std::string name(entry.token);
    const auto column = static_cast<int32_t>(at + 1);
    const auto size = static_cast<int32_t>(entry.token.size());
    // Compared with printedFrom and not with 0, since on the ONLINE line the printed text begins
    // after the directive's "=".
    if (at == printedFrom) {
        // At the start of a line the computed end falls before the line: the whole rest becomes
        // the argument, and stays printed as well.
        context.Add(line, column, size, Severity::Warning, CheckId::Macro,
                    name +
                        " has no \")\": at the start of a line the board takes the rest of the line as the "
                        "argument and prints that rest as well; close the argument with \")\"");
        return;
    }
    context.Add(line, column, size, Severity::Warning, CheckId::Macro,
                name + " has no \")\": the board takes an empty argument (" + MissingCloseEffect(context, line, entry) +
                    ") and prints the rest of the line as written; close the argument with \")\"");
}

// Walks the "@" signs from left to right and sends each to one of the checks above. Tokens are
// looked up in the upper-cased copy, while messages and widths quote the text as written, so both
// must keep the same positions.
void CheckMacros(CheckContext& context, int16_t line, size_t printedFrom) {
    const ShortText& text = context.Mended(line);
    const ShortText upperText = UpperCasedText(text);
    const std::string_view upper = upperText.View();
    // One counter for each catalogue entry, indexed by the entry's distance from the start of the
    // catalogue; this needs MacroTokenAt to return a pointer into that same array.
    std::array<int32_t, MacroCount> uses{};
    // The search goes on one character after the "@", not after the whole token, so an "@" inside
    // an argument is examined too.
    for (size_t at = upper.find('@'); at != std::string_view::npos; at = upper.find('@', at + 1)) {
        const MacroEntry* entry = MacroTokenAt(upper, at);
        if (entry == nullptr) {
            CheckNearMacro(context, line, upper, at);
            continue;
        }
        // The equality makes this fire once, at the first use past the limit; a seventh or eighth
        // use adds no further finding.
        if (++uses[static_cast<size_t>(entry - MacroCatalogue.data())] == MacroPassLimit + 1) {
            context.Add(line, static_cast<int32_t>(at + 1), static_cast<int32_t>(entry->token.size()),
                        Severity::Warning, CheckId::Macro,
                        Bare(*entry) +
                            " comes more than five times in this line; the board replaces the first five "
                            "and prints this sixth one as written");
        }
        // Runs for uses past the limit as well, since the count above does not skip the rest of
        // the loop.
        if (entry->argument == ArgumentKind::None) CheckWordAfterMacro(context, line, text.View(), at, *entry);
        else CheckArgument(context, line, text, upper, at, printedFrom, *entry);
    }
}

// The message of a stop that the written arguments explain; empty when they do not.
std::string WrittenArgumentFault(std::string_view upper, size_t at) {
    // The position just after "$PERCENT(", from which ArgumentClose looks for the end of the
    // arguments.
    const size_t open = at + PercentToken.size();
    const size_t close = ArgumentClose(upper, open);
    if (close == std::string_view::npos) return {};
    // Arguments are the commas plus one: "$PERCENT(100,50,X)" has two commas and so three
    // arguments, and empty parentheses count as one.
    const auto arguments = static_cast<size_t>(std::count(upper.begin() + static_cast<std::ptrdiff_t>(open),
                                                          upper.begin() + static_cast<std::ptrdiff_t>(close), ',')) +
                           1;
    if (arguments == PercentShareArguments || arguments == PercentBarArguments) return {};
    return "$PERCENT( gets " + Plural(arguments, "argument", "arguments") + " here";
}

// Turns the stop code of an expansion into one error. CheckPercent passes only the calls that have
// their ")", as the others get their own message.
void ReportPercentStop(CheckContext& context, int16_t line, std::string_view upper, const std::vector<size_t>& calls,
                       uint8_t code) {
    // The call to blame: the first whose written argument is wrong, else the first.
    size_t blamed = calls.empty() ? std::string_view::npos : calls.front();
    std::string message;
    // When no call is at fault, the last round leaves message empty, and blamed stays at the first
    // call.
    for (const size_t at : calls) {
        message = WrittenArgumentFault(upper, at);
        if (message.empty()) continue;
        blamed = at;
        break;
    }
    // Only this code uses the text found by the loop. An empty one means the calls look right as
    // written, so the count must have gone wrong through the expansion.
    if (code == ExitWrongParameterCount) {
        if (message.empty()) message = "after the macros are expanded, $PERCENT( gets a wrong number of arguments";
        message +=
            "; it takes 2 (total,part) or 5 (total,part,fill,empty,width), and the board rings the bell, "
            "shows \"Error #11: Invalid number of parameters in function $percent\" and stops (exit 11)";
    } else if (code == ExitDivisionByZero) {
        message =
            "the bar width of this $PERCENT( is 0: the board divides by zero and stops with \"Runtime "
            "error 200\" (exit 200); give the bar a width of 1 or more";
    } else {
        // Any other stop code is reported as a number out of range, with its own board message and
        // exit number.
        message = "this $PERCENT( computes a number out of range: the board stops with \"" +
                  BoardMessage::RunTimeErrorOf(code) + "\" (exit " + std::to_string(code) +
                  "); use smaller totals and parts";
    }
    // Without a closed call there is no position to point at, so the finding gets column 0 and
    // names the line only.
    const bool placed = blamed != std::string_view::npos;
    context.Add(line, placed ? static_cast<int32_t>(blamed + 1) : 0, static_cast<int32_t>(PercentToken.size()),
                Severity::Error, CheckId::Percent, std::move(message));
}

// One message for every "$PERCENT(" without its ")", whatever follows it.
constexpr std::string_view UnclosedPercent =
    "$PERCENT( has no \")\": the board reads its arguments up to a \")\", so it takes none (at the start of a "
    "line, the rest of the line) and, unless that makes 2 or 5 arguments, rings the bell, shows \"Error #11: "
    "Invalid number of parameters in function $percent\" and stops (exit 11); close the arguments with \")\"";

// The calls still there after the expansion stay as text; the passes replace the first call each
// time, so the calls left are the last ones.
void CheckCallsLeft(CheckContext& context, int16_t line, const std::vector<size_t>& calls,
                    const std::vector<bool>& unclosed, const Expansion& expansion) {
    // The expanded text is upper-cased because a call may be written in any case, and the calls on
    // the line were counted in the same way.
    const ShortText afterText = UpperCasedText(expansion.text);
    const std::string_view after = afterText.View();
    size_t stays = 0;
    for (size_t at = after.find(PercentToken); at != std::string_view::npos; at = after.find(PercentToken, at + 1))
        ++stays;
    // With three calls written and one left, index 3 - 1 = 2 names the third. More calls left than
    // written would make the subtraction wrap around, so that case returns first; a call without
    // its ")" already has its own finding.
    if (stays == 0 || stays > calls.size() || unclosed[calls.size() - stays]) return;
    context.Add(line, static_cast<int32_t>(calls[calls.size() - stays] + 1), static_cast<int32_t>(PercentToken.size()),
                Severity::Warning, CheckId::Percent,
                "this $PERCENT( stays as text: after a replacement the board looks for another only while a "
                "\"$percent\" in small letters is left; write the calls as $percent( to have up to five replaced");
}

// Lists the calls as written, then expands the printed part of the line once and explains the
// outcome: a stop gets an error, and calls that survive without a stop get a warning.
void CheckPercent(CheckContext& context, int16_t line, LineState state, size_t printedFrom) {
    const ShortText& text = context.Mended(line);
    const ShortText upperText = UpperCasedText(text);
    const std::string_view upper = upperText.View();
    std::vector<size_t> calls;
    std::vector<bool> unclosed;
    for (size_t at = upper.find(PercentToken); at != std::string_view::npos; at = upper.find(PercentToken, at + 1)) {
        calls.push_back(at);
        unclosed.push_back(ArgumentClose(upper, at + PercentToken.size()) == std::string_view::npos);
    }
    // TextSlice counts from 1, hence the added one. The slice leaves out the ONLINE keyword, while
    // the positions in calls still count from the start of the line.
    const Expansion& expansion =
        context.ExpandedOnce(TextSlice(text, static_cast<int32_t>(printedFrom + 1), ShortTextCapacity), state, line);
    // Only a stop over the argument count can be laid to a missing ")". In that case the first
    // unclosed call carries the error and later ones stay warnings, so one stop is not reported as
    // several.
    const bool stopsOnCount = expansion.stop == ExitWrongParameterCount;
    bool explained = false;
    std::vector<size_t> closed;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (!unclosed[i]) {
            closed.push_back(calls[i]);
            continue;
        }
        context.Add(line, static_cast<int32_t>(calls[i] + 1), static_cast<int32_t>(PercentToken.size()),
                    stopsOnCount && !explained ? Severity::Error : Severity::Warning, CheckId::Percent,
                    std::string(UnclosedPercent));
        explained = explained || stopsOnCount;
    }
    // Reached when the stop has another cause than an unclosed call; only the closed calls can
    // then be blamed.
    if (expansion.stop && !explained) ReportPercentStop(context, line, upper, closed, *expansion.stop);
    if (!expansion.stop && !calls.empty()) CheckCallsLeft(context, line, calls, unclosed, expansion);
}

// The ONLINE line prints the directive's value: the line starts after "ONLINE=" there.
size_t OnlineValueStart(const ShortText& text) {
    // HasAt counts from 1 and the result from 0: for a line that starts with two blanks and
    // "ONLINE=", lead is 2, the keyword has 6 letters and the "=" adds 1, so the value starts at
    // 9.
    size_t lead = 0;
    while (text.HasAt(static_cast<int32_t>(lead + 1), ' ')) ++lead;
    return lead + DirectiveKeywords[static_cast<size_t>(DirectiveKind::Online)].size() + 1;
}
}  // namespace

// Measures the word at the "@" against the whole catalogue and proposes the nearest token. The
// result may carry a message without a mending, which tells the caller to offer no fix.
std::optional<MacroSuggestion> SuggestMacro(std::string_view view, size_t at) {
    // An "@" right after a letter or digit is most likely an address, not a macro.
    if (at > 0 && std::isalnum(static_cast<unsigned char>(view[at - 1]))) return std::nullopt;
    size_t end = at + 1;
    while (end < view.size() && IsNameCharacter(static_cast<uint8_t>(view[end]))) ++end;
    // A short word lies within two edits of too many tokens: "@AB" has two name characters after
    // the "@" and is passed over, while "@ABC" is compared.
    if (end - at - 1 < 3) return std::nullopt;
    // Takes the "(" into the word, since catalogue tokens with an argument end in one and it would
    // otherwise count as an edit.
    if (end < view.size() && view[end] == '(') ++end;
    const std::string_view word = view.substr(at, end - at);
    std::string_view best;
    // Starts at 3, just outside the allowed range. A token at exactly that distance sets tied but
    // leaves best empty, and a nearer one found later clears the mark.
    int32_t bestDistance = MaximumEdits + 1;
    bool tied = false;  // another macro as near as the best
    for (const MacroEntry& entry : MacroCatalogue) {
        const int32_t distance = EditDistance(word, entry.token, bestDistance);
        if (distance == bestDistance) tied = true;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = entry.token;
            tied = false;
        }
    }
    // No token lay within two edits, so the word is taken for ordinary text.
    if (best.empty()) return std::nullopt;
    // "@NAME" against "@NAME(" differs by the parenthesis alone. It gets its own message and no
    // mending, because the width to write is not known.
    const bool withoutParenthesis = best.back() == '(' && word.back() != '(' && word == best.substr(0, best.size() - 1);
    // The board matches macros in any case; a word and its mending alike have a "(" or lack one.
    const bool mends = !withoutParenthesis && !tied && (word.back() == '(') == (best.back() == '(');
    return MacroSuggestion{
        word.size(),
        withoutParenthesis
            ? Quoted(word) +
                  " is no macro without its \"(\": the board prints it as written; "
                  "write " +
                  std::string(best) + "width)"
            : Quoted(word) + " is no macro, so the board prints it as written; did you mean " + std::string(best) + "?",
        mends ? std::string(best) : std::string()};
}

void CheckMacrosAndPercent(CheckContext& context) {
    for (int16_t line = 1; line <= context.LineCount(); ++line) {
        const LineState state = context.sections.StateOf(line);
        if (state == LineState::NotPrinted) continue;
        // Taken from the mended text, the same one both checks read, so the index fits their
        // positions. On other lines the printed text starts at 0.
        const size_t printedFrom = state == LineState::OnlineLine ? OnlineValueStart(context.Mended(line)) : 0;
        CheckMacros(context, line, printedFrom);
        CheckPercent(context, line, state, printedFrom);
    }
}
