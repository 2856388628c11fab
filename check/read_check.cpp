#include "check/check_context.h"
#include "text/board_messages.h"

// The read family: a template the tool could not read, said as the board's stop for it, so that
// every form (and the preview's explanation of the stop) shows it as the finding it is.
void CheckReading(CheckContext& context) {
    const ReadFailure& unread = *context.input.unread;
    std::string message = "cannot read the template: " + std::string(unread.reason);
    if (unread.boardCode != 0)
        message += "; the board shows \"" + BoardMessage::RunTimeErrorOf(unread.boardCode) + "\" and exits with " +
                   std::to_string(unread.boardCode);
    message += unread.hint;
    context.Add(unread.line, 0, 0, Severity::Error, CheckId::Read, std::move(message));
}
