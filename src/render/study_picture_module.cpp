// The study-picture module's entry points: WriteStudyPicture,
// WriteSweepPlot, WriteFieldSectionPicture and WriteSensorPicture under
// names that dlsym can find.

#include "field_section_picture.h"
#include "modules/on_demand_module.h"
#include "sensor_picture.h"
#include "sensor_picture_entry.h"
#include "study_picture_entry.h"
#include "study_pictures.h"
#include "sweep_plot.h"

#include <type_traits>

// Each exported function hands its arguments unchanged to one picture writer and returns that
// writer's bool, with the reason for a failure left in error. The static_assert after each
// function compares its type with the alias a caller casts the looked-up symbol to, so a changed
// parameter or return type stops the build instead of reaching a call through a mismatched
// pointer. The asserts do not cover the names: each must match its string constant in the entry
// headers, or the lookup finds nothing although everything compiles.
QUORVANE_MODULE_ENTRY bool quorvane_write_study_picture(const ScanHeader& header,
    const std::vector<ScanRow>& rows, const PictureOptions& options, const std::string& path,
    std::string& error)
{
    return WriteStudyPicture(header, rows, options, path, error);
}

// The signature the loader casts to must stay the one defined here.
static_assert(std::is_same_v<decltype(&quorvane_write_study_picture), StudyPictureEntry>);

QUORVANE_MODULE_ENTRY bool quorvane_write_sweep_plot(
    const SweepPlot& plot, const std::string& path, std::string& error)
{
    return WriteSweepPlot(plot, path, error);
}

static_assert(std::is_same_v<decltype(&quorvane_write_sweep_plot), SweepPlotEntry>);

QUORVANE_MODULE_ENTRY bool quorvane_write_field_section(const FieldSections& sections,
    const PictureOptions& options, const std::string& path, std::string& error)
{
    return WriteFieldSectionPicture(sections, options, path, error);
}

static_assert(std::is_same_v<decltype(&quorvane_write_field_section), FieldSectionEntry>);

QUORVANE_MODULE_ENTRY bool quorvane_write_sensor_picture(const quorvane::sensor::Sensor& sensor,
    const std::string& title, const PictureOptions& options, const std::string& path,
    std::string& error)
{
    return WriteSensorPicture(sensor, title, options, path, error);
}

static_assert(std::is_same_v<decltype(&quorvane_write_sensor_picture), SensorPictureEntry>);
