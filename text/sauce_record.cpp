/*
 * Reads the SAUCE record in a file's last 128 bytes, then steps back over its comment block and
 * one end-of-file mark to find where the art ends.
 */
#include "text/sauce_record.h"

#include "text/control_bytes.h"

namespace {
constexpr std::string_view SauceId = "SAUCE";  // and two characters of version
constexpr std::string_view CommentId = "COMNT";
constexpr size_t CommentLineSize = 64;
// Offsets in the record.
constexpr size_t DataTypeAt = 94;
constexpr size_t FirstInfoAt = 96;
constexpr size_t SecondInfoAt = 98;
constexpr size_t CommentCountAt = 104;
constexpr size_t FlagsAt = 105;
constexpr uint8_t CharacterData = 1;
constexpr uint8_t IceFlag = 0x01;
constexpr uint8_t SpacingShift = 1;
constexpr uint8_t SpacingMask = 0x03;

uint8_t ByteAt(std::string_view bytes, size_t at) { return static_cast<uint8_t>(bytes[at]); }

uint16_t Little16(std::string_view bytes, size_t at) {
    // Low byte first: 0x50 0x00 gives 80.
    return static_cast<uint16_t>(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
}
}  // namespace

SauceRecord ReadSauce(std::string_view bytes) {
    SauceRecord sauce;
    sauce.contentEnd = bytes.size();
    // The size test comes first, as the subtraction would wrap on shorter input.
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
    // Bits 1 and 2 hold the spacing: flags 0x05 give 2, NinePixels, with iCE colours on.
    sauce.letterSpacing = static_cast<LetterSpacing>(flags >> SpacingShift & SpacingMask);
    sauce.start = bytes.size() - SauceRecordSize;
    const size_t comments = ByteAt(record, CommentCountAt);
    const size_t commentSize = CommentId.size() + comments * CommentLineSize;
    // The count alone is not believed: two comments need 5 + 2 * 64 = 133 bytes before the record,
    // opening with COMNT, or start stays at the record.
    if (comments > 0 && sauce.start >= commentSize &&
        bytes.substr(sauce.start - commentSize, CommentId.size()) == CommentId) {
        sauce.start -= commentSize;
    }
    sauce.contentEnd = sauce.start;
    // Drops a single mark and leaves start alone; the zero test covers a file that is all record.
    if (sauce.contentEnd > 0 && ByteAt(bytes, sauce.contentEnd - 1) == ControlByte::EndOfFileMark) --sauce.contentEnd;
    return sauce;
}
