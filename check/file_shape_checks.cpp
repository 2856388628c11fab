// The file-shape family: line ends, encoding, line lengths, the line count, the read bound, what
// follows byte 26, and the file's name.

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "check/check_context.h"
#include "process/process_io.h"
#include "terminal/glyph_characters.h"
#include "text/board_messages.h"
#include "text/control_bytes.h"
#include "text/exit_codes.h"
#include "text/hex_text.h"
#include "text/sauce_record.h"
#include "text/text_file.h"
#include "text/utf8.h"

namespace {
using ControlByte::CarriageReturn;
using ControlByte::EndOfFileMark;
using ControlByte::LineFeed;
constexpr int32_t LineKeep = ShortTextCapacity;

// How many bytes at the start of `text` are below 0x80, found eight at a time.
size_t AsciiRun(std::string_view text) {
    constexpr uint64_t Highs = 0x8080808080808080u;
    size_t k = 0;
    for (; k + 8 <= text.size(); k += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + k, sizeof word);
        if ((word & Highs) != 0) break;
    }
    while (k < text.size() && static_cast<uint8_t>(text[k]) < 0x80) ++k;
    return k;
}

void CheckLineEnds(CheckContext& context) {
    const std::string_view read = context.bytes.substr(0, context.file.readEnd);
    std::vector<size_t> lone;
    for (size_t i = read.find(static_cast<char>(LineFeed)); i != std::string_view::npos;
         i = read.find(static_cast<char>(LineFeed), i + 1)) {
        if (i == 0 || read[i - 1] != CarriageReturn) lone.push_back(i);
    }
    if (lone.empty()) return;
    const auto [line, column] = context.file.Index().PlaceOf(lone.front());
    // Only a file whose every line ends in LF alone was saved with LF line ends: a CR before each
    // LF is then the mend. Among CR LF line ends, an LF is a byte the board acts on inside a line,
    // and a CR before it would start a line the board never read (a directive, a 51st line).
    const bool savedWithLf = lone.size() == static_cast<size_t>(std::count(read.begin(), read.end(), LineFeed));
    const std::string what = Plural(lone.size(), "line feed", "line feeds") + " without a carriage return";
    const std::string does =
        ": the board ends a line only at CR, and an LF moves the cursor one row down in the same "
        "column";
    Diagnostic& found = context.Add(
        line, column, 1, Severity::Warning, CheckId::LineEnds,
        savedWithLf ? what + does + ", so it reads this file as " + Plural(context.file.lines.size(), "line", "lines") +
                          "; save the template with CR LF line ends (unix2dos, or :set ff=dos in vim)"
                    : what + " among CR LF line ends" + does +
                          "; where a new line is meant, end the line with CR LF (a CR inserted there would change "
                          "what the board reads, so --fix leaves it)");
    if (!savedWithLf) return;
    // One replacement from the first lone LF to the last, each given its CR.
    std::string replacement;
    size_t from = lone.front();
    for (const size_t at : lone) {
        replacement.append(read.substr(from, at - from));
        replacement += "\r";
        from = at;
    }
    replacement += '\n';
    found.fix = Fix{lone.front(), lone.back() + 1, std::move(replacement), "end every line with CR LF"};
}

// The code-page-437 byte that shows `code`, 0 for none. Only the high half: a low byte may be one
// that the screen acts on.
uint8_t HighByteOf(char32_t code) { return Cp437HighByteOfCharacter(code).value_or(0); }

// Whether the board shows `code` for some byte at all.
bool IsGlyph(char32_t code) { return Cp437ByteOfCharacter(code).has_value(); }

std::string EncodingMessage(std::string_view typedBytes, Utf8Character first, size_t count) {
    std::string typed;
    AppendUtf8(typed, first.code);
    std::string message = "\"" + typed + "\" is written in UTF-8 as " + Plural(first.length, "byte", "bytes") +
                          ", which the board shows as " + Quoted(typedBytes);
    if (const uint8_t byte = HighByteOf(first.code); byte != 0) {
        message += " (code page 437 has it as byte " + HexText(byte, 2) + ")";
    }
    if (count > 1)
        message += "; " + Plural(count - 1, "more UTF-8 character", "more UTF-8 characters") + " in this line";
    return message + "; save the template in code page 437 (quorvin-render --convert, or iconv -f UTF-8 -t CP437)";
}

