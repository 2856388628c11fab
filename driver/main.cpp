// quorvin-output: previews "quorvin.frm" of the current directory as callers would see it.
// Arguments are ignored; COLORTERM, NO_COLOR and TERM choose how a terminal shows the screen.

#include <unistd.h>

#include <cstring>
#include <string>

#include "process/output_file.h"
#include "process/process_io.h"
#include "process/terminal_presentation.h"
#include "run/program_run.h"
#include "template/template_loader.h"
#include "text/break_key.h"
#include "text/exit_codes.h"

namespace {
constexpr std::string_view ProgramName = OutputProgramName;

int CannotWriteScreen(std::string_view why) {
    WriteErrorLine(ProgramName, "cannot write the screen: " + std::string(why));
    return ExitOutputError;  // outside the codes a run ends with (RunExitCodes)
}
}  // namespace

int main() {
    InstallBreakHandler();
    TemplateSource source = OpenTemplateSource(TemplateFileName);
    if (source.descriptor >= 0 && WritesToTemplate(STDOUT_FILENO, IdentityOfDescriptor(source.descriptor))) {
        return CannotWriteScreen("standard output is the template " + QuotedArgument(TemplateFileName));
    }
    const TerminalPresentation presentation = ChoosePresentation(ReadTerminalEnvironment(STDOUT_FILENO), ProgramName);
    RunInput input;
    input.templateDescriptor = source.descriptor;
    input.mode = presentation.mode;
    const RunOutput output = RunQuorvin(input);
    CloseTemplateSource(source);
    if (output.stopReason) WriteErrorLine(ProgramName, QuotedArgument(TemplateFileName) + ": " + output.stopReason);

    int error = 0;
    switch (WriteAllBytes(STDOUT_FILENO, output.presented, error)) {
        case WriteOutcome::Written:
            WriteToStandardError(presentation.sizeNote);  // empty unless the terminal is small
            return output.exitCode;
        case WriteOutcome::Broken: ReportBreakOnStandardError(); return ExitBreak;
        case WriteOutcome::Failed: break;
    }
    return CannotWriteScreen(std::strerror(error));
}
