#pragma once
// The drawings of screen_picture.h as PNG files, the part of the picture that needs libpng.

#include <string>

#include "picture/screen_picture.h"
#include "terminal/console.h"

// The PNG file of DrawScreen: 640x400 at the default options.
std::string PresentPng(const ConsoleScreen& screen, PictureOptions options);
// DrawGlyphStrip as a PNG mask: ink opaque, the rest transparent.
std::string GlyphStripPng(PictureOptions options);
