#include "view/tests/png_read.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

}  // namespace

int32_t read_png(const std::string& path, rgba_image& image, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open " + path;
        return 0;
    }
    std::vector<uint8_t> file;
    uint8_t buf[65536];
    size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) file.insert(file.end(), buf, buf + got);
    std::fclose(f);
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) {
        error = path + " is not a PNG file";
        return 0;
    }
    uint32_t channels = 0;
    std::vector<uint8_t> compressed;
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = be32(&file[at]);
        if (at + 12 + length > file.size()) break;
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const uint8_t* data = &file[at + 8];
        if (type == "IHDR") {
            image.width = be32(data);
            image.height = be32(data + 4);
            const uint8_t depth = data[8];
            const uint8_t colour = data[9];
            const uint8_t interlace = data[12];
            if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) {
                error = path + ": only 8-bit RGB or RGBA without interlacing is read";
                return 0;
            }
            channels = colour == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0 || image.width == 0 || image.height == 0) {
        error = path + ": no image header";
        return 0;
    }
    const size_t stride = static_cast<size_t>(image.width) * channels;
    std::vector<uint8_t> raw((stride + 1) * image.height);
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        raw_size != raw.size()) {
        error = path + ": image data does not inflate to the expected size";
        return 0;
    }
    // Undo the per-row filters, then widen to RGBA.
    std::vector<uint8_t> previous(stride, 0);
    std::vector<uint8_t> row(stride);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0xff);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= channels ? row[i - channels] : 0;
            const int b = previous[i];
            const int c = i >= channels ? previous[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: predicted = 0; break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = paeth(a, b, c); break;
                default: error = path + ": unknown row filter"; return 0;
            }
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        for (uint32_t x = 0; x < image.width; ++x) {
            for (uint32_t k = 0; k < channels; ++k) {
                image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + k] = row[x * channels + k];
            }
        }
        previous = row;
    }
    return 1;
}
