// The picture forms: the glyph tables against the VGA font and GNU Unifont and their rules, the PNG picture decoded
// cell by cell against the screen (colours, bitmaps, the ninth column, scale), end to end through
// quorvin-render against its own cell dump, and the colours against the peer renderer ansilove.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "picture/html_page.h"
#include "picture/png_writer.h"
#include "picture/screen_picture.h"
#include "picture/screen_png.h"
#include "terminal/glyphs.h"
#include "test_support.h"

namespace {
struct RgbImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  // three bytes a pixel, row by row
    uint32_t At(uint32_t x, uint32_t y) const {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<uint32_t>(rgb[at] << 16 | rgb[at + 1] << 8 | rgb[at + 2]);
    }
};

// Any PNG file, through libpng, as 8-bit RGB; empty on a decoding error.
RgbImage DecodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    RgbImage out{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
    return out;
}

// The glyph table as unifont.hex has it, read here on its own: code point -> 16 rows.
GlyphTable UnifontTable() {
    std::map<uint32_t, GlyphBitmap> font;
    std::ifstream hex(QUORVIN_UNIFONT_HEX);
    std::string line;
    while (std::getline(hex, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.size() != colon + 33) continue;
        GlyphBitmap rows{};
        for (size_t y = 0; y < GlyphHeight; ++y)
            rows[y] = static_cast<uint8_t>(std::stoul(line.substr(colon + 1 + 2 * y, 2), nullptr, 16));
        font[static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = rows;
    }
    GlyphTable table{};
    for (size_t byte = 0; byte < 256; ++byte) table[byte] = font.at(Cp437Glyphs[byte]);
    return table;
}

// The glyph table as default8x16.psf.gz has it, read here on its own: the VGA font keeps its
// glyphs in the order of code page 437, so glyph i is byte i.
GlyphTable VgaTable() {
    std::string bytes;
    gzFile file = gzopen(QUORVIN_VGA_FONT, "rb");
    char buffer[8192];
    for (int got; file != nullptr && (got = gzread(file, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(got));
    if (file != nullptr) gzclose(file);
    GlyphTable table{};
    if (bytes.size() < 4 + 256 * GlyphHeight) return table;
    for (size_t byte = 0; byte < 256; ++byte)
        for (size_t y = 0; y < GlyphHeight; ++y)
            table[byte][y] = static_cast<uint8_t>(bytes[4 + byte * GlyphHeight + y]);
    return table;
}

GlyphTable FontTable(GlyphFont font) { return font == GlyphFont::Vga ? VgaTable() : UnifontTable(); }

std::string FontName(GlyphFont font) { return font == GlyphFont::Vga ? "vga" : "unifont"; }

// Whether pixel x (0..cellWidth-1), y of the glyph's cell has ink, by the rule of a VGA card.
bool Ink(const GlyphTable& table, uint8_t glyph, int x, int y, int cellWidth) {
    const int source = x < GlyphWidth ? x : (cellWidth == VgaCellWidth && glyph >= 0xC0 && glyph <= 0xDF ? 7 : -1);
    return source >= 0 && (table[glyph][static_cast<size_t>(y)] >> (7 - source) & 1);
}

// Checks every pixel of every cell of `picture` against the glyph and attribute of the screen;
// stops at the first few faults.
void ExpectPictureOfCells(const RgbImage& picture, const std::vector<std::vector<ScreenCell>>& cells,
                          PictureOptions options) {
    const GlyphTable font = FontTable(options.font);
    const uint32_t cellWidth = options.cellWidth * options.scale;
    const uint32_t cellHeight = GlyphHeight * options.scale;
    ASSERT_EQ(picture.width, ScreenColumns * cellWidth);
    ASSERT_EQ(picture.height, ScreenRows * cellHeight);
    int faults = 0;
    for (uint32_t row = 0; row < ScreenRows; ++row) {
        for (uint32_t column = 0; column < ScreenColumns; ++column) {
            const ScreenCell cell = cells[row][column];
            const uint32_t foreground = VgaPalette[cell.attribute & 0x0F];
            const uint32_t background = VgaPalette[(cell.attribute >> 4) & 0x07];
            for (uint32_t y = 0; y < cellHeight && faults < 5; ++y) {
                for (uint32_t x = 0; x < cellWidth && faults < 5; ++x) {
                    const bool ink = Ink(font, cell.glyph, static_cast<int>(x / options.scale),
                                         static_cast<int>(y / options.scale), options.cellWidth);
                    const uint32_t got = picture.At(column * cellWidth + x, row * cellHeight + y);
                    if (got == (ink ? foreground : background)) continue;
                    ++faults;
                    ADD_FAILURE() << "cell (" << column + 1 << "," << row + 1 << ") glyph " << int{cell.glyph}
                                  << " attribute " << int{cell.attribute} << ": pixel (" << x << "," << y << ") is "
                                  << std::hex << got << ", expected the " << (ink ? "foreground " : "background ")
                                  << (ink ? foreground : background);
                }
            }
        }
    }
}

std::vector<std::vector<ScreenCell>> CellsOf(const ConsoleScreen& screen) {
    std::vector<std::vector<ScreenCell>> cells(ScreenRows);
    for (int row = 0; row < ScreenRows; ++row)
        cells[static_cast<size_t>(row)].assign(screen.cells[row], screen.cells[row] + ScreenColumns);
    return cells;
}

// Every byte and every attribute: cell i holds glyph i mod 256 in attribute 7i + i/256, so that
// each run of 256 cells has every glyph and every attribute once.
ConsoleScreen EveryGlyphAndAttribute() {
    ConsoleScreen screen = BlankScreen();
    for (int i = 0; i < ScreenRows * ScreenColumns; ++i)
        screen.cells[i / ScreenColumns][i % ScreenColumns] = {static_cast<uint8_t>(i % 256),
                                                              static_cast<uint8_t>((7 * i + i / 256) % 256)};
    return screen;
}
}  // namespace

TEST(GlyphTable, IsEachFontsAndKeepsItsRules) {
    EXPECT_TRUE(VgaBitmaps == VgaTable()) << "the generated table differs from " << QUORVIN_VGA_FONT;
    EXPECT_TRUE(UnifontBitmaps == UnifontTable()) << "the generated table differs from " << QUORVIN_UNIFONT_HEX;
    EXPECT_EQ(FindGlyphTableFault(VgaBitmaps).rule, "");
    EXPECT_EQ(FindGlyphTableFault(UnifontBitmaps).rule, "");
    // The VGA card's zero has strokes two pixels wide; Unifont's are one pixel.
    EXPECT_EQ(VgaBitmaps['0'][3], 0xC6);
    EXPECT_EQ(UnifontBitmaps['0'][6], 0x42);
    EXPECT_EQ(GlyphFontNames[0].font, GlyphFont::Vga);
    EXPECT_EQ(PictureOptions{}.font, GlyphFont::Vga);

    // Each change breaks one rule, and the check names the glyph.
    struct Breakage {
        const char* what;
        uint8_t byte;
        int y;
        uint8_t row;
    };
    const Breakage breakages[] = {
        {"ink in a blank", 0xFF, 3, 0x10},
        {"a lower half one row short", 0xDC, 8, 0x00},
        {"an upper half that reaches below the middle", 0xDF, 9, 0xFF},
        {"a left half one pixel wide", 0xDD, 15, 0xF8},
        {"an uneven shade", 0xB1, 4, 0xFF},
        {"a corner that stops short of the bottom edge", 0xBF, 15, 0x00},
        {"a double line where a single one should meet the edge", 0xC3, 0, 0x14},
        {"a stroke that leaves the cell where the glyph has no line", 0xC0, 15, 0x08},
        {"the single line across moved", 0xC4, 7, 0x00},
    };
    for (const auto& [breakage, font] : [&] {
             std::vector<std::pair<Breakage, const GlyphTable*>> both;
             for (const Breakage& one : breakages)
                 for (const GlyphTable* font : {&VgaBitmaps, &UnifontBitmaps}) both.emplace_back(one, font);
             return both;
         }()) {
        SCOPED_TRACE(std::string(breakage.what) + (font == &VgaBitmaps ? " in the VGA font" : " in Unifont"));
        GlyphTable broken = *font;
        broken[breakage.byte][static_cast<size_t>(breakage.y)] = breakage.row;
        const GlyphTableFault fault = FindGlyphTableFault(broken);
        EXPECT_NE(fault.rule, "");
        if (breakage.byte != SingleAcross) {
            EXPECT_EQ(int{fault.byte}, int{breakage.byte}) << fault.rule;
        }
    }
}

// libpng says nothing of its own on standard error: a warning (here, more transparency entries
// than colours) is dropped, the picture still made.
TEST(ScreenPicture, LibraryWarningsStayQuiet) {
    const TemporaryFolder temporary;
    const std::filesystem::path errors = temporary.Path() / "stderr";
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    const uint32_t palette[] = {0x000000, 0xFFFFFF};
    const uint8_t alpha[] = {0, 255, 255};
    const std::string png = EncodeIndexedPng(IndexedImage(8, 8, 8), palette, alpha, 9);
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);
    EXPECT_FALSE(png.empty());
    EXPECT_EQ(ReadWholeFile(errors), "");
}

TEST(ScreenPicture, EveryGlyphInEveryAttributeAtEveryGeometry) {
    const ConsoleScreen screen = EveryGlyphAndAttribute();
    for (const PictureOptions& options :
         {PictureOptions{8, 1}, PictureOptions{9, 1}, PictureOptions{8, 2}, PictureOptions{9, 3}, PictureOptions{8, 4},
          PictureOptions{8, 1, GlyphFont::Unifont}, PictureOptions{9, 2, GlyphFont::Unifont}}) {
        SCOPED_TRACE("cell width " + std::to_string(options.cellWidth) + ", scale " + std::to_string(options.scale) +
                     ", font " + FontName(options.font));
        const std::string png = PresentPng(screen, options);
        ASSERT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n"));
        ExpectPictureOfCells(DecodePng(png), CellsOf(screen), options);
    }
}

TEST(ScreenPicture, GlyphStripIsTheMaskOfEveryCell) {
    for (const PictureOptions& options : {PictureOptions{8, 1}, PictureOptions{9, 2, GlyphFont::Unifont}}) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        const std::string strip = GlyphStripPng(options);
        ASSERT_TRUE(png_image_begin_read_from_memory(&image, strip.data(), strip.size()));
        image.format = PNG_FORMAT_GA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
        const uint32_t cellWidth = options.cellWidth * options.scale;
        ASSERT_EQ(image.width, 256 * cellWidth);
        ASSERT_EQ(image.height, GlyphHeight * options.scale);
        int faults = 0;
        for (uint32_t y = 0; y < image.height; ++y) {
            for (uint32_t x = 0; x < image.width && faults < 5; ++x) {
                const uint8_t glyph = static_cast<uint8_t>(x / cellWidth);
                const bool ink = Ink(FontBitmaps(options.font), glyph, static_cast<int>(x % cellWidth / options.scale),
                                     static_cast<int>(y / options.scale), options.cellWidth);
                const uint8_t alpha = pixels[(static_cast<size_t>(y) * image.width + x) * 2 + 1];
                if (alpha == (ink ? 0xFF : 0x00)) continue;
                ++faults;
                ADD_FAILURE() << "glyph " << int{glyph} << " pixel (" << x % cellWidth << "," << y << ") alpha "
                              << int{alpha};
            }
        }
    }
}

