/*
 * Reads and writes the 128-byte record at the end of an art file through one table of offsets, so
 * both directions agree on the layout. Reading works backwards from the end of the bytes: the
 * record first, then the comment block before it, then the end-of-file mark before that. Writing
 * fills a padded record field by field and puts the mark in front.
 */
#include "text/sauce_record.h"

#include <algorithm>

#include "text/control_bytes.h"

namespace {
// The record's layout, by offset.
constexpr std::string_view SauceId = "SAUCE";  // and two characters of version
constexpr std::string_view SauceVersion = "00";
constexpr size_t TitleAt = 7;
constexpr size_t TitleSize = 35;
constexpr size_t DateAt = 82;
constexpr size_t DateSize = 8;
constexpr size_t FileSizeAt = 90;
constexpr size_t DataTypeAt = 94;
constexpr size_t FileTypeAt = 95;
constexpr size_t FirstInfoAt = 96;
constexpr size_t SecondInfoAt = 98;
constexpr size_t CommentCountAt = 104;
constexpr size_t FlagsAt = 105;
constexpr size_t FontNameAt = 106;
// Its values.
constexpr uint8_t CharacterData = 1;
constexpr uint8_t AnsiFileType = 1;
constexpr uint8_t IceFlag = 0x01;
constexpr uint8_t SpacingShift = 1;
constexpr uint8_t SpacingMask = 0x03;
constexpr std::string_view FontName = "IBM VGA";
constexpr std::string_view CommentId = "COMNT";
constexpr size_t CommentLineSize = 64;

void PutLittle(std::string& record, size_t at, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) record[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Cuts a longer text to the field; a shorter one leaves the padding behind it. Equal counts go out
// and in, so later offsets do not shift.
void PutText(std::string& record, size_t at, std::string_view text, size_t size) {
    record.replace(at, std::min(text.size(), size), text.substr(0, size));
}

uint8_t ByteAt(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

uint16_t Little16(std::string_view bytes, size_t at) {
    return static_cast<uint16_t>(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
}
}  // namespace

SauceRecord ReadSauce(std::string_view bytes) {
    SauceRecord sauce;
    sauce.contentEnd = bytes.size();
    // The size is tested first, since the subtraction would wrap around on shorter input.
    if (bytes.size() < SauceRecordSize || bytes.substr(bytes.size() - SauceRecordSize, SauceId.size()) != SauceId)
        return sauce;
    const std::string_view record = bytes.substr(bytes.size() - SauceRecordSize);
    sauce.present = true;
    sauce.characterData = ByteAt(record, DataTypeAt) == CharacterData;
    if (sauce.characterData) {
        sauce.columns = Little16(record, FirstInfoAt);
        sauce.rows = Little16(record, SecondInfoAt);
    }
    const uint8_t flags = ByteAt(record, FlagsAt);
    sauce.iceColours = (flags & IceFlag) != 0;
    // Bit 0 is the iCE flag and the next two bits the spacing: flags 0x05 give iCE colours and 5
    // >> 1 & 3 = 2, NinePixels.
    sauce.letterSpacing = static_cast<LetterSpacing>(flags >> SpacingShift & SpacingMask);
    sauce.start = bytes.size() - SauceRecordSize;
    const size_t comments = ByteAt(record, CommentCountAt);
    const size_t commentSize = CommentId.size() + comments * CommentLineSize;
    // Two comment lines take 5 + 2 * 64 = 133 bytes before the record. The block counts only if it
    // fits and begins with its identifier; otherwise `start` stays at the record.
    if (comments > 0 && sauce.start >= commentSize &&
        bytes.substr(sauce.start - commentSize, CommentId.size()) == CommentId) {
        sauce.start -= commentSize;
    }
    sauce.contentEnd = sauce.start;
    if (sauce.contentEnd > 0 && ByteAt(bytes, sauce.contentEnd - 1) == ControlByte::EndOfFileMark) --sauce.contentEnd;
    return sauce;
}

std::string SauceRecordBytes(const SauceFields& fields) {
    std::string record(SauceRecordSize, '\0');
    // Title, author, group and date are blank-padded; the font name is padded with zeros.
    record.replace(0, FontNameAt, FontNameAt, ' ');
    PutText(record, 0, SauceId, SauceId.size());
    PutText(record, SauceId.size(), SauceVersion, SauceVersion.size());
    PutText(record, TitleAt, fields.title, TitleSize);
    PutText(record, DateAt, fields.date, DateSize);
    // The blanks reach up to the font name, so every number must be written, zeros too: a blank
    // left in the comment count would read as 32 comments.
    PutLittle(record, FileSizeAt, fields.contentSize, 4);
    PutLittle(record, DataTypeAt, CharacterData, 1);
    PutLittle(record, FileTypeAt, AnsiFileType, 1);
    PutLittle(record, FirstInfoAt, fields.columns, 2);
    PutLittle(record, SecondInfoAt, fields.rows, 2);
    PutLittle(record, SecondInfoAt + 2, 0, 4);  // the third and fourth numbers are unused
    PutLittle(record, CommentCountAt, 0, 1);
    PutLittle(record, FlagsAt, fields.iceColours ? IceFlag : 0, 1);
    PutText(record, FontNameAt, FontName, FontName.size());
    // The result is 129 bytes; ReadSauce leaves the mark out of contentEnd again.
    return static_cast<char>(ControlByte::EndOfFileMark) + record;
}
