#pragma once
// The fixes of --fix and --diff: made on the bytes, checked again, made again until none is left,
// and the difference as a unified diff.

#include <string>
#include <string_view>
#include <vector>

#include "check/template_check.h"

struct FixedTemplate {
    std::string bytes;     // the template with every fix made
    size_t fixesMade = 0;  // over all rounds
};

// Makes the fixes that do not overlap, checks the result and fixes again, a few rounds at most:
// a fix may bring a finding with its own fix to light (CR LF line ends lay bare the lines).
FixedTemplate FixTemplate(std::string_view bytes, const CheckInput& input);
// The fixes of `found` that do not overlap an earlier one, made on `bytes`; `made` counts them.
std::string ApplyFixes(std::string_view bytes, const std::vector<Diagnostic>& found, size_t& made);

// A unified diff of the lines (each ended by LF, a CR kept in it) from `before` to `after`, with
// three lines of context; empty when they are the same.
std::string UnifiedDiff(std::string_view name, std::string_view before, std::string_view after);
