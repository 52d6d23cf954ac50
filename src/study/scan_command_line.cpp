/*
 * Writes a scan request out as separate argument words, options first and the pattern file last.
 * The options of the field solve appear only when request.field is set, and those without a value
 * (--resume, --self) only when they are on. Lengths and permittivities go through Number, so that
 * reading them back gives the same doubles.
 */
#include "study/scan_command_line.h"

#include <charconv>
#include <system_error>

namespace {

// The shortest text that reads back to value (std::from_chars, as the
// command line's options read it).
std::string Number(double value)
{
    // Room enough: the shortest form of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc {} ? std::string(text, end) : std::string("nan");
}

std::string Layer(const DielectricLayer& layer)
{
    return Number(layer.thicknessMm) + ":" + Number(layer.relativePermittivity);
}

std::string Cells(const CellRect& cells)
{
    return std::to_string(cells.c0) + "," + std::to_string(cells.r0) + ","
        + std::to_string(cells.c1) + "," + std::to_string(cells.r1);
}

// FingerModelText rounds a body's picofarads to six digits; here they go
// whole.
std::string FingerModelWord(const FingerModel& model)
{
    if (model.kind == FingerModel::Kind::Body)
        return "body:" + Number(model.bodyPicofarads);
    return FingerModelText(model);
}

} // namespace

std::vector<std::string> ScanCommandLine(const ScanRequest& request, const ScanCommandWords& where)
{
    std::vector<std::string> words { "scan", "--step", std::to_string(request.area.step),
        request.area.shape == ScanShape::Line ? "--line" : "--rect", Cells(request.area.cells),
        "--finger-size", std::to_string(request.fingerSize) };
    // One shard is the whole scan, so the option is left out. k counts from 0: the first of four
    // shards reads "0/4".
    if (request.shard.n > 1)
        words.insert(words.end(),
            { "--shard", std::to_string(request.shard.k) + "/" + std::to_string(request.shard.n) });
    words.insert(words.end(), { "--out", where.rowsFile });
    if (where.resume)
        words.push_back("--resume");
    if (request.field) {
        const FieldSolveSetting& setting = request.field->setting;
        const StackUp& stackUp = setting.stackUp;
        // Each layer is a single word, thickness before permittivity: 1.5 mm of 4.2 reads
        // "1.5:4.2".
        words.insert(words.end(),
            { "--capacitance", "--pitch", Number(stackUp.pitchMm), "--substrate",
                Layer(stackUp.substrate), "--cover", Layer(stackUp.cover), "--margin",
                Number(stackUp.marginMm), "--refine", std::to_string(stackUp.refinement),
                "--finger-model", FingerModelWord(setting.fingerModel) });
        // Without this option the finger is the stamp of cells that --finger-size asks for.
        if (setting.fingerDisc)
            words.insert(words.end(), { "--finger-mm", Number(setting.fingerDisc->diameterMm) });
        if (request.field->self)
            words.push_back("--self");
    }
    // A name that starts with '-' would read as an option.
    if (!where.patternFile.empty() && where.patternFile.front() == '-')
        words.push_back("--");
    words.push_back(where.patternFile);
    return words;
}
