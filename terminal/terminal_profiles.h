#pragma once
// The terminals callers read the board with, one row each: how each draws the stream the board
// sends (rows, wrap, save and restore, erase, controls, bold and blink, palette). The board's own
// console is the first row; the others are read by CallerTerminalScreen. Each fact names the file
// (and the function or the setting) of the program's source or manual it comes from; a fact the
// sources did not settle says so beside it.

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
// What a wrap owed at column 80 (WrapRule::Deferred) does when a backspace or an erase comes first.
enum class OwedWrapRule : uint8_t {
    NeverOwed,         // the terminal wraps at once, so no wrap is ever owed
    KeptByErases,      // BS drops it and stays on column 80; an erase keeps it, and one to the end spares column 80
    CancelledByEdits,  // BS goes back to column 79; an erase drops it and takes column 80 too
};
// What an erase (and a scroll) leaves in the cells: the glyph is a blank, the attribute one of these.
enum class EraseRule : uint8_t {
    WholeAttribute,  // the pen's attribute, bright bit and all, without blink
    ColoursOnly,     // the pen's two colours, not its bold, blink or reverse
    BackgroundOnly,  // the pen's background, under the default light grey
};
enum class ControlRule : uint8_t {
    Glyphs,   // bytes 0x01-0x1F and 0x7F it does not act on are drawn as their code-page-437 glyphs
    Dropped,  // they are controls: those it does not act on draw nothing
};
// How escape sequences are read, past the finals the screen knows.
enum class EscapeRule : uint8_t {
    Vt,               // ESC 7 and ESC 8 save and restore; a control inside a sequence acts and the
                      // sequence goes on; CAN and SUB end it, and SUB draws U+2426 wherever it comes
    VtWithoutCancel,  // as Vt, but CAN and SUB do nothing at all, and DEL inside a sequence acts too
    BrokenShown,      // ESC 7 and ESC 8 as Vt; a byte no sequence holds (a control among them) breaks
                      // it: the ESC and the bytes after it are drawn as text, then that byte is read
    BracketOnly,      // only ESC [ starts one: ESC and any other byte drop the ESC and read the byte as
                      // text; a byte no sequence holds ends it and is read as text; "ESC[m" does nothing
};
enum class TabRule : uint8_t {
    StopsAtLastColumn,       // the next of columns 9, 17, ... 73, else column 80
    WrapsToNextRow,          // the next of columns 9, 17, ... 73, else column 1 of the next row
    EighthColumnsThenWraps,  // the next of columns 8, 16, ... 80; from column 80, column 1 of the next row
};
enum class BackspaceRule : uint8_t { StopsAtColumnOne, BackToRowAbove };
enum class FormFeedRule : uint8_t { ClearsAndHomes, LineFeed, Glyph };
enum class DeleteRule : uint8_t { Glyph, Ignored, ErasesBack };
enum class BoldRule : uint8_t { BrightColour, HeavierFontOnly };
enum class BlinkRule : uint8_t { Blinks, BrightBackground };
// SGR 90-97 (bright foreground) and 100-107 (bright background).
enum class BrightCodesRule : uint8_t {
    Ignored,         // neither
    ForegroundOnly,  // 90-97 give the colour and the bright (bold) bit; 100-107 do nothing
    Both,            // both, as colours of their own apart from bold
};
// SGR 7 and 27.
enum class ReverseRule : uint8_t {
    Flag,          // 7 draws the colours swapped until 27 or 0; colours set meanwhile stay what they are
    SwapsColours,  // 7 and 27 alike swap the pen's foreground and background there and then
};

