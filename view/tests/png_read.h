// Reading back a browser screenshot, with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct rgba_image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // 4 bytes a pixel, rows top to bottom
};

// 1 done; 0 with `error` set.
int32_t read_png(const std::string& path, rgba_image& image, std::string& error);
