#pragma once
// A sensor's copper as an SVG drawing that vector editors and browsers read:
// one filled path per electrode (its islands with their holes, even-odd),
// the electrode's name as the path's id and its role as the fill colour, the
// bottom copper under the top in a group of its own. The document is sized
// in mm, one user unit a millimetre; y runs up in the sensor and down in SVG,
// so the paths carry y negated and the view box is placed to match.

#include "sensor/sensor.h"

#include <optional>
#include <string>

namespace quorvane::interop {

// The fill colour of a role ("#rrggbb").
const char* SvgRoleColour(sensor::Role role);

// The role whose colour this is, when it is one of SvgRoleColour's.
std::optional<sensor::Role> RoleOfSvgColour(const std::string& colour);

// The ids of the layers' groups.
inline constexpr const char* SvgTopGroupId = "F_Cu";
inline constexpr const char* SvgBottomGroupId = "B_Cu";

// The drawing; `comment` goes into an XML comment at its head.
std::string SvgLayoutText(const sensor::Sensor& sensor, const std::string& comment = {});

} // namespace quorvane::interop
