#pragma once
// A drawing surface with the semantics the window's drawing code relies on:
// a pen (colour, solid or dotted, width), a brush colour, filled-and-outlined
// polygons and MoveTo/LineTo where a line leaves out its end pixel. Pure C++
// so that the drawing can be unit-tested and reproduced headless; the window
// shows the pixels through CanvasView, the command line writes them to PNG.

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

struct TColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    constexpr bool operator==(const TColor&) const = default;
    // 0xFFRRGGBB, the layout of QImage::Format_RGB32.
    constexpr std::uint32_t Rgb32() const
    {
        return 0xFF000000u | (std::uint32_t { r } << 16) | (std::uint32_t { g } << 8) | b;
    }
    static constexpr TColor FromRgb32(std::uint32_t v)
    {
        return { static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v) };
    }
};

inline constexpr TColor clWhite { 255, 255, 255 };
inline constexpr TColor clBlack { 0, 0, 0 };
inline constexpr TColor clBlue { 0, 0, 255 };
inline constexpr TColor clRed { 255, 0, 0 };
inline constexpr TColor clGreen { 0, 128, 0 };
inline constexpr TColor clGray { 128, 128, 128 };
inline constexpr TColor clSilver { 192, 192, 192 };
inline constexpr TColor clMaroon { 128, 0, 0 };

enum class TPenStyle { psSolid, psDot };

struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Half-open pixel rectangle [left, right) x [top, bottom).
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

class Canvas {
public:
    // A new bitmap is white; pen black, solid, 1 wide; brush white.
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    void SetPenColor(TColor c) { penColor_ = c; }
    void SetPenStyle(TPenStyle s) { penStyle_ = s; }
    void SetPenWidth(int w) { penWidth_ = w; }
    TColor PenColor() const { return penColor_; }
    TPenStyle PenStyle() const { return penStyle_; }
    int PenWidth() const { return penWidth_; }

    void SetBrushColor(TColor c) { brushColor_ = c; }
    TColor BrushColor() const { return brushColor_; }

    TPoint PenPos() const { return penPos_; }
    void MoveTo(int x, int y) { penPos_ = { x, y }; }
    // Draws from the pen position to (x, y) without the pixel at (x, y), then
    // moves the pen there. A dotted pen sets only the pixels whose coordinate
    // along the line's major axis is even: the dots stay in step across the
    // many short segments a traced line is made of, and the gaps keep
    // whatever was below.
    void LineTo(int x, int y);
    // Fills the pixels whose centres lie inside the polygon with the brush,
    // then outlines it with the pen (a closed path of LineTo).
    void Polygon(std::span<const TPoint> points);

    TColor Pixel(int x, int y) const;
    const std::uint32_t* Bits() const { return pixels_.data(); }
    // Writable pixels: whatever is done with them counts as a change of all.
    std::uint32_t* Bits()
    {
        changed_ = { 0, 0, width_, height_ };
        return pixels_.data();
    }
    int BytesPerLine() const { return width_ * 4; }

    // The bounding rectangle of the pixels changed since the last call (the
    // whole surface before the first call), and a fresh start. A drawing that
    // each pixel's old value cannot change, such as the grid, need only be
    // repeated there.
    PixelRect TakeChangedArea() { return std::exchange(changed_, PixelRect {}); }

    // Called with the rectangle that an operation changed (already clipped).
    void SetDamageListener(std::function<void(const PixelRect&)> listener)
    {
        damage_ = std::move(listener);
    }

private:
    void Plot(int x, int y, std::uint32_t rgb);
    // The pen's pixels of a line along a row (horizontal) or a column:
    // coordinates from..to along it, in width rows or columns from across.
    void PlotRun(
        bool horizontal, int across, int from, int to, bool dotted, int width, std::uint32_t rgb);
    void Damage(int left, int top, int right, int bottom);
    // The polygon's inside, rows yBegin..yEnd - 1, by the even-odd rule.
    void FillEvenOdd(std::span<const TPoint> points, int yBegin, int yEnd);

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
    TColor penColor_ = clBlack;
    TPenStyle penStyle_ = TPenStyle::psSolid;
    int penWidth_ = 1;
    TColor brushColor_ = clWhite;
    TPoint penPos_ {};
    std::function<void(const PixelRect&)> damage_;
    PixelRect changed_;
};
