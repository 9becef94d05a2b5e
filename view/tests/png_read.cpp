/*
 * Decodes a PNG file into tightly packed 8-bit RGBA through libpng's two-step simplified API,
 * where the first call reads only the header, so that the pixel buffer can be sized before the
 * second fills it.
 */
#include "view/tests/png_read.h"

#include <png.h>

int32_t read_png(const std::string& path, rgba_image& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        error = path + ": " + png.message;
        return 0;
    }
    // Set before PNG_IMAGE_SIZE, which works out the byte count from it: 4 bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    image.width = png.width;
    image.height = png.height;
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return 0;
    }
    return 1;
}
