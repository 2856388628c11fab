/*
 * Notes run events in one process-wide attached record, so callers pass none.
 */
#include "text/run_record.h"

RunRecord* attachedRunRecord = nullptr;

namespace {
RunRecord*& attached = attachedRunRecord;
}  // namespace

// The record is borrowed and must outlive its attachment; nullptr detaches it.
void AttachRunRecord(RunRecord* record) { attached = record; }

void NoteRunLine(int16_t line) {
    if (attached) attached->currentLine = line;
}

void NoteRunEvent(RunEventKind kind, int32_t value) {
    if (attached) attached->events.push_back({kind, attached->currentLine, value, ShortText{}});
}

// Call only while a record is attached.
void AddRunEvent(RunEventKind kind, int32_t value, const ShortText& text) {
    attached->events.push_back({kind, attached->currentLine, value, text});
}

// Leaves currentLine as it was.
void NoteRunEventAt(RunEventKind kind, int16_t line, int32_t value) {
    if (attached) attached->events.push_back({kind, line, value, ShortText{}});
}
