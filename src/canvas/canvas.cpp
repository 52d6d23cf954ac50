/*
 * Paints lines and polygons into a row-major array of 32-bit pixels and records which area was
 * touched. LineTo sends level and upright lines to PlotRun as spans and steps through the others
 * with Plot; Polygon fills first and outlines through LineTo afterwards, so the pen lies over the
 * brush. Both report to Damage, which widens changed_ and calls the listener after the pixels are
 * set.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

Canvas::Canvas(int width, int height)
    : width_(width)
    , height_(height)
    , pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), clWhite.Rgb32())
    , changed_ { 0, 0, width, height }
{ }

TColor Canvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return clWhite;
    return TColor::FromRgb32(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void Canvas::Plot(int x, int y, std::uint32_t rgb)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = rgb;
}

void Canvas::PlotRun(
    bool horizontal, int across, int from, int to, bool dotted, int width, std::uint32_t rgb)
{
    const int length = horizontal ? width_ : height_;
    const int breadth = horizontal ? height_ : width_;
    // Both ends are inclusive. Clipping comes before the dots are aligned, which is harmless
    // because dots follow absolute coordinates, not the distance from the line's start.
    from = std::max(from, 0);
    to = std::min(to, length - 1);
    // A start of 3 moves to 4, while 4 stays; the loops then step by 2.
    if (dotted)
        from += from & 1; // the even coordinates only
    const int step = dotted ? 2 : 1;
    for (int k = 0; k < width; ++k) {
        const int line = across + k;
        if (line < 0 || line >= breadth)
            continue;
        if (horizontal) {
            std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(line) * width_;
            // A span clipped away entirely has from above to; std::fill must not get such a
            // reversed range, while the loop below simply does nothing.
            if (!dotted && from <= to)
                std::fill(row + from, row + to + 1, rgb);
            else
                for (int x = from; x <= to; x += step)
                    row[x] = rgb;
        } else {
            for (int y = from; y <= to; y += step)
                pixels_[static_cast<std::size_t>(y) * width_ + line] = rgb;
        }
    }
}

void Canvas::Damage(int left, int top, int right, int bottom)
{
    PixelRect r { std::max(left, 0), std::max(top, 0), std::min(right, width_),
        std::min(bottom, height_) };
    if (r.Empty())
        return;
    // An empty area is replaced, not merged: its zero corners would stretch the union to the
    // surface's origin. Otherwise the result is a bounding box, so [0, 2) and [5, 6) become [0,
    // 6), gap included.
    changed_ = changed_.Empty()
        ? r
        : PixelRect { std::min(changed_.left, r.left), std::min(changed_.top, r.top),
              std::max(changed_.right, r.right), std::max(changed_.bottom, r.bottom) };
    if (damage_)
        damage_(r);
}

void Canvas::LineTo(int x1, int y1)
{
    const int x0 = penPos_.x;
    const int y0 = penPos_.y;
    // The pen moves even when the line has no length and nothing is drawn.
    penPos_ = { x1, y1 };
    if (x0 == x1 && y0 == y1)
        return;

    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // An exact diagonal counts as running across.
    const bool xMajor = dx >= -dy;
    const bool dotted = penStyle_ == TPenStyle::psDot;
    const int width = std::max(penWidth_, 1);
    const std::uint32_t rgb = penColor_.Rgb32();

    // A wide pen extends each pixel across the line: downward for a line that
    // runs mostly across, to the right for one that runs mostly down.
    if (dx == 0 || dy == 0) {
        // Along a row or a column: the same pixels as the steps below, as
        // spans.
        const int from = xMajor ? std::min(x0, x1 - sx) : std::min(y0, y1 - sy);
        // Stepping back by the sign drops the end pixel in either direction: from 2 to 5 the span
        // is 2..4, from 5 to 2 it is 3..5.
        const int to = xMajor ? std::max(x0, x1 - sx) : std::max(y0, y1 - sy);
        PlotRun(xMajor, xMajor ? y0 : x0, from, to, dotted, width, rgb);
    } else {
        int x = x0;
        int y = y0;
        // Bresenham's error term, with dy held negative. From (0,0) to (3,1) it starts at 3 - 1 =
        // 2; the loop sets (0,0), (1,0) and (2,1), then stops on reaching (3,1) without setting
        // it.
        int err = dx + dy;
        while (x != x1 || y != y1) {
            const int major = xMajor ? x : y;
            if (!dotted || (major & 1) == 0) {
                for (int k = 0; k < width; ++k)
                    Plot(xMajor ? x : x + k, xMajor ? y + k : y, rgb);
            }
            // Taken once, so that both tests see the error as it was before either step; both may
            // pass, which gives a diagonal move.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    const int extra = width - 1;
    // The rectangle is half-open, hence the + 1. It includes the unpainted end pixel and grows
    // only to the side on which a wide pen extends.
    Damage(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1 + (xMajor ? 0 : extra),
        std::max(y0, y1) + 1 + (xMajor ? extra : 0));
}

void Canvas::FillEvenOdd(std::span<const TPoint> points, int yBegin, int yEnd)
{
    // Even-odd scanline fill sampled at pixel centres.
    const std::uint32_t fill = brushColor_.Rgb32();
    std::vector<double> crossings;
    for (int y = yBegin; y < yEnd; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const TPoint a = points[i];
            const TPoint b = points[(i + 1) % points.size()];
            // An edge counts when its ends lie on different sides of the row's centre. Corners are
            // whole numbers and cy ends in .5, so no corner falls on the sampled line; level edges
            // are skipped, which also keeps the division below from having a zero divisor.
            if ((a.y <= cy) == (b.y <= cy))
                continue;
            crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        // The closed outline crosses a row an even number of times; once sorted, each pair of
        // crossings encloses one inside stretch.
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Rounds to the first pixel whose centre is at or beyond the crossing. Crossings at
            // 2.3 and 5.5 give 2 and 5, so pixels 2 to 4 are filled.
            const int xa = std::max(static_cast<int>(std::ceil(crossings[i] - 0.5)), 0);
            const int xb = std::min(static_cast<int>(std::ceil(crossings[i + 1] - 0.5)), width_);
            // A stretch wholly left of the surface gives xa = 0 and a negative xb; the larger of
            // the two makes that an empty range.
            std::fill(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + xa,
                pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + std::max(xa, xb), fill);
        }
    }
}

namespace {

// Four corners joined by edges that alternate between upright and level.
bool IsUprightRectangle(std::span<const TPoint> p)
{
    if (p.size() != 4)
        return false;
    const bool uprightFirst
        = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    const bool levelFirst
        = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    return uprightFirst || levelFirst;
}

} // namespace

void Canvas::Polygon(std::span<const TPoint> points)
{
    if (points.empty())
        return;

    int minY = points[0].y;
    int maxY = points[0].y;
    int minX = points[0].x;
    int maxX = points[0].x;
    for (const TPoint& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }

    // FillEvenOdd does not check its rows, so they are clipped to the surface here.
    const int yBegin = std::max(minY, 0);
    const int yEnd = std::min(maxY, height_);
    if (IsUprightRectangle(points)) {
        // Every row between top and bottom crosses just the two upright
        // edges, at whole coordinates: the even-odd fill's pixels without
        // its search for crossings (every cell of the grid is one).
        const int xBegin = std::max(minX, 0);
        const int xEnd = std::min(maxX, width_);
        for (int y = yBegin; y < yEnd && xBegin < xEnd; ++y) {
            std::uint32_t* row = pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_;
            std::fill(row + xBegin, row + xEnd, brushColor_.Rgb32());
        }
    } else {
        FillEvenOdd(points, yBegin, yEnd);
    }
    // The fill stops short of maxX and maxY, but the outline reaches them, hence the + 1. Whatever
    // a wide pen adds is reported by LineTo.
    Damage(minX, minY, maxX + 1, maxY + 1);

    MoveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].x, points[i].y);
    // Closes the path. Each side leaves out its end pixel, which the next side sets as its start,
    // so a solid outline has no missing corner, and the pen ends at the first point.
    LineTo(points[0].x, points[0].y);
}
