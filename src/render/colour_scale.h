#pragma once
// The perceptual colour map of the study pictures: viridis, dark violet at
// the lowest value to yellow at the highest, equal steps in value looking
// like equal steps in colour. Pure C++.

#include <cstdint>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour at t in [0, 1]; values outside are clamped.
Rgb Viridis(double t);

// Maps the values of a picture onto the colour map.
struct ColourScale {
    double low = 0.0;
    double high = 0.0;
    // Where value lies between low and high, 0.5 when they are equal.
    double Fraction(double value) const;
    Rgb At(double value) const { return Viridis(Fraction(value)); }
};

// colour laid over below with the given opacity (0-1), rounded per channel.
Rgb BlendOver(Rgb below, Rgb colour, double opacity);
