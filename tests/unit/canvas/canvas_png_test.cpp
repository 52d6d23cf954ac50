// The drawing area written as PNG must read back pixel for pixel, and a file
// that cannot be written must say why.

#include "canvas/canvas_png.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path()
        / ("canvas_png_test_" + std::to_string(getpid()) + "_" + name))
        .string();
}

// The file's pixels as 0xFFRRGGBB, or empty when it is no PNG of this size.
std::vector<std::uint32_t> ReadBack(const std::string& path, int width, int height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (static_cast<int>(image.width) != width || static_cast<int>(image.height) != height
        || png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    std::vector<std::uint32_t> pixels(rgb.size() / 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | std::uint32_t { rgb[3 * i] } << 16
            | std::uint32_t { rgb[3 * i + 1] } << 8 | rgb[3 * i + 2];
    return pixels;
}

TEST(CanvasPng, ReadsBackPixelForPixel)
{
    Canvas canvas(37, 23); // odd sizes: no row padding assumed
    canvas.SetPenColor(clRed);
    canvas.MoveTo(0, 0);
    canvas.LineTo(36, 22);
    canvas.SetPenColor(TColor { 1, 2, 3 });
    canvas.MoveTo(36, 0);
    canvas.LineTo(0, 22);
    canvas.Bits()[5] = TColor { 250, 128, 7 }.Rgb32();
    const std::string path = Scratch("drawn.png");
    std::string error;
    ASSERT_TRUE(WritePng(canvas, path, error)) << error;
    const std::vector<std::uint32_t> pixels = ReadBack(path, 37, 23);
    std::filesystem::remove(path);
    ASSERT_EQ(pixels.size(), 37u * 23u);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), canvas.Bits()));
}

TEST(CanvasPng, UnwritablePathGivesAReason)
{
    const Canvas canvas(4, 4);
    std::string error;
    EXPECT_FALSE(WritePng(canvas, Scratch("no-such-dir") + "/picture.png", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
