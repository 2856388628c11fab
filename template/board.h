#pragma once
// The board of one run: everything a run reads and changes, from the template's source to the
// screen. A run owns one and passes it by reference; two boards never share anything, so runs
// side by side cannot see each other and a fresh board needs no reset.

#include "macros/board_records.h"
#include "template/report_composition.h"
#include "template/template_loader.h"
#include "terminal/terminal.h"
#include "text/text_file.h"

struct Board {
    Terminal terminal;     // the console, the graphics state and the escape collector
    BoardRecords records;  // the totals, the clock and the caller the macros print
    TextSource source;     // where the template is read from
    InputTextFile templateFile;
    TemplateLines lines;
    TemplateLayout layout;
    // The report's caller lines, sorted before they are printed. Kept in the board's own
    // allocation: held apart, the table's 53 KB freed after every run shrank the heap each time,
    // and a run in a process of many runs (the checks, the editor, the studio) cost twice as much.
    CallerLineTable callerLines;
};