namespace {
// The cells template: 16 lines of 16 cells, line k on background k mod 8 (blinking from k = 8),
// cell f in foreground f; the glyphs run through the geometric ones, 0xB0 to 0xDF and 0xFE.
std::string ColourPairTemplate() {
    std::vector<uint8_t> geometric;
    for (int glyph = 0xB0; glyph <= 0xDF; ++glyph) geometric.push_back(static_cast<uint8_t>(glyph));
    geometric.push_back(0xFE);
    std::string text = "[HEADER_BEGIN]\r\n\x1b[2J";
    for (int line = 0; line < 16; ++line) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            text += "\x1b[0;";
            if (line >= 8) text += "5;";
            text += '4';  // background 40-47
            text += static_cast<char>('0' + line % 8);
            if (foreground >= 8) text += ";1";
            text += ";3";  // foreground 30-37
            text += static_cast<char>('0' + foreground % 8);
            text += 'm';
            text += static_cast<char>(geometric[static_cast<size_t>(line * 16 + foreground) % geometric.size()]);
        }
        text += "\r\n";
    }
    return text + "\x1b[0m\r\n[USER]\r\n[HEADER_END]\r\n";
}

// The byte behind each glyph of the text rows, by the glyph table.
std::map<std::string, uint8_t> GlyphBytes() {
    std::map<std::string, uint8_t> bytes;
    for (int byte = 255; byte >= 0; --byte) {
        std::string utf8;
        AppendGlyph(utf8, static_cast<uint8_t>(byte));
        bytes[utf8] = static_cast<uint8_t>(byte);
    }
    bytes[" "] = 0x20;
    return bytes;
}