// A line whose high bytes all form UTF-8 characters; one whose do not is code-page-437 text.
void CheckLineEncoding(CheckContext& context, size_t index) {
    const LineSpan& line = context.file.lines[index];
    const std::string_view bytes = context.bytes;
    const std::string_view content = bytes.substr(0, line.contentEnd);
    size_t first = 0;
    size_t last = 0;  // one past the last character
    Utf8Character firstCharacter{0, 0};
    size_t count = 0;
    std::string converted;  // the characters' span in code page 437, empty when one has no byte
    bool convertible = true;
    for (size_t i = line.start; i < line.contentEnd;) {
        if (static_cast<uint8_t>(bytes[i]) < 0x80) {
            const size_t run = AsciiRun(bytes.substr(i, line.contentEnd - i));
            if (count > 0) converted.append(bytes.substr(i, run));
            i += run;
            continue;
        }
        // A high byte starts a character of two bytes or more, or none (length 0).
        const Utf8Character character = DecodeUtf8(content, i);
        // Code-page-437 pairs such as a block and a shade (DB B0) form two-byte UTF-8 too; written
        // in a UTF-8 editor, such a pair is a character the board has a glyph for.
        if (character.length == 0 || (character.length == 2 && !IsGlyph(character.code))) return;
        if (count++ == 0) {
            first = i;
            firstCharacter = character;
        }
        const uint8_t byte = HighByteOf(character.code);
        convertible = convertible && byte != 0;
        converted += static_cast<char>(byte);
        i += character.length;
        last = i;
    }
    if (count == 0) return;
    converted.resize(converted.size() - (line.contentEnd - last));
    Diagnostic& found = context.Add(static_cast<int32_t>(index + 1), static_cast<int32_t>(first - line.start + 1),
                                    static_cast<int32_t>(firstCharacter.length), Severity::Warning, CheckId::Encoding,
                                    EncodingMessage(bytes.substr(first, firstCharacter.length), firstCharacter, count));
    if (convertible) found.fix = Fix{first, last, std::move(converted), "write the line's UTF-8 in code page 437"};
}

// A character of the editor's that code page 437 lacks, where no finding of its line names it
// (a line of code-page-437 text around it, say): in the order of the bytes, each looked up once.
void CheckUnmappedCharacters(CheckContext& context) {
    std::unordered_set<uint64_t> named;
    const auto key = [](int32_t line, int32_t column) {
        return static_cast<uint64_t>(static_cast<uint32_t>(line)) << 32 | static_cast<uint32_t>(column);
    };
    for (const Diagnostic& found : context.found)
        if (found.check == CheckId::Encoding) named.insert(key(found.line, found.column));
    const std::string_view bytes = context.bytes;
    for (const size_t at : context.input.unmappedCharacters) {
        if (at >= bytes.size()) continue;
        const auto [line, column] = context.file.Index().PlaceOf(at);
        if (named.contains(key(line, column))) continue;
        const Utf8Character character = DecodeUtf8(bytes, at);
        const size_t length = character.length == 0 ? 1 : character.length;
        context.Add(
            line, column, static_cast<int32_t>(length), Severity::Warning, CheckId::Encoding,
            (character.length == 0 ? std::string("no code-page-437 character") : NoCp437ByteMessage(character.code)) +
                ": the board shows its " + std::to_string(length) +
                " UTF-8 bytes as as many characters; pick a character of code page 437");
    }
}

void CheckEncoding(CheckContext& context) {
    for (size_t index = 0; index < context.file.lines.size(); ++index) CheckLineEncoding(context, index);
    CheckUnmappedCharacters(context);
}

// Whatever begins in the lost part of a long line, or begins before it and reaches into it.
std::vector<std::string> LostParts(std::string_view whole) {
    const std::string upper = UpperCasedLine(whole);
    std::vector<std::string> lost;
    for (size_t at = 0; at < upper.size() && lost.size() < 6; ++at) {
        auto reaches = [&](size_t size) { return at + size > static_cast<size_t>(LineKeep); };
        const std::string column = " at column " + std::to_string(at + 1);
        if (upper[at] == '@') {
            const MacroEntry* entry = MacroTokenAt(upper, at);
            if (entry != nullptr && reaches(entry->token.size())) lost.push_back(std::string(entry->token) + column);
        } else if (upper.compare(at, PercentToken.size(), PercentToken) == 0 && reaches(PercentToken.size())) {
            lost.push_back(std::string(PercentToken) + column);
        } else if (static_cast<uint8_t>(upper[at]) == ControlByte::Escape && reaches(2)) {
            lost.push_back("an escape sequence" + column);
        } else if (upper[at] == '[' && reaches(1)) {
            for (const std::string_view marker : MarkerTexts)
                if (upper.compare(at, marker.size(), marker) == 0) lost.push_back(std::string(marker) + column);
        }
    }
    return lost;
}

