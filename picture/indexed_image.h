#pragma once
// A palette image in memory, as the drawings make it and the PNG writer takes it.

#include <cstddef>
#include <cstdint>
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
