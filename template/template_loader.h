#pragma once
// Reads "quorvin.frm" into memory, finds its directives (SHOW, BULL, ONLINE) and section markers,
// and ends the run with a two-line template error when the template is faulty.

#include <array>
#include <cstdint>

#include "text/short_text.h"

inline constexpr int16_t TemplateLineCapacity = 50;
inline constexpr const char* TemplateFileName = "quorvin.frm";

struct TemplateLines {
    std::array<ShortText, TemplateLineCapacity> lines;  // line i of the file at index i - 1
};

struct TemplateLayout {
    int16_t lineCount;
    int16_t headerBeginLine;  // -1 while none was found
    int16_t userLine;
    int16_t headerEndLine;
    int16_t skipLine;  // lineCount + 1 when the file has none
    int16_t showValue;
    ShortText bulletinValue;
    ShortText onlineLine;  // the line printed for callers who are on line
};

extern TemplateLines templateLines;
extern TemplateLayout templateLayout;

void ResetTemplate();
// Closes a template file that a stop left open; the loaded table and layout stay readable.
void CloseTemplateFile();
// Line number 1..lineCount.
const ShortText& TemplateLine(int16_t number);

void LoadTemplate(const char* path = TemplateFileName);
// column -1: "Error in quorvin.frm in line N."; otherwise "Error in quorvin.frm in N:C.".
// Then "Please inform sysop." and the run ends with exit code 0.
[[noreturn]] void ReportTemplateError(int16_t line, int16_t column);
