#pragma once
// The picture of a solved field's cross-section, one drawing for the command
// line's file and the window: the sections without and with the finger side
// by side, each the potential in viridis on one scale with its bar in V,
// equipotentials, the solved field's lines, the layers and conductors drawn
// and named, mm scales on both axes (equal, so that field lines meet the
// equipotentials at right angles as they do); a title naming the file and
// the line, the field solve's settings below it.

#include "field_section/field_sections.h"
#include "render/picture_file.h"
#include "render/picture_options.h"

#include <string>

// The drawing refers to sections, which must outlive it.
PictureDrawing FieldSectionDrawing(const FieldSections& sections);

// PNG, or SVG or PDF by the name's ending; false with a reason when the file
// cannot be written.
bool WriteFieldSectionPicture(const FieldSections& sections, const PictureOptions& options,
    const std::string& path, std::string& error);
