/*
 * Turns the arguments of the import and export commands into a filled command struct, or into a
 * CommandLineExit with the text to show. Each command has one function that binds its options to
 * the struct's members; the parser and the listing of option names both call it, so the names
 * listed are those the parser takes. CLI11 fills the members first, then the export parser checks
 * the rules that span several options. The paths are handled as text here: no drawing or sensor
 * file is opened.
 */
#include "pcb_files_options.h"

#include "cli_options.h"
#include "interop/dxf_reader.h"
#include "physics/stack_up.h"

#include <CLI/CLI.hpp>
#include <filesystem>

namespace {

constexpr const char* ImportDescription
    = "Import: Gerber copper layers (RS-274X; top, then bottom) made into a sensor file of\n"
      "electrodes in mm, one per net (X2 .N attributes) or per island. Roles follow the\n"
      "names (GND... ground, TX.../DRV... drive, the rest sense): edit the file to set\n"
      "them, and the stack-up and finger. Or a DXF drawing (.dxf): one electrode per layer\n"
      "of closed outlines, an outline inside another a hole. Or one SVG drawing (.svg,\n"
      "sized in mm, cm, in, pt or px): each filled shape with an id an electrode of that\n"
      "name, the others named by their fill colour; y turned upward, shapes in a group\n"
      "\"B_Cu\" on the bottom. Or one KiCad footprint (.kicad_mod): one electrode per pad\n"
      "number (or net).";

constexpr const char* ExportDescription
    = "Export: a sensor file (.toml) or a .pat layout (at --pitch) as Gerber files a fab and\n"
      "PCB tools read (one per copper layer, each electrode its net (X2 .N), and the board\n"
      "outline); as a DXF drawing in mm, a layer per electrode; as an SVG drawing in mm, a\n"
      "path per electrode named by its id; or as a KiCad footprint with one custom pad per\n"
      "electrode. KiCad's y axis points down: the footprint's y is the sensor's -y, so both\n"
      "look alike.";

// CLI11 binds the options to the members of command by reference and writes them during the parse,
// so command must outlive the parsing done with app.
void DefineImportOptions(CLI::App& app, ImportCommand& command)
{
    app.description(ImportDescription);
    app.add_option("files", command.files,
           "Gerber files (the top copper, then the bottom), or one DXF drawing, SVG drawing "
           "or .kicad_mod")
        ->required();
    app.add_option("--out", command.out, "the sensor file to write (TOML)")->required();
    // Without the option dxfUnits stays empty. The names in the help text come from the DXF
    // reader, so the list isn't kept a second time here.
    app.add_option("--dxf-units", command.dxfUnits,
        std::string("what a DXF drawing without $INSUNITS is drawn in: ")
            + quorvane::interop::DxfUnitNames());
}

void DefineExportOptions(CLI::App& app, ExportCommand& command)
{
    app.description(ExportDescription);
    app.add_option("file", command.file, "the sensor file or .pat layout")->required();
    app.add_option("--gerber", command.gerberDir,
        "the folder for the Gerber files NAME-F_Cu.gbr, NAME-B_Cu.gbr, NAME-Edge_Cuts.gbr "
        "(made when missing)");
    app.add_option(
        "--dxf", command.dxfFile, "the DXF drawing to write (mm, a layer per electrode)");
    app.add_option("--svg", command.svgFile,
        "the SVG drawing to write: a path per electrode, its id the name, its fill the role");
    app.add_option("--kicad", command.kicadFile,
        "the KiCad footprint to write (.kicad_mod; its name the file's)");
    app.add_option("--pitch", command.pitchMm, "a .pat layout's cell size in mm (default 0.5)");
}

} // namespace

std::variant<ImportCommand, CommandLineExit> ParseImportCommand(
    const std::vector<std::string>& args)
{
    ImportCommand command;
    CLI::App app("", "quorvane-calc import");
    DefineImportOptions(app, command);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    return command;
}

std::variant<ExportCommand, CommandLineExit> ParseExportCommand(
    const std::vector<std::string>& args)
{
    ExportCommand command;
    CLI::App app("", "quorvane-calc export");
    DefineExportOptions(app, command);
    if (auto exit = ParseArguments(app, args))
        return *exit;
    // An empty path stands for an output not asked for, so this refuses a run that would write
    // nothing. The false marks a usage failure, not a request for help.
    if (command.gerberDir.empty() && command.dxfFile.empty() && command.svgFile.empty()
        && command.kicadFile.empty())
        return CommandLineExit { false,
            "give --gerber DIR, --dxf FILE, --svg FILE or --kicad FILE.kicad_mod (or several)" };
    // Counted, not compared with the default: pitchMm is 0.5 both without the option and after
    // --pitch 0.5. With --pitch 0.5, sensor.toml is still refused below.
    command.pitchGiven = app.count("--pitch") > 0;
    if (const std::string problem = LengthProblem("--pitch", command.pitchMm); !problem.empty())
        return CommandLineExit { false, problem };
    if (command.pitchGiven && std::filesystem::path(command.file).extension() != ".pat")
        return CommandLineExit { false, "--pitch goes with a .pat layout; a sensor file is in mm" };
    return command;
}

std::vector<std::string> ImportOptionNames()
{
    // Nothing is parsed here; the command just gives the options members to bind to.
    ImportCommand command;
    CLI::App app;
    DefineImportOptions(app, command);
    return OptionNames(app);
}

std::vector<std::string> ExportOptionNames()
{
    ExportCommand command;
    CLI::App app;
    DefineExportOptions(app, command);
    return OptionNames(app);
}
