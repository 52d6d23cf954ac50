#include "sensor/pattern_sensor.h"

#include "pattern/pattern_file.h"

namespace quorvane::sensor {

namespace {

struct Run {
    int from; // first column
    int to; // one past the last
    bool operator==(const Run&) const = default;
};

// The row's runs of cells of one kind.
std::vector<Run> Runs(const PatternGridData& layout, CellKind kind, int row)
{
    std::vector<Run> runs;
    for (int column = 0; column < GridColumns;) {
        if (layout.At(column, row) != kind) {
            ++column;
            continue;
        }
        const int from = column;
        while (column < GridColumns && layout.At(column, row) == kind)
            ++column;
        runs.push_back({ from, column });
    }
    return runs;
}

// The kind's cells as rectangles: each row's runs, and a run carried on
// over the rows below that repeat it.
std::vector<Shape> Rectangles(const PatternGridData& layout, CellKind kind, double pitchMm)
{
    std::vector<Shape> shapes;
    for (int row = 0; row < VisibleRows;) {
        const std::vector<Run> runs = Runs(layout, kind, row);
        int last = row + 1;
        while (last < VisibleRows && Runs(layout, kind, last) == runs)
            ++last;
        for (const Run run : runs)
            // Made in place: moving a Shape built on the fly makes GCC 12
            // warn of an uninitialised copy under the sanitizers.
            shapes.emplace_back(std::in_place_type<RectShape>,
                RectShape {
                    { run.from * pitchMm, row * pitchMm }, { run.to * pitchMm, last * pitchMm } });
        row = last;
    }
    return shapes;
}

} // namespace

Sensor PatternSensor(const PatternGridData& layout, double pitchMm)
{
    Sensor sensor;
    struct Conductor {
        CellKind kind;
        const char* name;
        Role role;
    };
    for (const Conductor conductor : { Conductor { Cin, "Cin", Role::Sense },
             Conductor { Cdrv, "Cdrv", Role::Drive }, Conductor { GND, "GND", Role::Ground } }) {
        Electrode electrode;
        electrode.name = conductor.name;
        electrode.role = conductor.role;
        electrode.shapes = Rectangles(layout, conductor.kind, pitchMm);
        if (!electrode.shapes.empty())
            sensor.electrodes.push_back(std::move(electrode));
    }
    return sensor;
}

Result<Sensor> WithLayoutElectrodes(const Sensor& sensor)
{
    if (!sensor.layout)
        return sensor;
    PatternGridData layout;
    if (!LoadPatternFile(sensor.layout->path, layout, PatternReader::Sources::StreamsToo))
        return Problem { sensor.layout->path + ": the layout cannot be read." };
    Sensor withElectrodes = sensor;
    withElectrodes.electrodes = PatternSensor(layout, sensor.layout->pitchMm).electrodes;
    return withElectrodes;
}

} // namespace quorvane::sensor
