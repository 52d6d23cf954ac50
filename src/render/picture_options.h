#pragma once
// How large a study picture is written, in plain values so that the command
// line can pass it to the picture module without Qt: a size in pixels, a
// resolution in dots per inch, or both. Zero means the picture's own.

#include <charconv>
#include <optional>
#include <string>

// The resolution a picture's own size is drawn for: one pixel a screen pixel.
inline constexpr int ScreenDpi = 96;
inline constexpr int LeastPictureSide = 64; // px
inline constexpr int MostPictureSide = 20000; // px
inline constexpr int LeastDpi = 24;
inline constexpr int MostDpi = 2400;

struct PictureOptions {
    int width = 0; // px, with height; 0: the picture's own size at dpi
    int height = 0;
    int dpi = 0; // 0: ScreenDpi

    int Dpi() const { return dpi > 0 ? dpi : ScreenDpi; }
    bool HasSize() const { return width > 0 && height > 0; }
};

namespace picture_options_detail {

inline std::optional<int> WholeNumberIn(const char* from, const char* to, int least, int most)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(from, to, value);
    if (ec != std::errc() || end != to || value < least || value > most)
        return std::nullopt;
    return value;
}

} // namespace picture_options_detail

// "WxH" in pixels, each side LeastPictureSide to MostPictureSide; nullopt
// otherwise.
inline std::optional<PictureOptions> ParsePictureSize(const std::string& text)
{
    const auto by = text.find_first_of("xX");
    if (by == std::string::npos)
        return std::nullopt;
    const char* begin = text.data();
    const auto width = picture_options_detail::WholeNumberIn(
        begin, begin + by, LeastPictureSide, MostPictureSide);
    const auto height = picture_options_detail::WholeNumberIn(
        begin + by + 1, begin + text.size(), LeastPictureSide, MostPictureSide);
    if (!width || !height)
        return std::nullopt;
    PictureOptions options;
    options.width = *width;
    options.height = *height;
    return options;
}

// A resolution LeastDpi to MostDpi; nullopt otherwise.
inline std::optional<int> ParsePictureDpi(const std::string& text)
{
    return picture_options_detail::WholeNumberIn(
        text.data(), text.data() + text.size(), LeastDpi, MostDpi);
}
