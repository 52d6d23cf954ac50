/*
 * Turns a reference to copper in a PCB file into shapes and cut-outs for one electrode.
 * ImportCopper picks the route by format: Gerber looks for the island under a point, DXF and SVG
 * share a search by name, and KiCad chooses among the pads it asked for. A failed read passes on
 * the reader's own error, while a search that finds nothing builds its own message from the path.
 */
#include "interop/copper_source.h"

#include "base/shown_number.h"
#include "interop/copper_layer.h"
#include "interop/dxf_import.h"
#include "interop/gerber_import.h"
#include "interop/kicad_import.h"

#include <utility>

namespace quorvane::interop {

namespace {

std::string Shown(sensor::Point p)
{
    return "(" + quorvane::ShownNumber(p.x) + ", " + quorvane::ShownNumber(p.y) + ") mm";
}

Result<sensor::ImportedCopper> GerberIsland(const sensor::CopperSource& source)
{
    const auto copper = ReadGerberCopper(source.path);
    if (!copper)
        return copper.Error();
    // The island points into the copper read above, so that result has to live until the return
    // has used it.
    const Island* island = IslandAt(*copper, source.at);
    if (!island)
        return Problem { source.path + ": no copper under " + Shown(source.at) + "." };
    // The holes go inside the polygon shape, so the list of cut-outs stays empty.
    return sensor::ImportedCopper { { sensor::PolygonShape { island->outline, island->holes } },
        {} };
}

// The electrode of an imported drawing named `name` (as written, or as an
// electrode's name makes it), on `layer` where the drawing has both.
Result<sensor::ImportedCopper> Named(const Result<sensor::Sensor>& drawing, const std::string& name,
    sensor::CopperLayer layer, const std::string& path, const char* what)
{
    if (!drawing)
        return drawing.Error();
    // The first match is kept unless a later one is on the wanted layer and it is not. With
    // matches on bottom, top, top and top wanted, the second is taken; with bottom wanted, the
    // first stays. A match on another layer alone is still accepted.
    const sensor::Electrode* found = nullptr;
    for (const sensor::Electrode& electrode : drawing->electrodes)
        if (electrode.name == name || electrode.name == ElectrodeName(name))
            if (!found || (found->layer != layer && electrode.layer == layer))
                found = &electrode;
    if (!found) {
        std::string names;
        for (const sensor::Electrode& electrode : drawing->electrodes)
            names += (names.empty() ? "" : ", ") + electrode.name;
        return Problem { path + ": no " + what + " \"" + name
            + "\" with copper (there are: " + names + ")." };
    }
    return sensor::ImportedCopper { found->shapes, found->cutOuts };
}

} // namespace

Result<sensor::ImportedCopper> ImportCopper(
    const sensor::CopperSource& source, sensor::CopperLayer layer, const SvgReader& svg)
{
    switch (source.format) {
    case sensor::CopperSource::Format::Gerber:
        return GerberIsland(source);
    case sensor::CopperSource::Format::Dxf:
        // One layer is taken: the others may overlap it.
        return Named(DxfLayerElectrodes(source.path, source.units), source.pick, layer, source.path,
            "layer");
    case sensor::CopperSource::Format::Kicad: {
        // The pads of that number alone: an electrode per copper layer they
        // are on, the electrode's own layer's taken where there are two.
        const auto footprint = ImportKicadFootprint(source.path, &source.pick);
        if (!footprint)
            return footprint.Error();
        // The first electrode is the fallback when none is on the wanted layer, so the list must
        // not be empty here. Where several are on that layer, the last one wins.
        const sensor::Electrode* pads = &footprint->electrodes.front();
        for (const sensor::Electrode& electrode : footprint->electrodes)
            if (electrode.layer == layer)
                pads = &electrode;
        return sensor::ImportedCopper { pads->shapes, pads->cutOuts };
    }
    case sensor::CopperSource::Format::Svg:
        // An empty reader is refused here, since calling an empty std::function throws.
        if (!svg)
            return Problem { source.path + ": SVG drawings cannot be read here." };
        return Named(svg(source.path), source.pick, layer, source.path, "element");
    }
    return Problem { source.path + ": an unknown kind of file." };
}

sensor::CopperImporter PcbCopperImporter(SvgReader svg)
{
    // The importer owns its reader, so it can be called after this function has returned.
    return [svg = std::move(svg)](const sensor::CopperSource& source, sensor::CopperLayer layer) {
        return ImportCopper(source, layer, svg);
    };
}

Result<sensor::Sensor> ReadSensorWithCopper(
    const std::filesystem::path& path, SvgReader svg, const sensor::ParameterValues& overrides)
{
    return sensor::ReadSensorFile(path, { overrides, PcbCopperImporter(std::move(svg)) });
}

} // namespace quorvane::interop
