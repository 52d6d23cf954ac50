#pragma once
// Draws a scan's map or plot, a sweep's plot or a sensor's picture through
// the study-picture module, loaded on first use, so runs that draw nothing
// never load Qt.

#include "field_section/field_sections.h"
#include "render/picture_options.h"
#include "sensor/sensor.h"
#include "study/scan_rows.h"
#include "study/sweep_plot_data.h"

#include <string>
#include <vector>

// False with a reason when the module cannot be loaded or the file cannot be
// written.
bool WriteStudyPictureThroughModule(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const PictureOptions& options, const std::string& path, std::string& error);

// The same for a sweep's plot.
bool WriteSweepPlotThroughModule(
    const SweepPlot& plot, const std::string& path, std::string& error);

// The same for the field's cross-section.
bool WriteFieldSectionThroughModule(const FieldSections& sections, const PictureOptions& options,
    const std::string& path, std::string& error);

// A sensor's picture (render/sensor_picture.h); title names the file it came
// from.
bool WriteSensorPictureThroughModule(const quorvane::sensor::Sensor& sensor,
    const std::string& title, const PictureOptions& options, const std::string& path,
    std::string& error);
