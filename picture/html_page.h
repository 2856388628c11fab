#pragma once
// The screen as one self-contained web page, drawn with the same glyph bitmaps as the PNG picture.

#include <string>

#include "picture/screen_picture.h"
#include "terminal/console.h"

// One HTML page without script or external resource: the 80x25 cells at the picture's pixel size
// in the VGA palette. Each cell is its foreground colour masked by its glyph in an embedded PNG
// strip of the 256 bitmaps, over its background; blinking cells blink by CSS animation. The glyph
// characters stay in the markup, transparent, so that the page can be searched and copied. The
// screen sits at the top left of the page, on a surround colour that is not in the palette.
std::string PresentHtml(const ConsoleScreen& screen, PictureOptions options = {});
