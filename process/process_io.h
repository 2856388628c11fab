#pragma once
// What both executables do at the edge of the process: the break key's handler, writes that a
// break can interrupt and that report every failure, the template's source, and file names and
// arguments made safe to echo.

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

// The names the programs' messages on standard error begin with.
inline constexpr std::string_view OutputProgramName = "quorvin-output";
inline constexpr std::string_view RenderProgramName = "quorvin-render";

// Installs the break handler without SA_RESTART, so that a read or write that waits returns at
// once; a SIGINT that was ignored at start (a background job) stays ignored.
void InstallBreakHandler();

// The signals that end a program that has files to clean up and a terminal to restore.
inline constexpr int EndSignals[] = {SIGTERM, SIGHUP};
// Catches EndSignals (unless ignored at start) as the break key is caught: every wait ends, the
// temporary file goes, the terminal is restored; EndByCaughtSignal then ends the process by the
// signal, as its parent expects.
void InstallEndSignalHandlers();
// Safe in a signal handler: notes the signal and raises the break key.
void NoteEndSignal(int number);
bool EndSignalCaught();
// Ends the process by the caught end signal, if there was one; returns otherwise.
void EndByCaughtSignal();

enum class WriteOutcome : uint8_t { Written, Failed, Broken };
// Writes all of `bytes`, checking the break flag before every call; on Failed `error` holds the
// errno (EIO when the descriptor took nothing).
WriteOutcome WriteAllBytes(int descriptor, std::string_view bytes, int& error);

// Standard error's writes ignore the break flag, and their own failure: there is no one left to tell.
void WriteToStandardError(std::string_view bytes);
// One line "program: message".
void WriteErrorLine(std::string_view program, std::string_view message);
// "^C" and a line end, for a break while the screen goes out and can no longer show it.
void ReportBreakOnStandardError();

// The name that reads standard input when given as TEMPLATE.
inline constexpr std::string_view StandardInputName = "-";

// The template held open by the executable before the run, read by the run and kept open until the
// output is written, so that the output can be compared with the very file that was read.
struct TemplateSource {
    int descriptor = -1;  // -1 when it could not be opened; the run then meets the same failure
    bool ownsDescriptor = false;
    std::string displayName;  // for messages: the path quoted by QuotedArgument, or "standard input"
};
// "-" is standard input; any other name is opened as the run opens it: a named pipe's writer is
// waited for (the break key ends the wait, with the descriptor -1).
TemplateSource OpenTemplateSource(const std::string& path);
void CloseTemplateSource(TemplateSource& source);

// The board opens its template by one name, in small letters only: what to tell the author of a
// template saved as `name` in other letters (QUORVIN.FRM, as DOS saves it).
std::string SmallLettersHint(std::string_view name);
// When `path` is the board's own name and missing, but its folder holds that name in other letters:
// "; " and what to do about it; otherwise empty.
std::string OtherCaseHint(const std::string& path);

// `text` in single quotes for a message, every byte that could act on a terminal (C0, DEL, C1 as
// raw bytes or as UTF-8) and every invalid UTF-8 byte shown as '?'.
std::string QuotedArgument(std::string_view text);
