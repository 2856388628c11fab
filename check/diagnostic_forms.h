#pragma once
// The forms --check writes its findings in: gcc's one line, the full form with the line and a
// caret under it, a JSON array, a SARIF 2.1.0 log, and GitHub workflow annotations.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/check_catalogue.h"

enum class CheckForm : uint8_t { Gcc, Full, Json, Sarif, Github };

struct CheckFormName {
    std::string_view name;
    CheckForm form;
};
inline constexpr CheckFormName CheckFormNames[] = {{"gcc", CheckForm::Gcc},
                                                   {"full", CheckForm::Full},
                                                   {"json", CheckForm::Json},
                                                   {"sarif", CheckForm::Sarif},
                                                   {"github", CheckForm::Github}};
std::optional<CheckForm> CheckFormNamed(std::string_view name);

struct FileFindings {
    std::string file;   // as given on the command line
    std::string bytes;  // the template as checked, for the excerpts of the full form
    std::vector<Diagnostic> findings;
};

// Every file's findings in one document (json, sarif) or one line or block per finding.
std::string FormatFindings(CheckForm form, const std::vector<FileFindings>& files);