// The cells of a --format cells dump: text rows read back to bytes, attribute rows in hex.
std::vector<std::vector<ScreenCell>> ParseCellDump(const std::string& dump) {
    const std::map<std::string, uint8_t> bytes = GlyphBytes();
    std::vector<std::string> lines;
    std::istringstream stream(dump);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), 2u * ScreenRows);
    std::vector<std::vector<ScreenCell>> cells(ScreenRows, std::vector<ScreenCell>(ScreenColumns, {0x20, 0x07}));
    for (size_t row = 0; row < ScreenRows && row + ScreenRows < lines.size(); ++row) {
        const std::string& text = lines[row];
        size_t column = 0;
        for (size_t at = 0; at < text.size() && column < ScreenColumns; ++column) {
            size_t length = 1;
            while (at + length < text.size() && (static_cast<uint8_t>(text[at + length]) & 0xC0) == 0x80) ++length;
            cells[row][column].glyph = bytes.at(text.substr(at, length));
            at += length;
        }
        for (column = 0; column < ScreenColumns; ++column)
            cells[row][column].attribute =
                static_cast<uint8_t>(std::stoul(lines[row + ScreenRows].substr(column * 3, 2), nullptr, 16));
    }
    return cells;
}

// Runs quorvin-render with `arguments` in `folder`; its exit status.
int RunRender(const std::filesystem::path& folder, std::vector<std::string> arguments) {
    return RunProcess({.program = QUORVIN_RENDER_BINARY, .arguments = std::move(arguments), .folder = folder})
        .exitStatus;
}

