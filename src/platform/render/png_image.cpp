/*
 * Reads and writes PNG files through libpng's simplified API, with tightly packed RGBA rows in
 * memory. Both directions report failure through the return value and prefix the message with the
 * path; a failed read leaves the output picture unchanged.
 */
#include "platform/render/png_image.h"

#include <png.h>

namespace kora::render {

bool PngImage::Read(const std::string& path, PngImage& out, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        if (error != nullptr) *error = path + ": " + image.message;
        return false;
    }
    // Asks libpng to convert while reading. It must be set before PNG_IMAGE_SIZE, which works out
    // the bytes per pixel from it.
    image.format = PNG_FORMAT_RGBA;
    // Pictures beyond this are no texture a phone can hold; refusing them keeps a bad file from exhausting
    // memory.
    constexpr png_uint_32 kMaxSide = 8192;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        // The header read allocated state that only a finished read would release. At the largest
        // size allowed, the pixels take 8192 * 8192 * 4 bytes, or 256 MiB.
        png_image_free(&image);
        if (error != nullptr) *error = path + ": picture size out of range";
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        if (error != nullptr) *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba = std::move(pixels);
    return true;
}

bool PngImage::Write(const std::string& path, std::string* error) const {
    // Widening the width first makes the whole product size_t, so it cannot overflow int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        if (error != nullptr) *error = path + ": no picture to write";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) == 0) {
        if (error != nullptr) *error = path + ": " + image.message;
        return false;
    }
    return true;
}

}  // namespace kora::render