struct TerminalProfile {
    TerminalKind kind;
    std::string_view name;     // as --terminal takes it
    std::string_view program;  // as the findings name it
    uint8_t rows;
    WrapRule wrap;
    OwedWrapRule owedWrap;
    bool obeysAutowrapMode;  // "CSI ? 7 l" stops the wrap at column 80, "CSI ? 7 h" brings it back
    SaveRule save;
    bool restoreWithoutSaveHomes;  // "ESC[u" before any "ESC[s": home, or nothing at all
    bool placeOffScreenIgnored;    // "ESC[row;colH" past the screen leaves the cursor, not at the edge
    bool zeroMoveStays;            // "ESC[0A" (and B, C, D) leaves the cursor, where 0 is 1 elsewhere
    bool eraseDisplayHomes;        // "ESC[2J" also puts the cursor at row 1, column 1
    EraseRule erase;
    EscapeRule escapes;
    ControlRule controls;
    TabRule tab;
    BackspaceRule backspace;
    FormFeedRule formFeed;
    bool verticalTabFeeds;  // byte 0x0B moves down a line
    DeleteRule deleteByte;
    BoldRule bold;
    BlinkRule blink;
    BrightCodesRule brightCodes;
    ReverseRule reverse;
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
// SyncTERM with its status line (cterm.adoc DECSSDT: "Ps = 1 ... is the default").
inline constexpr TerminalProfile SynctermProfile =
    {.kind = TerminalKind::Syncterm,
     .name = "syncterm",
     .program = "SyncTERM",
     .rows = 24,                                // cterm.adoc DECSSDT: the status row takes one of 25
     .wrap = WrapRule::Immediate,               // cterm.adoc "End of line behaviour": LCF only after CSI = 4 h
     .owedWrap = OwedWrapRule::NeverOwed,       // (immediate wrap)
     .obeysAutowrapMode = true,                 // cterm.adoc DECRST 7: the last column is overwritten
     .save = SaveRule::Position,                // cterm.adoc SCOSC; ESC 7 "same as CSI s"
     .restoreWithoutSaveHomes = false,          // cterm.adoc SCORC: unsaved, "the cursor is not moved"
     .placeOffScreenIgnored = false,            // cterm_ecma48.c cterm_handle_cup clamps to CURR_MAXY, CURR_MAXX
     .zeroMoveStays = true,                     // cterm_ecma48.c cterm_handle_cuu..cub: "< 1" returns
     .eraseDisplayHomes = true,                 // cterm.adoc ED 2: "also moves the cursor to position 1/1"
     .erase = EraseRule::WholeAttribute,        // cterm.adoc ED, EL: erased "to the current attribute"
     .escapes = EscapeRule::BrokenShown,        // cterm.c SEQ_BROKEN; cterm.adoc "Illegal combinations are displayed"
     .controls = ControlRule::Glyphs,           // cterm.c cterm_write: bytes it does not act on are printed
     .tab = TabRule::WrapsToNextRow,            // cterm.adoc HT: past the last stop, the next line
     .backspace = BackspaceRule::StopsAtColumnOne,  // cterm.adoc BS: at the first column "no operation"
     .formFeed = FormFeedRule::ClearsAndHomes,  // cterm.c cterm_write case 12 "^L - Clear screen", gotoxy(1,1)
     .verticalTabFeeds = false,                 // cterm.adoc HT note: 0x0B "is displayed as the CP437 glyph"
     .deleteByte = DeleteRule::Glyph,           // cterm.adoc STS: "C0 and DEL bytes in cells"
     .bold = BoldRule::BrightColour,            // cterm_ecma48.c cterm_ecma48_apply_sgr case 1: attr |= 8
     .blink = BlinkRule::Blinks,                // cterm.adoc DECSET 33 (blink as bright background) "Defaults to reset"
     .brightCodes = BrightCodesRule::ForegroundOnly,  // cterm_cterm.c set_bright_fg; bg only after ?33h
     .reverse = ReverseRule::Flag,              // cterm_ecma48.c SGR 7 and 27: cterm_set_negative
     .palette = ChannelPalette(168, 84, 255, false)};  // vidmodes.c dac_default: brown 168,84,0
// clang-format on

// SyncTERM with its status line hidden (cterm.adoc DECSSDT "Ps = 0": "extends the main display by
// one line"): the same program with 25 rows.
constexpr TerminalProfile WithoutStatusLine(TerminalProfile profile) {
    profile.kind = TerminalKind::Syncterm25;
    profile.name = "syncterm-25";
    profile.program = "SyncTERM without its status line";
    profile.rows = 25;
    return profile;
}

// Sources, by the repository they were read in:
//   SyncTERM: RealDeuce/SyncTERM docs/cterm.adoc (the CTerm manual); SynchronetBBS/sbbs src/conio
//     cterm.c, cterm_ecma48.c, cterm_cterm.c, vidmodes.c.
//   PuTTY 0.83: JasonChen6524/PuTTY_0_83_CRLF terminal/terminal.c, settings.c (load_open_settings);
//     larryli/PuTTY terminal/terminal.h.
//   xterm: ThomasDickey/xterm-snapshots charproc.c, cursor.c (XTermId 1.93), util.c, tabs.c,
//     VTPrsTbl.c, XTerm-col.ad.
//   VTE: GNOME/vte src/vte.cc, src/vteseq.cc, src/vtegtk.cc, src/vtedefines.hh.
//   fTelnet: rickparrish/fTelnet Crt/source/Crt.ts, Ansi.ts, CrtFont.ts.
// clang-format off
inline constexpr std::array<TerminalProfile, 7> TerminalProfiles = {{
    // The board's own console: the run's screen itself (terminal/console.cpp).
    {.kind = TerminalKind::Board,
     .name = "board",
     .program = "the board",
     .rows = 25,
     .wrap = WrapRule::Immediate,
     .owedWrap = OwedWrapRule::NeverOwed,
     .obeysAutowrapMode = false,
     .save = SaveRule::Position,
     .restoreWithoutSaveHomes = false,
     .placeOffScreenIgnored = false,
     .zeroMoveStays = false,
     .eraseDisplayHomes = true,
     .erase = EraseRule::WholeAttribute,
     .escapes = EscapeRule::Vt,
     .controls = ControlRule::Glyphs,
     .tab = TabRule::WrapsToNextRow,
     .backspace = BackspaceRule::StopsAtColumnOne,
     .formFeed = FormFeedRule::ClearsAndHomes,
     .verticalTabFeeds = false,
     .deleteByte = DeleteRule::Glyph,
     .bold = BoldRule::BrightColour,
     .blink = BlinkRule::Blinks,
     .brightCodes = BrightCodesRule::Ignored,
     .reverse = ReverseRule::Flag,
     .palette = VgaPalette},
    SynctermProfile,
    WithoutStatusLine(SynctermProfile),
    // PuTTY 0.83 (terminal.c term_out unless named otherwise), its default compatibility TM_PUTTY
    // (term_init) taking in SCO ANSI.
    {.kind = TerminalKind::Putty,
     .name = "putty",
     .program = "PuTTY",
     .rows = 24,                                // settings.c "TermHeight" 24
     .wrap = WrapRule::Deferred,                // term_display_graphic_char: wrapnext
     .owedWrap = OwedWrapRule::KeptByErases,    // case '\b' clears wrapnext first; erase_lots starts past it
     .obeysAutowrapMode = true,                 // toggle_mode case 7 (DECAWM), which also clears wrapnext
     .save = SaveRule::PositionAttributesAndWrap,  // save_cursor: curs, curr_attr, wrapnext
     .restoreWithoutSaveHomes = true,           // power_on: savecurs 0,0
     .placeOffScreenIgnored = false,            // CUP: CLAMP, then move() clips
     .zeroMoveStays = false,                    // terminal.h ARG_DEFAULT 0: def() makes 0 the default 1
     .eraseDisplayHomes = false,                // 'J': erase_lots, the cursor stays
     .erase = EraseRule::ColoursOnly,           // set_erase_char, "BCE" on: ATTR_FGMASK | ATTR_BGMASK
     .escapes = EscapeRule::VtWithoutCancel,    // the C0 switch below DO_CTRLS has no CAN or SUB; DEL acts there too
     .controls = ControlRule::Dropped,          // the C0 switch has no default: other controls draw nothing
     .tab = TabRule::StopsAtLastColumn,         // case '\t': clamped to cols - 1
     .backspace = BackspaceRule::BackToRowAbove,  // case '\b': column 1 goes to the row above while wrapping is on
     .formFeed = FormFeedRule::ClearsAndHomes,  // case '\014' under has_compat(SCOANSI): move 0,0, erase_lots
     .verticalTabFeeds = true,                  // case '\013' falls through to LF
     .deleteByte = DeleteRule::ErasesBack,      // c == '\177': back one and erase (no_dbackspace off)
     .bold = BoldRule::BrightColour,            // settings.c "BoldAsColour" 1: bold_style colour
     .blink = BlinkRule::BrightBackground,      // settings.c "BlinkText" false: blink is a bright background
     .brightCodes = BrightCodesRule::Both,      // SGR 90-97, 100-107
     .reverse = ReverseRule::Flag,              // SGR 7 ATTR_REVERSE, 27 clears it
     .palette = ChannelPalette(187, 85, 255, true)},  // settings.c "Colour6".."Colour21": yellow 187,187,0
    // xterm: its defaults with the colour app-defaults (XTerm-col.ad). The cells carry no default
    // colour of their own: xterm's default foreground and background (black on gray90 there) are
    // drawn as colours 7 and 0, and bold on the default foreground brightens it.
    {.kind = TerminalKind::Xterm,
     .name = "xterm",
     .program = "xterm",
     .rows = 24,                                // its default window, 80x24 (not found in the files read)
     .wrap = WrapRule::Deferred,                // charproc.c: do_wrap
     .owedWrap = OwedWrapRule::CancelledByEdits,  // cursor.c CursorBack; util.c ClearRight, ClearScreen: ResetWrap
     .obeysAutowrapMode = true,                 // DECAWM, charproc.c XtNautoWrap True
     .save = SaveRule::PositionAttributesAndWrap,  // cursor.c CursorSave2: wrap_flag; CursorRestoreFlags
     .restoreWithoutSaveHomes = true,           // cursor.c CursorRestoreFlags: a slot never saved is row 0, column 0
     .placeOffScreenIgnored = false,            // cursor.c CursorSet clamps
     .zeroMoveStays = false,                    // charproc.c one_if_default
     .eraseDisplayHomes = false,                // util.c ClearScreen: the cursor stays
     .erase = EraseRule::BackgroundOnly,        // util.c ClearCurBackground: the background colour only
     .escapes = EscapeRule::Vt,                 // VTPrsTbl.c; charproc.c CASE_CAN, CASE_SUB (draws U+2426)
     .controls = ControlRule::Dropped,          // VTPrsTbl.c ansi_table: CASE_IGNORE
     .tab = TabRule::StopsAtLastColumn,         // tabs.c TabToNextStop: clamped to the last column
     .backspace = BackspaceRule::StopsAtColumnOne,  // cursor.c CursorBack, reverseWrap False
     .formFeed = FormFeedRule::LineFeed,        // charproc.c CASE_VMOT: "form feed, line feed, vertical tab"
     .verticalTabFeeds = true,                  // charproc.c CASE_VMOT
     .deleteByte = DeleteRule::Ignored,         // VTPrsTbl.c: DEL is CASE_IGNORE
     .bold = BoldRule::BrightColour,            // charproc.c XtNboldColors True
     .blink = BlinkRule::Blinks,                // charproc.c XtNshowBlinkAsBold DEFBLINKASBOLD
     .brightCodes = BrightCodesRule::Both,      // charproc.c SGR 90-97, 100-107
     .reverse = ReverseRule::Flag,              // charproc.c SGR 7 INVERSE, 27 clears it
     // XTerm-col.ad *VT100*color0..15, as charproc.c's COLOR_RES defaults: red3, green3, yellow3,
     // blue2, magenta3, cyan3, gray90; gray50, red, green, yellow, rgb:5c/5c/ff, magenta, cyan, white.
     .palette = {0x000000, 0x0000EE, 0x00CD00, 0x00CDCD, 0xCD0000, 0xCD00CD, 0xCDCD00, 0xE5E5E5, 0x7F7F7F, 0x5C5CFF,
                 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF}},
    // VTE, the widget's own defaults (vte.cc, vteseq.cc unless named otherwise).
    {.kind = TerminalKind::Vte,
     .name = "vte",
     .program = "VTE",
     .rows = 24,                                // vtedefines.hh VTE_ROWS 24
     .wrap = WrapRule::Deferred,                // vteseq.cc maybe_retreat_cursor: the cursor waits past the edge
     .owedWrap = OwedWrapRule::CancelledByEdits,  // vte.cc move_cursor_backward, clear_screen, clear_current_line
     .obeysAutowrapMode = true,                 // vte.cc insert_char: DEC_AUTOWRAP
     .save = SaveRule::PositionAttributesAndWrap,  // vte.cc save_cursor: cursor, defaults,
                                                      // cursor_advanced_by_graphic_character
     .restoreWithoutSaveHomes = true,           // not settled in the files read: taken as xterm
     .placeOffScreenIgnored = false,            // vteseq.cc CUP: collect1 clamps to the rows and columns
     .zeroMoveStays = false,                    // vte.cc move_cursor_backward and the like: CLAMP to 1
     .eraseDisplayHomes = false,                // vte.cc clear_screen keeps the cursor's row
     .erase = EraseRule::BackgroundOnly,        // vte.cc: erases fill with m_color_defaults, the background
     .escapes = EscapeRule::Vt,                 // its parser; vteseq.cc SUB: insert_char(0x2426)
     .controls = ControlRule::Dropped,          // vteseq.cc: the other C0 handlers do nothing
     .tab = TabRule::StopsAtLastColumn,         // vteseq.cc HT: move_cursor_tab_forward stops at the margin
     .backspace = BackspaceRule::StopsAtColumnOne,  // vteseq.cc BS: move_cursor_backward
     .formFeed = FormFeedRule::LineFeed,        // vteseq.cc FF: as LF
     .verticalTabFeeds = true,                  // vteseq.cc VT: as LF
     .deleteByte = DeleteRule::Ignored,         // its parser ignores DEL
     .bold = BoldRule::HeavierFontOnly,         // vtegtk.cc "bold-is-bright" FALSE, since 0.52
     .blink = BlinkRule::Blinks,                // vtegtk.cc "text-blink-mode" VTE_TEXT_BLINK_ALWAYS, since 0.52
     .brightCodes = BrightCodesRule::Both,      // vteseq.cc SGR 90-97, 100-107
     .reverse = ReverseRule::Flag,              // vteseq.cc SGR 7, 27
     .palette = ChannelPalette(192, 63, 255, true)},  // vte.cc set_colors: 0xc000, bright + 0x3fff
    // fTelnet (Crt.ts WriteASCII and Ansi.ts unless named otherwise).
    {.kind = TerminalKind::Ftelnet,
     .name = "ftelnet",
     .program = "fTelnet",
     .rows = 25,                                // Crt.ts _ScreenSize 80x25
     .wrap = WrapRule::Immediate,               // WriteASCII: past the right edge, X = 1 and Y + 1 at once
     .owedWrap = OwedWrapRule::NeverOwed,       // (immediate wrap)
     .obeysAutowrapMode = false,                // Ansi.ts '?7': "Unhandled ESC sequence"
     .save = SaveRule::Position,                // Ansi.ts 's': _AnsiXY, the position only
     .restoreWithoutSaveHomes = true,           // Ansi.ts: _AnsiXY starts at 1,1 ('u' says otherwise)
     .placeOffScreenIgnored = true,             // Crt.ts GotoXY: coordinates outside the window are ignored
     .zeroMoveStays = false,                    // Ansi.ts: Math.max(1, GetNextParam(1))
     .eraseDisplayHomes = true,                 // Ansi.ts 'J' 2: Crt.ts ClrScr, GotoXY(1, 1)
     .erase = EraseRule::WholeAttribute,        // Crt.ts ClrEol, ClrScr: the current text attributes
     .escapes = EscapeRule::BracketOnly,        // Ansi.ts Write: the parser states; 'm' reads no parameter as nothing
     .controls = ControlRule::Glyphs,           // WriteASCII: all but 0, 7, 8, 9, 10, 12, 13 go to the screen
     .tab = TabRule::EighthColumnsThenWraps,    // WriteASCII 0x09: X += 8 - (X % 8), at most 80; from 80 the next row
     .backspace = BackspaceRule::StopsAtColumnOne,  // WriteASCII 0x08: if (X > 1) X -= 1
     .formFeed = FormFeedRule::ClearsAndHomes,  // WriteASCII 0x0C: ClrScr
     .verticalTabFeeds = false,                 // WriteASCII: 0x0B is drawn
     .deleteByte = DeleteRule::Glyph,           // WriteASCII: 0x7F is drawn
     .bold = BoldRule::BrightColour,            // Ansi.ts SGR 1: Crt.ts HighVideo, bit 3
     .blink = BlinkRule::Blinks,                // Ansi.ts SGR 5: SetBlink
     .brightCodes = BrightCodesRule::Ignored,   // Ansi.ts 'm' has no case past 49
     .reverse = ReverseRule::SwapsColours,      // Ansi.ts SGR 7 and 27: Crt.ts ReverseVideo swaps the nibbles
     .palette = ChannelPalette(0xA8, 0x54, 0xFC, false)},  // CrtFont.ts ANSI_COLOURS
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
