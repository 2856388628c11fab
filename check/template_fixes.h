#pragma once
// The fixes of --fix and --diff: made on the bytes, checked again, made again until none is left;
// a fix whose result the checks find a new error or warning in is not made. The difference is a
// unified diff built from the edits themselves, in space linear in the file.

#include <string>
#include <string_view>
#include <vector>

#include "check/template_check.h"

// An edit of the original bytes: [start, end) became `replacement`.
struct TemplateEdit {
    size_t start;
    size_t end;
    std::string replacement;
};

// A fix as the list on standard error names it: where its finding was when it was made or refused.
struct FixNote {
    int32_t line;
    int32_t column;
    CheckId check;
    std::string title;
    std::string refusal;  // empty for a fix made; else why it was not made
};

struct FixedTemplate {
    std::string bytes;                // the template with every fix made
    std::vector<FixNote> made;        // in the order they were made
    std::vector<FixNote> refused;     // fixes left out, each once
    std::vector<TemplateEdit> edits;  // from the original to `bytes`, sorted, apart from each other
};

// Makes the fixes that do not overlap, checks the result and fixes again, a few rounds at most:
// a fix may bring a finding with its own fix to light (CR LF line ends lay bare the lines). A round
// whose result has an error or a warning the template did not have is made again fix by fix, and
// the fixes that bring one are left out, so that their findings stay.
FixedTemplate FixTemplate(std::string_view bytes, const CheckInput& input);

// A unified diff ("a/NAME", "b/NAME", three lines of context; lines end at LF, a CR kept in them)
// from `before` to `after` = `before` with `edits` made; empty when there is no edit. `name` is
// written as given: the caller makes it safe. With `show`, each line's text (without its LF) is
// written as `show` gives it, for a terminal; the diff is then for reading, not for patch.
using LineShower = std::string (*)(std::string_view line);
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after,
                        const std::vector<TemplateEdit>& edits, LineShower show = nullptr);
