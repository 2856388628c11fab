#pragma once
// The invariants that every fuzz target checks, shared with the corpus replay test. A check runs
// one input from the program's zero state and returns an empty text when every invariant held,
// otherwise a description of the first one that failed.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using FuzzInput = std::span<const uint8_t>;
using FuzzCheck = std::string (*)(FuzzInput input);

// The whole run from template bytes, presented for a terminal and as plain text; for one input in
// four once more, with the break key at a point that the bytes pick or, where the run ends before
// it, as an exact repeat.
std::string CheckWholeRun(FuzzInput input);
// ExpandMacros on one line: the first byte picks the caller (even: the past caller, odd: the one
// on line), the rest is the line.
std::string CheckMacroExpansion(FuzzInput input);
// The same on a heavy line of 255 characters that the rest of the input picks (HeavyLine).
std::string CheckHeavyLineExpansion(FuzzInput input);
// WriteAnsiLine on chunks, each a length byte and that many bytes (fewer at the end), with the
// console and the escape collector carried from chunk to chunk.
std::string CheckAnsiChunks(FuzzInput input);
// The first byte picks EvaluatePercent (even) or the real operations (odd) on the argument text
// that the rest of the input holds.
std::string CheckPercentAndReals(FuzzInput input);

// The file tools' checks, in file_tool_checks.h.
std::string CheckArtImport(FuzzInput input);
std::string CheckCallersFile(FuzzInput input);
// The checks of quorvin-render --check on template bytes: an error at the line where the preview
// stops, a layout warning where it wraps or scrolls, messages without control bytes, sorted.
std::string CheckAuthoringAgreement(FuzzInput input);
// A whole session of the editor server (editor_session_invariants.cpp): framed JSON-RPC out, the
// session's exit status, published ranges inside the document.
std::string CheckEditorSession(FuzzInput input);

struct FuzzTarget {
    std::string_view name;  // also the folder of its seed corpus under fuzz/corpus/
    FuzzCheck check;
};

inline constexpr std::array<FuzzTarget, 9> FuzzTargets = {{
    {"whole_run", CheckWholeRun},
    {"expand_macros", CheckMacroExpansion},
    {"expand_heavy_lines", CheckHeavyLineExpansion},
    {"ansi_writer", CheckAnsiChunks},
    {"percent", CheckPercentAndReals},
    {"art_import", CheckArtImport},
    {"callers_file", CheckCallersFile},
    {"authoring", CheckAuthoringAgreement},
    {"editor_session", CheckEditorSession},
}};
