#include "canvas/canvas_png.h"

#include "output/atomic_file.h"

#include <cstdint>
#include <png.h>
#include <vector>

bool WritePng(const Canvas& canvas, const std::string& path, std::string& error)
{
    // 8-bit RGB rows from the 0xFFRRGGBB pixels: the picture has no alpha.
    const auto width = static_cast<std::size_t>(canvas.Width());
    const auto height = static_cast<std::size_t>(canvas.Height());
    std::vector<png_byte> rgb(width * height * 3);
    const std::uint32_t* pixel = canvas.Bits();
    for (std::size_t i = 0; i < width * height; ++i) {
        rgb[3 * i] = static_cast<png_byte>(pixel[i] >> 16);
        rgb[3 * i + 1] = static_cast<png_byte>(pixel[i] >> 8);
        rgb[3 * i + 2] = static_cast<png_byte>(pixel[i]);
    }

    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // Made in memory first, so that the file is replaced in one step and a
    // failed write keeps the old picture.
    png_alloc_size_t size = 0;
    std::vector<png_byte> bytes;
    if (png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0) {
        bytes.resize(size);
        if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)
            != 0) {
            const auto failed
                = WriteFileAtomically(path, { reinterpret_cast<const char*>(bytes.data()), size });
            error = failed.value_or("");
            return !failed;
        }
    }
    error = image.message;
    png_image_free(&image);
    return false;
}
