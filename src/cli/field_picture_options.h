#pragma once
// quorvane-calc's picture of the solved field:
//   --field-png FILE  --field-svg FILE  [--field-line X0,Y0,X1,Y1]
// the cross-section of the run's field without and with the finger, along
// the finger's axis or the line given (mm from the layout's corner, as a
// round finger's centre). With --capacitance and one file.

#include "field_section/field_section.h"
#include "physics/stack_up.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

struct FieldPictureOptions {
    std::optional<std::string> png, svg;
    std::optional<SectionLine> line; // absent: through the finger's axis
    bool Wanted() const { return png || svg; }
};

struct FieldPictureRawValues {
    std::string png, svg, line;
};

void AddFieldPictureOptions(CLI::App& app, FieldPictureRawValues& raw);

// "X0,Y0,X1,Y1" in mm; nullopt when it is not four plain numbers.
std::optional<SectionLine> ParseSectionLine(const std::string& text);

// A message when a value is malformed, the line does not lie in the box of
// stackUp's grid, or an option is given without --capacitance or without a
// picture to go with.
std::optional<std::string> ApplyFieldPictureOptions(const CLI::App& app,
    const FieldPictureRawValues& raw, bool capacitance, const StackUp& stackUp,
    FieldPictureOptions& options);

extern const char* const FieldPictureUsageText;
