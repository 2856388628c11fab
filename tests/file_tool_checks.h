#pragma once
// The invariants of the file tools, shared by their tests, their fuzz targets and the corpus
// replay: the imported template's shape and the callers file reader's answers.

#include <string>
#include <string_view>

#include "fuzz_invariants.h"

// Empty when `templateBytes` keeps to what the board reads and interprets: CR LF lines, at most
// 50 of at most 255 characters, every ESC opening a sequence of two-digit parameters and a final
// character the interpreter carries out, no byte that ends a line or the file inside a line.
std::string ArtTemplateShapeFault(std::string_view templateBytes);
// Any bytes as art (the first byte picks --rows by its low 7 bits: 0 the default, else 1 + bits %
// 24, and --keep-macros by its high bit): either a template of the right shape whose preview draws
// the art exactly and in which --check finds nothing, or at least one message or a refusal.
std::string CheckArtImport(FuzzInput input);
// Any bytes as a callers file: a day whose run ends normally (or as a "$PERCENT(" in a caller's
// text makes it end), or one line naming the file.
std::string CheckCallersFile(FuzzInput input);
