/*
 * Turns a sensor's layout into named texts in one of four formats and puts such texts on disk, as
 * two separate steps. LayoutFiles picks the writer for the format and returns path and text pairs
 * held in memory; WriteLayoutFiles then takes that list and knows nothing of formats. Gerber
 * treats the target as a folder and makes several files in it, while the other formats treat it as
 * the path of their single file.
 */
#include "interop/layout_files.h"

#include "interop/dxf_writer.h"
#include "interop/gerber_writer.h"
#include "interop/kicad_writer.h"
#include "interop/svg_writer.h"
#include "output/atomic_file.h"

#include <algorithm>
#include <filesystem>

namespace quorvane::interop {

namespace {

namespace fs = std::filesystem;

// The borders of the board's outline around the copper (mm).
constexpr double OutlineBorderMm = 2.0;

std::vector<LayoutFile> GerberFiles(const sensor::Sensor& sensor, const std::string& folder,
    const std::string& stem, const std::string& comment)
{
    std::vector<LayoutFile> files;
    // Top comes before bottom, and a layer without electrodes gets no file: a sensor with top
    // copper alone yields STEM-F_Cu.gbr and STEM-Edge_Cuts.gbr.
    for (const auto layer : { sensor::CopperLayer::Top, sensor::CopperLayer::Bottom }) {
        const bool used = std::any_of(sensor.electrodes.begin(), sensor.electrodes.end(),
            [layer](const auto& electrode) { return electrode.layer == layer; });
        if (used)
            files.push_back(
                { (fs::path(folder)
                      / (stem + (layer == sensor::CopperLayer::Top ? "-F_Cu.gbr" : "-B_Cu.gbr")))
                        .string(),
                    GerberCopperText(sensor, layer, comment) });
    }
    // The outline is written whichever copper layers are used, so the list is never empty.
    files.push_back({ (fs::path(folder) / (stem + "-Edge_Cuts.gbr")).string(),
        GerberProfileText(sensor, OutlineBorderMm) });
    return files;
}

} // namespace

const std::vector<LayoutFormatInfo>& LayoutFormats()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Gerber's empty extension agrees with GerberFiles, which takes its target as a folder.
    static const std::vector<LayoutFormatInfo> formats {
        { LayoutFormat::Gerber, "Gerber (a folder of RS-274X files)", "" },
        { LayoutFormat::Svg, "SVG drawing", ".svg" },
        { LayoutFormat::Kicad, "KiCad footprint", ".kicad_mod" },
        { LayoutFormat::Dxf, "DXF drawing", ".dxf" },
    };
    return formats;
}

Result<std::vector<LayoutFile>> LayoutFiles(LayoutFormat format, const sensor::Sensor& sensor,
    const std::string& target, const std::string& stem, const std::string& comment)
{
    using Files = std::vector<LayoutFile>;
    switch (format) {
    case LayoutFormat::Gerber:
        return GerberFiles(sensor, target, stem, comment);
    case LayoutFormat::Svg:
        return Files { { target, SvgLayoutText(sensor, comment) } };
    // For a target of out/slider.kicad_mod the footprint is called slider; stem plays no part
    // here.
    case LayoutFormat::Kicad:
        // The footprint is named after its file, as KiCad's libraries name it.
        return Files { { target,
            KicadFootprintText(sensor, fs::path(target).stem().string(), comment) } };
    case LayoutFormat::Dxf: {
        auto text = DxfText(sensor);
        if (!text)
            return text.Error();
        return Files { { target, std::move(*text) } };
    }
    }
    // Reached only by a value outside the enum, since each case above returns; the result is then
    // an empty list, not a Problem.
    return Files {};
}

std::optional<std::string> WriteLayoutFiles(const std::vector<LayoutFile>& files)
{
    // Stops at the first failure, and files written before it stay on disk.
    for (const LayoutFile& file : files) {
        const fs::path folder = fs::path(file.path).parent_path();
        std::error_code error;
        // A bare file name has no parent path, so there is no folder to make. A folder that
        // already exists is no error.
        if (!folder.empty())
            fs::create_directories(folder, error);
        if (error)
            return folder.string() + ": " + error.message();
        if (const auto problem = WriteFileAtomically(file.path, file.text))
            return file.path + ": " + *problem;
    }
    return std::nullopt;
}

} // namespace quorvane::interop
