#pragma once
// Palette PNG images in memory, written with libpng.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Palette indices packed as PNG packs them: `bitDepth` bits a pixel (1, 2, 4 or 8), the
// leftmost pixel in the highest bits, each row starting on a new byte.
struct IndexedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 8;
    size_t stride = 0;          // bytes a row
    std::vector<uint8_t> rows;  // height * stride bytes, all pixels 0 to start with

    IndexedImage() = default;
    IndexedImage(uint32_t imageWidth, uint32_t imageHeight, uint8_t depth)
        : width(imageWidth),
          height(imageHeight),
          bitDepth(depth),
          stride((static_cast<size_t>(imageWidth) * depth + 7) / 8),
          rows(stride * imageHeight) {}
};

inline constexpr int DefaultPngCompression = 6;  // zlib's level: 0 stores, 9 packs hardest

// The PNG file of `image` with `palette` (0xRRGGBB, at most 1 << bitDepth entries);
// `alpha` gives the opacity of the first palette entries (the rest are opaque). Empty when
// libpng fails, which only a lack of memory can make it do.
std::string EncodeIndexedPng(const IndexedImage& image, std::span<const uint32_t> palette,
                             std::span<const uint8_t> alpha = {}, int compression = DefaultPngCompression);