bool HaveAnsilove() { return std::system("command -v ansilove >/dev/null 2>&1") == 0; }

// The set of colours of a cell of an 8x16 cell picture.
std::set<uint32_t> CellColours(const RgbImage& picture, uint32_t column, uint32_t row) {
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < GlyphHeight; ++y)
        for (uint32_t x = 0; x < GlyphWidth; ++x)
            colours.insert(picture.At(column * GlyphWidth + x, row * GlyphHeight + y));
    return colours;
}
}  // namespace

TEST(ScreenPicture, RenderedPictureMatchesTheCellDumpAndAnsilove) {
    TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.Path();
    std::ofstream(folder / "pairs.frm", std::ios::binary) << ColourPairTemplate();
    ASSERT_EQ(RunRender(folder, {"--at", FixedAt, "--format", "cells", "--output", "pairs.cells", "pairs.frm"}), 0);
    const std::vector<std::vector<ScreenCell>> cells = ParseCellDump(ReadWholeFile(folder / "pairs.cells"));
    std::set<uint8_t> attributes;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            attributes.insert(cells[static_cast<size_t>(row)][static_cast<size_t>(column)].attribute);
    ASSERT_EQ(attributes.size(), 256u) << "the template must show every colour pair";

    for (const PictureOptions& options : {PictureOptions{8, 1}, PictureOptions{9, 2, GlyphFont::Unifont}}) {
        SCOPED_TRACE("cell width " + std::to_string(options.cellWidth));
        std::vector<std::string> geometry = {"--cell-width", std::to_string(options.cellWidth), "--scale",
                                             std::to_string(options.scale)};
        if (options.font != GlyphFont::Vga) geometry.insert(geometry.end(), {"--font", FontName(options.font)});
        const std::string name = "pairs-" + std::to_string(options.cellWidth) + ".png";
        std::vector<std::string> arguments = {"--at", FixedAt, "--format", "png", "--output", name};
        arguments.insert(arguments.end(), geometry.begin(), geometry.end());
        arguments.push_back("pairs.frm");
        ASSERT_EQ(RunRender(folder, arguments), 0);
        ExpectPictureOfCells(DecodePng(ReadWholeFile(folder / name)), cells, options);
    }

    if (!HaveAnsilove()) GTEST_SKIP() << "ansilove is not installed (Debian package ansilove)";
    // The same cells as a .bin screen (character and attribute a cell, 160 bytes a row); fonts
    // differ, so each cell's set of colours is compared, not its pixels. ansilove reads bit 7 of
    // a .bin attribute as a bright background, so the blinking cells go without it: a picture
    // shows a blinking cell as the same cell not blinking.
    std::string bin;
    for (const auto& row : cells)
        for (const ScreenCell& cell : row)
            bin += {static_cast<char>(cell.glyph), static_cast<char>(cell.attribute & ~BlinkBit)};
    std::ofstream(folder / "pairs.bin", std::ios::binary) << bin;
    const std::string command = "cd '" + folder.string() + "' && ansilove -q -t bin -c 80 -o peer.png pairs.bin";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const RgbImage peer = DecodePng(ReadWholeFile(folder / "peer.png"));
    const RgbImage ours = DecodePng(ReadWholeFile(folder / "pairs-8.png"));
    ASSERT_EQ(peer.width, ours.width);
    ASSERT_EQ(peer.height, ours.height);
    int faults = 0;
    for (uint32_t row = 0; row < ScreenRows; ++row) {
        for (uint32_t column = 0; column < ScreenColumns && faults < 5; ++column) {
            const std::set<uint32_t> mine = CellColours(ours, column, row);
            const std::set<uint32_t> theirs = CellColours(peer, column, row);
            if (mine == theirs) continue;
            ++faults;
            ADD_FAILURE() << "cell (" << column + 1 << "," << row + 1 << ") attribute "
                          << int{cells[row][column].attribute} << ": " << mine.size() << " colours here, "
                          << theirs.size() << " in ansilove's picture, or different ones";
        }
    }
}
