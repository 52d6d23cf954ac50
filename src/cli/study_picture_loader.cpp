/*
 * Each function here looks up its entry point in the render module by name, then passes its
 * arguments on unchanged. The lookup and the entry share the caller's error string, so whichever
 * step fails can leave its reason there, while the result is just false.
 */
#include "study_picture_loader.h"

#include "modules/on_demand_module.h"
#include "render/sensor_picture_entry.h"
#include "render/study_picture_entry.h"

#include <string>
#include <vector>

bool WriteStudyPictureThroughModule(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const PictureOptions& options, const std::string& path, std::string& error)
{
    // The type argument must match the function the module exports under this name, since the call
    // goes through a pointer found at run time.
    const auto entry = OnDemandModuleFunction<StudyPictureEntry>(
        QUORVANE_RENDER_MODULE_NAME, StudyPictureEntryName, error);
    return entry != nullptr && entry(header, rows, options, path, error);
}

bool WriteSweepPlotThroughModule(const SweepPlot& plot, const std::string& path, std::string& error)
{
    const auto entry = OnDemandModuleFunction<SweepPlotEntry>(
        QUORVANE_RENDER_MODULE_NAME, SweepPlotEntryName, error);
    return entry != nullptr && entry(plot, path, error);
}

bool WriteFieldSectionThroughModule(const FieldSections& sections, const PictureOptions& options,
    const std::string& path, std::string& error)
{
    const auto entry = OnDemandModuleFunction<FieldSectionEntry>(
        QUORVANE_RENDER_MODULE_NAME, FieldSectionEntryName, error);
    return entry != nullptr && entry(sections, options, path, error);
}

bool WriteSensorPictureThroughModule(const quorvane::sensor::Sensor& sensor,
    const std::string& title, const PictureOptions& options, const std::string& path,
    std::string& error)
{
    const auto entry = OnDemandModuleFunction<SensorPictureEntry>(
        QUORVANE_RENDER_MODULE_NAME, SensorPictureEntryName, error);
    // The null test must stay first: a failed lookup then gives false without calling through the
    // pointer.
    return entry != nullptr && entry(sensor, title, options, path, error);
}
