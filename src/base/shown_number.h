#pragma once
// A number as a message or a written file shows it: the shortest text that
// reads back to the same double ("0.1", "1e-07", "nan", "-0").

#include <string>

namespace quorvane {

std::string ShownNumber(double value);

} // namespace quorvane
