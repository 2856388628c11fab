// SPDX-License-Identifier: GPL-2.0-or-later
// Build tool: writes the 256 code-page-437 glyph bitmaps of one font as the initialiser rows of a
// GlyphTable, after checking them against the rules of glyph_table_check.h.
//   make_glyph_table vga FONT.psf[.gz] OUTPUT    a console font in PSF 1 with its Unicode table
//   make_glyph_table unifont UNIFONT_HEX OUTPUT   GNU Unifont's hex file
// Either font is found by the Unicode character of each byte, so the order of its glyphs does not
// matter. Exits 1 with one line on standard error when the font is missing, malformed, lacks an
// 8x16 glyph or breaks a rule.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "picture/glyph_table_check.h"
#include "terminal/glyphs.h"

namespace {
constexpr size_t HexDigitsPerGlyph = 32;  // 16 rows of 8 pixels

// PSF version 1: a 4-byte header, the glyphs, then for each glyph its characters (16-bit, little
// endian) ended by 0xFFFF; a 0xFFFE starts character sequences, which are not needed here.
constexpr uint8_t Psf1Magic[] = {0x36, 0x04};
constexpr uint8_t Psf1Has512Glyphs = 0x01;
constexpr uint8_t Psf1HasUnicodeTable = 0x02;
constexpr uint16_t Psf1EndOfGlyph = 0xFFFF;
constexpr uint16_t Psf1SequenceStart = 0xFFFE;

int Fail(const std::string& message) {
    std::cerr << "make_glyph_table: " << message << "\n";
    return 1;
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    return -1;
}

// "byte 0xB3, U+2502"
std::string GlyphName(size_t byte) {
    char name[32];
    std::snprintf(name, sizeof name, "byte 0x%02zX, U+%04X", byte, static_cast<unsigned>(Cp437Glyphs[byte]));
    return name;
}

// The whole file, through zlib, which reads a gzip file and a plain one alike.
std::optional<std::string> ReadMaybeCompressed(const char* path) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    char buffer[16384];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    const bool failed = got < 0;
    gzclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

// The table from a PSF 1 font of 8x16 glyphs, or the reason there is none.
std::string ReadPsfFont(const std::string& bytes, GlyphTable& table) {
    const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    if (bytes.size() < 4 || at(0) != Psf1Magic[0] || at(1) != Psf1Magic[1]) return "not a PSF 1 console font";
    if (at(3) != GlyphHeight) return "its glyphs are not 16 pixels high";
    if (!(at(2) & Psf1HasUnicodeTable)) return "it has no Unicode table";
    const size_t glyphs = at(2) & Psf1Has512Glyphs ? 512 : 256;
    const size_t tableStart = 4 + glyphs * GlyphHeight;
    if (bytes.size() < tableStart) return "it is cut short";

    std::map<uint16_t, size_t> glyphOf;  // character -> the first glyph that shows it
    size_t glyph = 0;
    bool inSequence = false;
    for (size_t i = tableStart; i + 1 < bytes.size() && glyph < glyphs; i += 2) {
        const auto character = static_cast<uint16_t>(at(i) | at(i + 1) << 8);
        if (character == Psf1EndOfGlyph) {
            ++glyph;
            inSequence = false;
        } else if (character == Psf1SequenceStart) {
            inSequence = true;
        } else if (!inSequence) {
            glyphOf.emplace(character, glyph);
        }
    }
    for (size_t byte = 0; byte < Cp437Glyphs.size(); ++byte) {
        const auto found = glyphOf.find(Cp437Glyphs[byte]);
        if (found == glyphOf.end()) return "it has no glyph for " + GlyphName(byte);
        for (size_t y = 0; y < GlyphHeight; ++y) table[byte][y] = at(4 + found->second * GlyphHeight + y);
    }
    return {};
}

// The table from unifont.hex ("CODE:DIGITS" lines), or the reason there is none.
std::string ReadUnifontHex(const std::string& bytes, GlyphTable& table) {
    std::map<uint32_t, std::string> wanted;  // code point -> its hex digits
    for (uint16_t point : Cp437Glyphs) wanted[point];
    for (size_t start = 0; start < bytes.size();) {
        const size_t lineEnd = std::min(bytes.find('\n', start), bytes.size());
        const std::string line = bytes.substr(start, lineEnd - start);
        start = lineEnd + 1;
        const size_t colon = line.find(':');
        uint32_t point = 0;
        const auto [end, fault] = std::from_chars(line.data(), line.data() + std::min(colon, line.size()), point, 16);
        if (colon == std::string::npos || fault != std::errc{} || end != line.data() + colon) continue;
        const auto entry = wanted.find(point);
        if (entry != wanted.end()) entry->second = line.substr(colon + 1);
    }
    for (size_t byte = 0; byte < Cp437Glyphs.size(); ++byte) {
        const std::string& digits = wanted[Cp437Glyphs[byte]];
        if (digits.empty()) return "it has no glyph for " + GlyphName(byte);
        if (digits.size() != HexDigitsPerGlyph) return "it has no 8x16 glyph for " + GlyphName(byte);
        for (size_t y = 0; y < GlyphHeight; ++y) {
            const int high = HexValue(digits[2 * y]);
            const int low = HexValue(digits[2 * y + 1]);
            if (high < 0 || low < 0) return "it has a malformed glyph for " + GlyphName(byte);
            table[byte][y] = static_cast<uint8_t>(high * 16 + low);
        }
    }
    return {};
}

std::string TableRows(const GlyphTable& table) {
    std::string rows;
    for (const GlyphBitmap& glyph : table) {
        rows += "    {{";
        for (size_t y = 0; y < GlyphHeight; ++y) rows += (y == 0 ? "" : ", ") + std::to_string(glyph[y]);
        rows += "}},\n";
    }
    return rows;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: make_glyph_table vga|unifont FONT OUTPUT");
    const std::string kind = argv[1];
    const bool vga = kind == "vga";
    if (!vga && kind != "unifont") return Fail("unknown font kind " + kind + ": use vga or unifont");
    const std::optional<std::string> bytes = ReadMaybeCompressed(argv[2]);
    if (!bytes) {
        return Fail(std::string("cannot read ") + argv[2] + ": install the Debian package " +
                    (vga ? "console-data" : "unifont"));
    }
    GlyphTable table{};
    const std::string error = vga ? ReadPsfFont(*bytes, table) : ReadUnifontHex(*bytes, table);
    if (!error.empty()) return Fail(std::string(argv[2]) + ": " + error);
    const GlyphTableFault fault = FindGlyphTableFault(table);
    if (!fault.rule.empty()) {
        return Fail(std::string(argv[2]) + ": " + std::string(fault.rule) + ": " + GlyphName(fault.byte));
    }
    std::ofstream out(argv[3], std::ios::trunc);
    out << "// Generated by make_glyph_table from " << argv[2] << "; one row per code-page-437 byte.\n"
        << TableRows(table);
    out.close();
    if (!out) return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