void CheckLineLength(CheckContext& context) {
    for (size_t index = 0; index < context.file.lines.size(); ++index) {
        const LineSpan& line = context.file.lines[index];
        const size_t length = line.contentEnd - line.start;
        if (length <= static_cast<size_t>(LineKeep)) continue;
        const std::vector<std::string> lost = LostParts(context.bytes.substr(line.start, length));
        std::string message = "the line is " + std::to_string(length) +
                              " characters long; the board keeps the first 255 and loses the last " +
                              std::to_string(length - static_cast<size_t>(LineKeep));
        for (size_t i = 0; i < lost.size(); ++i) message += (i == 0 ? ", with " : ", ") + lost[i];
        context.Add(static_cast<int32_t>(index + 1), LineKeep + 1, static_cast<int32_t>(length) - LineKeep,
                    Severity::Warning, CheckId::LineLength, message + "; split it into shorter lines");
    }
}

void CheckReadLimit(CheckContext& context) {
    if (!context.file.overReadLimit) return;
    const auto line = static_cast<int32_t>(context.file.lines.size() + 1);  // the line being read
    context.Add(line, 0, 0, Severity::Error, CheckId::LineLength,
                "the board stops reading after " + std::to_string(TextFileReadLimit) +
                    " bytes, in the middle of this line, with \"" + BoardMessage::RunTimeErrorOf(ExitAccessDenied) +
                    "\" (exit 5); a template is at most 50 lines of 255 characters");
}

void CheckLineCount(CheckContext& context) {
    const size_t count = context.file.lines.size();
    if (count <= static_cast<size_t>(TemplateLineCapacity)) return;
    context.Add(TemplateLineCapacity + 1, 0, 0, Severity::Error, CheckId::LineCount,
                "the template has " + std::to_string(count) + " lines; the board reads at most 50 and stops with \"" +
                    std::string(BoardMessage::TemplateError) + std::string(BoardMessage::TemplateErrorLine) +
                    "51.\"; remove " + Plural(count - static_cast<size_t>(TemplateLineCapacity), "line", "lines") +
                    " (notes after [SKIP] count too)");
}

// Nothing but a SAUCE record, and its comment block, follows byte 26.
bool IsSauce(std::string_view rest) {
    const SauceRecord sauce = ReadSauce(rest);
    return sauce.present && sauce.start == 0;
}

void CheckEndOfFile(CheckContext& context) {
    const FileLines& file = context.file;
    const std::string_view bytes = context.bytes;
    if (file.readEnd >= bytes.size() || static_cast<uint8_t>(bytes[file.readEnd]) != EndOfFileMark) return;
    const std::string_view rest = bytes.substr(file.readEnd + 1);
    if (rest.empty()) return;
    // A mark at the start of a line stands where the line after the last would be.
    const bool atLineStart = file.lines.empty() || file.readEnd > file.lines.back().contentEnd;
    const auto [line, column] = atLineStart ? LinePlace{static_cast<int32_t>(file.lines.size() + 1), 1}
                                            : context.file.Index().PlaceOf(file.readEnd);
    if (IsSauce(rest)) {
        context.Add(line, column, 1, Severity::Note, CheckId::EndOfFile,
                    "a SAUCE record, as drawing programs save one, follows byte 26 (Ctrl-Z); the board reads nothing "
                    "after that byte");
        return;
    }
    context.Add(line, column, 1, Severity::Warning, CheckId::EndOfFile,
                "byte 26 (Ctrl-Z) ends the file for the board: the " + Plural(rest.size(), "byte", "bytes") +
                    " after it " + (rest.size() == 1 ? "is" : "are") +
                    " ignored; remove the byte 26, or what follows it");
}

void CheckFileName(CheckContext& context) {
    const std::string_view path = context.input.fileName;
    const std::string_view name =
        path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    const std::string_view board = TemplateFileName;
    if (name.size() != board.size() || name == board) return;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != board[i]) return;
    context.Add(1, 0, 0, Severity::Note, CheckId::FileName, SmallLettersHint(name));
}
}  // namespace

void CheckFileShape(CheckContext& context) {
    CheckLineEnds(context);
    CheckEncoding(context);
    CheckLineLength(context);
    CheckReadLimit(context);
    CheckLineCount(context);
    CheckEndOfFile(context);
    CheckFileName(context);
}
