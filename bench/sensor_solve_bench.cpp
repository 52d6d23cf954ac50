// The 10 mm button of a sensor file beside the same button drawn as a .pat
// at 0.5 mm pitch (a 10 mm disc in a 1 mm drive ring, 0.5 mm apart, under
// 2 mm of glass, a 9 mm grounded finger on it): wall time and peak memory
// of each study at level 1, each in a process of its own (the peak of a
// process never comes down), and the figures beside the closed form of an
// isolated disc. A plain program; speed is measured here, never asserted.

#include "pattern/pattern_grid.h"
#include "physics/capacitance_solve.h"
#include "physics/mpi_environment.h"
#include "physics/potential_solve.h"
#include "sensor/raster.h"
#include "sensor/sensor_file.h"
#include "sensor_solve/sensor_solve.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace quorvane::sensor;
using quorvane::Result;

constexpr const char* ButtonFile = R"(
margin_mm = 10
substrate = { thickness_mm = 1.6, er = 4.4 }
cover = [ { thickness_mm = 2.0, er = 7.0 } ]
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = 11, outer_diameter = 13 } } ]
[finger]
diameter_mm = 9
at = [0, 0]
)";

// An isolated thin disc of radius 5 mm in vacuum, the box far away.
constexpr const char* DiscFile = R"(
margin_mm = 40
substrate = { thickness_mm = 1.0, er = 1.0 }
cover = [ { thickness_mm = 1.0, er = 1.0 } ]
[[electrode]]
name = "DISC"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
)";

double PeakBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) * 1024.0;
    return 0.0;
}

struct Measured {
    double seconds = 0.0;
    double peak = 0.0;
    double nodes = 0.0;
    double cm0 = 0.0, cm1 = 0.0, cp = 0.0;
    double cm0Error = 0.0, deltaError = 0.0, cpError = 0.0;
};

// Runs the study in a child process and returns what it measured.
bool InChild(const std::function<Measured()>& study, Measured& measured)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        const auto start = std::chrono::steady_clock::now();
        Measured result = study();
        result.seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.peak = PeakBytes();
        _exit(write(ends[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    close(ends[1]);
    const bool read = ::read(ends[0], &measured, sizeof measured) == sizeof measured;
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Sensor Parsed(const char* text)
{
    Result<Sensor> sensor = ParseSensor(text, "bench");
    if (!sensor) {
        std::fprintf(stderr, "%s\n", sensor.Error().message.c_str());
        std::exit(1);
    }
    return *sensor;
}

Measured SensorStudy(const char* text, int refinement)
{
    const Sensor sensor = Parsed(text);
    SensorSolveRequest request;
    request.refinement = refinement;
    Result<SensorFigures> figures = SolveSensor(sensor, request);
    if (!figures) {
        std::fprintf(stderr, "%s\n", figures.Error().message.c_str());
        std::exit(1);
    }
    Measured m;
    m.nodes = static_cast<double>(figures->nodes);
    m.cp = *figures->electrodes[0].cp;
    m.cpError = figures->electrodes[0].cpError->relative;
    if (!figures->pairs.empty()) {
        const PairFigures& pair = figures->pairs[0];
        m.cm0 = pair.cm0;
        m.cm1 = *pair.cm1;
        m.cm0Error = pair.cm0Error.relative;
        m.deltaError = pair.deltaError->relative;
    }
    return m;
}

// The button's copper at 0.5 mm pitch in the middle of a .pat layout, with
// the same stack-up and finger.
Measured PatternStudy()
{
    const Sensor sensor = Parsed(ButtonFile);
    constexpr double pitch = 0.5;
    Box extent;
    extent.Add(Point { -GridColumns * pitch / 2, -VisibleRows * pitch / 2 });
    extent.Add(Point { GridColumns * pitch / 2, VisibleRows * pitch / 2 });
    const CopperRaster raster = RasteriseLayer(sensor, CopperLayer::Top, extent, pitch);
    PatternGridData layout;
    for (int r = 0; r < VisibleRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (const auto owner = raster.At(c, r); owner != CopperRaster::NoElectrode)
                layout.At(c, r) = owner == 0 ? Cin : Cdrv;
    CapacitanceRequest request;
    request.setting.stackUp = { pitch, sensor.substrate, sensor.cover.front(), sensor.marginMm, 1 };
    request.setting.fingerDisc
        = FingerDisc { 9.0, PlanePointMm { GridColumns * pitch / 2, VisibleRows * pitch / 2 } };
    const auto figures = SolveCapacitance(layout, request);
    Measured m;
    if (!figures)
        std::exit(1);
    m.nodes = static_cast<double>(figures->nodes);
    m.cm0 = figures->cm0;
    m.cm1 = *figures->cm1;
    m.cp = figures->cp;
    m.cm0Error = figures->cm0Error.relative;
    m.deltaError = figures->deltaError->relative;
    m.cpError = figures->cpError.relative;
    return m;
}

void Print(const char* name, const Measured& m)
{
    std::printf("%-26s %6.2f s %6.0f MB %8.0f nodes  Cm0 %8.3f fF ± %.2f %%  dCm %8.3f fF ± %.2f "
                "%%  Cp %8.3f fF ± %.2f %%\n",
        name, m.seconds, m.peak / 1048576.0, m.nodes, m.cm0, 100 * m.cm0Error, m.cm1 - m.cm0,
        100 * m.deltaError, m.cp, 100 * m.cpError);
}

} // namespace

int main()
{
    PrepareMpiEnvironment();
    Measured pattern, button, disc;
    if (!InChild(PatternStudy, pattern)
        || !InChild([] { return SensorStudy(ButtonFile, 1); }, button)
        || !InChild([] { return SensorStudy(DiscFile, 1); }, disc)) {
        std::fprintf(stderr, "a study failed\n");
        return 1;
    }
    Print(".pat button, 0.5 mm pitch", pattern);
    Print("sensor button", button);
    std::printf("time ratio %.2f, memory ratio %.2f\n", button.seconds / pattern.seconds,
        button.peak / pattern.peak);
    const double closedForm = 8.0 * VacuumPermittivityFemtofaradPerMm * 5.0;
    Print("sensor disc a = 5 mm", disc);
    std::printf("disc: 8 eps0 a = %.3f fF, off by %+.3f %% (box not removed)\n", closedForm,
        100 * (disc.cp / closedForm - 1));
    return 0;
}
