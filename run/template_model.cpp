#include "run/template_model.h"

#include <algorithm>
#include <memory>

#include "macros/expansion_engine.h"
#include "run/caller_day.h"
#include "run/program_run.h"
#include "run/sample_callers.h"
#include "text/control_bytes.h"
#include "text/run_stop.h"
#include "text/text_file.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::EndOfFileMark;

void ReadAllLines(std::string_view bytes, InputTextFile& reader, FileLines& file) {
    // A line ends at a CR: as many lines as the read part has CRs, and one more, in one allocation.
    const std::string_view read = bytes.substr(0, std::min<size_t>(bytes.size(), TextFileReadLimit + 1));
    file.lines.reserve(static_cast<size_t>(std::count(read.begin(), read.end(), static_cast<char>(CarriageReturn))) +
                       1);
    while (!TextFileAtEnd(reader)) {
        const size_t start = TextFileImageOffset(reader);
        LineSpan line{static_cast<uint32_t>(start), static_cast<uint32_t>(start)};
        const ShortText text = ReadTextLine(reader);
        if (file.texts.size() < static_cast<size_t>(TemplateLineCapacity)) file.texts.push_back(text);
        const size_t next = TextFileImageOffset(reader);
        // The content ends at the first CR or end-of-file mark the reader passed, else where it stopped.
        const std::string_view passed = bytes.substr(start, next - start);
        line.contentEnd =
            static_cast<uint32_t>(start + std::min({passed.find(static_cast<char>(CarriageReturn)),
                                                    passed.find(static_cast<char>(EndOfFileMark)), passed.size()}));
        file.lines.push_back(line);
    }
}

}  // namespace

FileLines ReadLines(std::string_view bytes) {
    FileLines file{{}, {}, 0, false};
    const auto reader = std::make_unique<InputTextFile>();
    OpenTextFile(*reader, TextSource::Image(bytes));
    try {
        ReadAllLines(bytes, *reader, file);
    } catch (const RunEnded&) {
        file.overReadLimit = true;
    }
    file.readEnd = TextFileImageOffset(*reader);
    AbandonTextFile(*reader);
    return file;
}

const DayCaller* CallerOfState(LineState state, const CallerDay& day) {
    if ((state == LineState::OnlineLine || state == LineState::Footer) && !day.online.empty()) return &day.online[0];
    if (state != LineState::Header && !day.past.empty()) return &day.past[0];
    return nullptr;
}

Expansion ExpandAsPrinted(const ShortText& line, LineState state, const ClockReading& clock, const CallerDay* callers) {
    // A terminal and the day's records are all the expander reads: no whole board is built for
    // each line the checks and the editor server expand.
    const auto terminal = std::make_unique<Terminal>();
    BoardRecords records = RecordsOfDay(callers != nullptr ? *callers : SampleCallerDay(), clock);
    const DayCaller* caller = CallerOfState(state, callers != nullptr ? *callers : SampleCallerDay());
    if (caller != nullptr) records.caller = LoadedCaller(*caller, records.clock);
    Expansion expansion{line, std::nullopt};
    try {
        ExpandMacros(*terminal, records, expansion.text);
    } catch (const RunEnded& ended) {
        expansion.stop = ended.exitCode;
    }
    return expansion;
}

Sections SectionsOf(std::span<const ShortText> lines) {
    Sections sections;
    // Past a template error, a 51st line or the read bound the board prints nothing; the first 50
    // lines are read as printed all the same.
    sections.layout = ReadTemplateLayout(lines).mended;
    return sections;
}

LineState Sections::StateOf(int16_t line) const {
    if (line > Begin() && line < User()) return LineState::Header;
    if (line > User() && line < End()) return LineState::PastCaller;
    if (line > End() && line < Skip()) return LineState::Footer;
    if (line == layout.onlineLineNumber && CallerSectionPrinted()) return LineState::OnlineLine;
    return LineState::NotPrinted;
}

int32_t Sections::PrintRank(int16_t line) const {
    // The ONLINE line is printed after the caller lines, before the footer.
    const LineState state = StateOf(line);
    if (state == LineState::OnlineLine) return End() * 2 - 1;
    return state == LineState::NotPrinted ? 0 : line * 2;
}
