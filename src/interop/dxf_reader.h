#pragma once
// A DXF drawing's closed outlines, layer by layer, in mm, read through
// dxflib. Closed LWPOLYLINEs and POLYLINEs (their bulges as arcs), CIRCLEs,
// and LINEs, ARCs and open polylines that join end to end into closed
// outlines are a layer's outlines, filled together by the even-odd rule as
// CAD programs fill them; each HATCH's boundary loops are a fill of their
// own. An outline or a hatch drawn twice over counts once.
// Arcs are flattened to sensor::ChordErrorMm. Texts, dimensions and the like
// are annotations and left out.

#include "base/result.h"
#include "sensor/geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::interop {

// Outlines filled together by the even-odd rule.
using DxfFill = std::vector<sensor::Polygon>;

struct DxfLayer {
    std::string name;
    std::vector<DxfFill> fills; // the layer's outlines first, then one per hatch
};

struct DxfDrawing {
    std::vector<DxfLayer> layers; // in the order the file first draws on them
};

// The length of one drawing unit in mm for a unit's name ("mm", "cm", "m",
// "inch", "mil", "um"), as --dxf-units takes them.
std::optional<double> DxfUnitMm(std::string_view name);

// The names DxfUnitMm knows, for messages and help.
const char* DxfUnitNames();

// Reads the text of a DXF file; `where` names it in messages. The units are
// the file's $INSUNITS; `unitsWhenNone` (a DxfUnitMm name) says what a file
// without units is drawn in, and a file whose units differ from it is
// refused. A message names the line of the entity at fault.
Result<DxfDrawing> ParseDxf(
    std::string_view text, const std::string& where, const std::string& unitsWhenNone = {});

} // namespace quorvane::interop
