#pragma once
// Palette PNG images in memory, written with libpng.

#include <cstdint>
#include <span>
#include <string>

#include "picture/indexed_image.h"

inline constexpr int DefaultPngCompression = 6;  // zlib's level: 0 stores, 9 packs hardest

// The PNG file of `image` with `palette` (0xRRGGBB, at most 1 << bitDepth entries);
// `alpha` gives the opacity of the first palette entries (the rest are opaque). Empty when
// libpng fails, which only a lack of memory can make it do.
std::string EncodeIndexedPng(const IndexedImage& image, std::span<const uint32_t> palette,
                             std::span<const uint8_t> alpha = {}, int compression = DefaultPngCompression);
