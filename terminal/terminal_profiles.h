#pragma once
// The terminals callers read the board with, one row each: how each draws the stream the board
// sends (rows, wrap, save and restore, erase, controls, bold and blink, palette). The board's own
// console is the first row; the others are read by CallerTerminalScreen. Each fact names the file
// of the program's source or manual it comes from.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "terminal/glyphs.h"

enum class TerminalKind : uint8_t { Board, Syncterm, Syncterm25, Putty, Xterm, Vte, Ftelnet };

enum class WrapRule : uint8_t {
    Immediate,  // a printable in column 80 moves the cursor to the next row at once
    Deferred,   // the cursor stays on column 80 and the next printable wraps first
};
enum class SaveRule : uint8_t {
    Position,                   // "ESC[s" keeps the cursor's place only
    PositionAndAttributes,      // and the colours and bold and blink
    PositionAttributesAndWrap,  // and the wrap still owed at column 80
};
enum class ControlRule : uint8_t {
    Glyphs,   // bytes 0x01-0x1F and 0x7F it does not act on are drawn as their code-page-437 glyphs
    Dropped,  // they are controls: those it does not act on draw nothing
};
enum class TabRule : uint8_t { StopsAtLastColumn, WrapsToNextRow };
enum class BackspaceRule : uint8_t { StopsAtColumnOne, BackToRowAbove };
enum class FormFeedRule : uint8_t { ClearsAndHomes, LineFeed, Glyph };
enum class DeleteRule : uint8_t { Glyph, Ignored, ErasesBack };
enum class BoldRule : uint8_t { BrightColour, HeavierFontOnly };
enum class BlinkRule : uint8_t { Blinks, BrightBackground };

struct TerminalProfile {
    TerminalKind kind;
    std::string_view name;     // as --terminal takes it
    std::string_view program;  // as the findings name it
    uint8_t rows;
    WrapRule wrap;
    SaveRule save;
    bool restoreWithoutSaveHomes;  // "ESC[u" before any "ESC[s": home, or nothing at all
    bool eraseDisplayHomes;        // "ESC[2J" also puts the cursor at row 1, column 1
    bool eraseTakesForeground;     // erased cells take the whole attribute, not the background only
    ControlRule controls;
    TabRule tab;
    BackspaceRule backspace;
    FormFeedRule formFeed;
    bool verticalTabFeeds;  // byte 0x0B moves down a line
    DeleteRule deleteByte;
    BoldRule bold;
    BlinkRule blink;
    std::array<uint32_t, 16> palette;  // 0xRRGGBB in the console's colour order
};

// A palette whose dark colours have `dark` in each lit channel, whose bright colours add `bright`
// to every channel (brown: half of `dark` in green, or `dark` when `brownIsYellow`).
constexpr std::array<uint32_t, 16> ChannelPalette(uint32_t dark, uint32_t bright, uint32_t full, bool brownIsYellow) {
    std::array<uint32_t, 16> palette{};
    for (uint32_t colour = 0; colour < 16; ++colour) {
        const bool lit = colour >= 8;
        const auto channel = [&](uint32_t bit) { return (colour & bit) ? (lit ? full : dark) : (lit ? bright : 0); };
        palette[colour] = channel(4) << 16 | channel(2) << 8 | channel(1);
    }
    palette[6] = dark << 16 | (brownIsYellow ? dark : dark / 2) << 8;
    return palette;
}

