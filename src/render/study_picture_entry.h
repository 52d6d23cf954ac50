#pragma once
// The one symbol the study-picture module exports, so a program that links no
// Qt can load the module with dlopen when, and only when, it draws a map or a
// plot. Both sides are built by this project with the same compiler, so the
// plain C++ types cross the boundary unchanged.

#include "field_section/field_sections.h"
#include "render/picture_options.h"
#include "study/scan_rows.h"
#include "study/sweep_plot_data.h"

#include <string>
#include <vector>

inline constexpr const char* StudyPictureEntryName = "quorvane_write_study_picture";

using StudyPictureEntry = bool (*)(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const PictureOptions& options, const std::string& path, std::string& error);

// A sweep's plot, the module's second entry point.
inline constexpr const char* SweepPlotEntryName = "quorvane_write_sweep_plot";

using SweepPlotEntry = bool (*)(const SweepPlot& plot, const std::string& path, std::string& error);

// The field's cross-section, the third.
inline constexpr const char* FieldSectionEntryName = "quorvane_write_field_section";

using FieldSectionEntry = bool (*)(const FieldSections& sections, const PictureOptions& options,
    const std::string& path, std::string& error);
