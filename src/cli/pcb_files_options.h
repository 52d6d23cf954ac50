#pragma once
// The command lines of quorvane-calc's PCB file commands: "import" (Gerber
// copper layers, a DXF drawing, an SVG drawing or a KiCad footprint into a
// sensor file) and "export" (a sensor file or a .pat layout into Gerber files,
// a DXF or SVG drawing, or a KiCad footprint).

#include "scan_options.h"

#include <string>
#include <variant>
#include <vector>

struct ImportCommand {
    std::vector<std::string> files; // the top copper, then the bottom
    std::string out; // the sensor file
    std::string dxfUnits; // what a DXF drawing without units is drawn in
};

struct ExportCommand {
    std::string file; // a sensor file or a .pat layout
    std::string gerberDir; // each output empty when not asked for
    std::string svgFile;
    std::string kicadFile;
    std::string dxfFile;
    double pitchMm = 0.5; // a .pat layout's cell size
    bool pitchGiven = false;
};

std::variant<ImportCommand, CommandLineExit> ParseImportCommand(
    const std::vector<std::string>& args);
std::variant<ExportCommand, CommandLineExit> ParseExportCommand(
    const std::vector<std::string>& args);

// Every option of each, as CLI11 defines them (OptionNames).
std::vector<std::string> ImportOptionNames();
std::vector<std::string> ExportOptionNames();
