#include "picture/png_writer.h"

#include <png.h>

#include <csetjmp>

namespace {
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void FlushNothing(png_structp) {}

// libpng's own messages would stand beside the program's: an error only ends the encoding (the
// caller reports it once), a warning is dropped.
extern "C" void EndOnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
extern "C" void IgnorePngWarning(png_structp, png_const_charp) {}

// Runs the libpng calls; false on a libpng error. Kept apart so that no C++ object with a
// destructor lives in the frame that longjmp returns to.
bool WritePng(png_structp png, png_infop info, const IndexedImage& image, std::span<const png_color> colours,
              std::span<const uint8_t> alpha, int compression, std::string* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    // Palette images of flat colour areas compress best unfiltered.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, compression);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.rows.data() + y * image.stride);
    png_write_end(png, info);
    return true;
}
}  // namespace

std::string EncodeIndexedPng(const IndexedImage& image, std::span<const uint32_t> palette,
                             std::span<const uint8_t> alpha, int compression) {
    std::vector<png_color> colours;
    for (uint32_t rgb : palette)
        colours.push_back({static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8 & 0xFF),
                           static_cast<png_byte>(rgb & 0xFF)});
    std::string out;
    out.reserve(image.rows.size() / 16 + 1024);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, EndOnPngError, IgnorePngWarning);
    if (png == nullptr) return {};
    png_infop info = png_create_info_struct(png);
    const bool written = info != nullptr && WritePng(png, info, image, colours, alpha, compression, &out);
    png_destroy_write_struct(&png, &info);
    return written ? out : std::string();
}
