#pragma once
// An 8-bit RGBA picture, top row first, read from and written to PNG files (textures, sprites, screenshots).

#include <cstdint>
#include <string>
#include <vector>

namespace kora::render {

struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    // False with `error` set when the file is missing or not a PNG; any PNG colour type becomes RGBA.
    static bool Read(const std::string& path, PngImage& out, std::string* error);
    bool Write(const std::string& path, std::string* error) const;
    // RGBA of one pixel; (0, 0) is the top-left.
    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace kora::render
