#pragma once
// A Gerber (RS-274X, with X2 attributes) reader: the copper a fabrication
// file draws, as the ordered objects of its image. Format and units,
// apertures C, R, O, P and aperture macros (primitives 1, 4, 5, 20, 21),
// flashes, linear and circular draws, regions, dark and clear polarity,
// step and repeat, and the object attribute .N that names each object's
// net. Arcs are flattened within sensor::ChordErrorMm.
//
// No library reads Gerber into geometry, so this one is ours; it is
// table-tested and fuzzed. A file it cannot read is refused with its line
// and the reason; limits on objects and points keep a hostile file within
// bounded time and memory.

#include "base/result.h"
#include "sensor/geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::interop {

// One piece of an object: its outline adds copper, or (an aperture macro's
// primitive with exposure off) takes away what the object's earlier pieces
// added.
struct GerberPiece {
    bool adds = true;
    sensor::Polygon outline; // mm
};

// One flash, draw or region: dark objects add copper to the image, clear ones
// remove what lies under them.
struct GerberObject {
    bool dark = true;
    std::string net; // from %TO.N,...*%, empty when the file names none
    std::vector<GerberPiece> pieces;
};

struct GerberImage {
    std::vector<GerberObject> objects;
    std::string fileFunction; // %TF.FileFunction,...*%, as written
};

struct GerberLimits {
    std::size_t objects = 1'000'000;
    std::size_t points = 20'000'000;
};

Result<GerberImage> ParseGerber(
    std::string_view text, std::string_view source, const GerberLimits& limits = {});

} // namespace quorvane::interop
