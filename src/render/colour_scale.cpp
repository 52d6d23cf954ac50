/*
 * Turns values into colours by linear mixing, channel by channel, between neighbouring stops or
 * between two given colours.
 */
#include "render/colour_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// matplotlib's viridis sampled at 0, 0.1, ... 1.
constexpr std::array<Rgb, 11> stops { { { 0x44, 0x01, 0x54 }, { 0x48, 0x24, 0x75 },
    { 0x41, 0x44, 0x87 }, { 0x35, 0x5f, 0x8d }, { 0x2a, 0x78, 0x8e }, { 0x21, 0x91, 0x8c },
    { 0x22, 0xa8, 0x84 }, { 0x44, 0xbf, 0x70 }, { 0x7a, 0xd1, 0x51 }, { 0xbd, 0xdf, 0x26 },
    { 0xfd, 0xe7, 0x25 } } };

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, double f)
{
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
}

} // namespace

Rgb Viridis(double t)
{
    // A NaN takes the lowest colour. For t = 0.25, x is 2.5, so stops 2 and 3 mix half and half:
    // red 65 and 53 give 59.
    const double x = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * (stops.size() - 1);
    // At t = 1, k is held at 9 with f = 1, which yields the last stop without reading past it.
    const auto k = std::min(static_cast<std::size_t>(x), stops.size() - 2);
    const double f = x - static_cast<double>(k);
    const Rgb& a = stops[k];
    const Rgb& b = stops[k + 1];
    return { Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f) };
}

double ColourScale::Fraction(double value) const
{
    return high > low ? (value - low) / (high - low) : 0.5;
}

Rgb BlendOver(Rgb below, Rgb colour, double opacity)
{
    return { Mix(below.r, colour.r, opacity), Mix(below.g, colour.g, opacity),
        Mix(below.b, colour.b, opacity) };
}
