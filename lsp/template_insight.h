#pragma once
// What the editor server tells about a template's words: the macro under the cursor with what it
// prints, its width rule and its value for the section's caller, and the words to complete from
// the macro catalogue and the loader's tables.

#include <optional>
#include <string>
#include <vector>

#include "lsp/editor_document.h"
#include "run/caller_day.h"
#include "run/clock_values.h"

struct MacroHover {
    size_t from;  // the macro's bytes, its argument and ")" included
    size_t to;
    std::string markdown;
};

// The hover of the macro at `byte`, empty when none is there. `callers` (from --callers), when
// given, fill the macros in place of the samples. Leaves the program's records as a run leaves them.
std::optional<MacroHover> HoverAt(const EditorDocument& document, size_t byte, const ClockReading& clock,
                                  const CallerDay* callers);

enum class WordKind : uint8_t { Macro, MacroWithArgument, Marker, Directive };
struct TemplateWord {
    std::string text;    // what is inserted
    std::string detail;  // one line on what it does
    WordKind kind;
};
// Every macro, "$PERCENT(", marker and directive, in that order.
const std::vector<TemplateWord>& TemplateWords();
// Where the word that the cursor at `byte` completes begins: back over letters, digits and "_",
// and one "@", "$" or "[" before them.
size_t WordStartBefore(const EditorDocument& document, size_t byte);