// clang-format off
inline constexpr std::array<TerminalProfile, 7> TerminalProfiles = {{
    // The board's own console: the run's screen itself (terminal/console.cpp).
    {TerminalKind::Board, "board", "the board", 25, WrapRule::Immediate, SaveRule::Position, false, true, true,
     ControlRule::Glyphs, TabRule::WrapsToNextRow, BackspaceRule::StopsAtColumnOne, FormFeedRule::ClearsAndHomes,
     false, DeleteRule::Glyph, BoldRule::BrightColour, BlinkRule::Blinks, VgaPalette},
    // SyncTERM (cterm.c, cterm.adoc): immediate wrap unless "CSI = 4 h"; 24 rows under its status
    // line; save keeps the position and a restore without one does nothing; "ESC[2J" homes; TAB
    // every 8 columns, wrapping past the last stop; FF clears and homes; other controls are glyphs;
    // blink blinks unless "CSI ? 33 h"; the palette of 168, 84 and 255, brown as 168,84,0.
    {TerminalKind::Syncterm, "syncterm", "SyncTERM", 24, WrapRule::Immediate, SaveRule::Position, false, true, true,
     ControlRule::Glyphs, TabRule::WrapsToNextRow, BackspaceRule::StopsAtColumnOne, FormFeedRule::ClearsAndHomes,
     false, DeleteRule::Glyph, BoldRule::BrightColour, BlinkRule::Blinks, ChannelPalette(168, 84, 255, false)},
    // SyncTERM with its status line hidden (cterm.adoc): the same with 25 rows.
    {TerminalKind::Syncterm25, "syncterm-25", "SyncTERM without its status line", 25, WrapRule::Immediate,
     SaveRule::Position, false, true, true, ControlRule::Glyphs, TabRule::WrapsToNextRow,
     BackspaceRule::StopsAtColumnOne, FormFeedRule::ClearsAndHomes, false, DeleteRule::Glyph,
     BoldRule::BrightColour, BlinkRule::Blinks, ChannelPalette(168, 84, 255, false)},
    // PuTTY 0.83 (terminal/terminal.c, conf.h, settings.c): 24 rows; deferred wrap (wrapnext);
    // save keeps position, attributes and the owed wrap; "ESC[2J" leaves the cursor; TAB stops
    // at the last column; BS at column 1 goes to the end of the row above; FF clears and homes
    // (SCO ANSI is in its default compatibility); VT feeds a line; DEL erases backwards; unused
    // controls are dropped; bold as a bright colour; blink as a bright background; the palette
    // of 187, 85 and 255, brown as 187,187,0.
    {TerminalKind::Putty, "putty", "PuTTY", 24, WrapRule::Deferred, SaveRule::PositionAttributesAndWrap, true, false,
     false, ControlRule::Dropped, TabRule::StopsAtLastColumn, BackspaceRule::BackToRowAbove,
     FormFeedRule::ClearsAndHomes, true, DeleteRule::ErasesBack, BoldRule::BrightColour, BlinkRule::BrightBackground,
     ChannelPalette(187, 85, 255, true)},
    // xterm (charproc.c, cursor.c, ctlseqs.txt): 24 rows; deferred wrap (do_wrap); "CSI s" as
    // DECSC, position and attributes, and a restore without a save homes; "ESC[2J" leaves the
    // cursor; TAB stops at the last column; FF and VT act as LF; DEL and unused controls draw
    // nothing; bold colours are bright (boldColors); its own palette (XTerm-col.ad).
    {TerminalKind::Xterm, "xterm", "xterm", 24, WrapRule::Deferred, SaveRule::PositionAndAttributes, true, false,
     false, ControlRule::Dropped, TabRule::StopsAtLastColumn, BackspaceRule::StopsAtColumnOne,
     FormFeedRule::LineFeed, true, DeleteRule::Ignored, BoldRule::BrightColour, BlinkRule::Blinks,
     {0x000000, 0x0000EE, 0x00CD00, 0x00CDCD, 0xCD0000, 0xCD00CD, 0xCDCD00, 0xE5E5E5,
      0x7F7F7F, 0x5C5CFF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF}},
    // VTE (vte.cc, vteseq.cc): as xterm, but bold is a heavier font, not a brighter colour, and
    // the palette of 192, 63 and 255.
    {TerminalKind::Vte, "vte", "VTE", 24, WrapRule::Deferred, SaveRule::PositionAndAttributes, true, false, false,
     ControlRule::Dropped, TabRule::StopsAtLastColumn, BackspaceRule::StopsAtColumnOne, FormFeedRule::LineFeed, true,
     DeleteRule::Ignored, BoldRule::HeavierFontOnly, BlinkRule::Blinks, ChannelPalette(192, 63, 255, true)},
    // fTelnet (Crt.ts, Ansi.ts): 25 rows; immediate wrap; save keeps the position; "ESC[2J"
    // homes; TAB to the next 8, wrapping; FF clears and homes; controls are glyphs; SGR 5 blinks;
    // the palette of A8, 54 and FC.
    {TerminalKind::Ftelnet, "ftelnet", "fTelnet", 25, WrapRule::Immediate, SaveRule::Position, true, true, true,
     ControlRule::Glyphs, TabRule::WrapsToNextRow, BackspaceRule::StopsAtColumnOne, FormFeedRule::ClearsAndHomes,
     false, DeleteRule::Glyph, BoldRule::BrightColour, BlinkRule::Blinks, ChannelPalette(0xA8, 0x54, 0xFC, false)},
}};
// clang-format on

static_assert([] {
    for (size_t row = 0; row < TerminalProfiles.size(); ++row)
        if (static_cast<size_t>(TerminalProfiles[row].kind) != row) return false;
    return true;
}());

constexpr const TerminalProfile& ProfileOf(TerminalKind kind) { return TerminalProfiles[static_cast<size_t>(kind)]; }

constexpr std::optional<TerminalKind> TerminalNamed(std::string_view name) {
    for (const TerminalProfile& profile : TerminalProfiles)
        if (profile.name == name) return profile.kind;
    return std::nullopt;
}
