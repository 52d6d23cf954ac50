/*
 * Turns a sensor description into capacitance figures by one of two routes. Sensors drawn as
 * electrodes go through SolveElectrodes: a SolvePlan fixes which conductors are driven,
 * SolveMeshFigures turns each mesh's charges into a MeshFigures, and ExtrapolateSensorFigures
 * takes those figures across the meshes to their limits. Both steps read the same plan, so
 * positions in its vectors are what ties a mesh's numbers to electrodes and pairs. A .pat layout
 * goes through SolvePatternLayout, which translates the request, runs SolveCapacitance and recasts
 * the result as SensorFigures. The checks hand back a sentence, an empty one meaning no objection,
 * and their callers wrap it in a Problem.
 */
#include "sensor_solve/sensor_solve.h"

#include "base/shown_number.h"
#include "pattern/pattern_file.h"
#include "physics/mesh_levels.h"
#include "physics/mesh_series.h"
#include "sensor/pattern_sensor.h"
#include "sensor/sensor_checks.h"
#include "sensor_solve/conductor_reduction.h"
#include "sensor_solve/sensor_geometry.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorvane::sensor {

namespace {

// The indices found are ascending and serve as conductor numbers too. Their order settles the
// order of the figures per sense and of the pairs.
std::vector<int> ElectrodesOf(const Sensor& sensor, Role role)
{
    std::vector<int> found;
    for (std::size_t e = 0; e < sensor.electrodes.size(); ++e)
        if (sensor.electrodes[e].role == role)
            found.push_back(static_cast<int>(e));
    return found;
}

// What is solved on each mesh, by conductor number (SensorGeometry's).
struct SolvePlan {
    // An electrode has one role, so the three lists never share a number. An electrode of any
    // other role is in none of them and is driven only as one of the matrix conductors.
    std::vector<int> senses, drives, floating;
    bool finger = false;
    // The finger takes the number after the last electrode: with electrodes 0, 1 and 2 it is 3.
    // The number is set without a finger too, so it means something only together with `finger`.
    int fingerConductor = 0;
    FingerModel fingerModel;
    bool matrix = false;
    std::vector<int> matrixConductors; // every electrode but the floating ones, then the finger

    SolvePlan(const Sensor& sensor, const SensorSolveRequest& request)
        : senses(ElectrodesOf(sensor, Role::Sense))
        , drives(ElectrodesOf(sensor, Role::Drive))
        , floating(ElectrodesOf(sensor, Role::Floating))
        , finger(sensor.finger.has_value())
        , fingerConductor(static_cast<int>(sensor.electrodes.size()))
        , matrix(request.maxwellMatrix)
    {
        if (finger)
            fingerModel = sensor.finger->model;
        // This order becomes the rows and columns of the Maxwell matrix, and
        // ExtrapolateSensorFigures labels them from the same list.
        for (std::size_t e = 0; e < sensor.electrodes.size(); ++e)
            if (sensor.electrodes[e].role != Role::Floating)
                matrixConductors.push_back(static_cast<int>(e));
        if (finger)
            matrixConductors.push_back(fingerConductor);
    }

    // A grounded finger stays at 0 V like any conductor that is not driven, so the figures need no
    // column for it. With the other models its voltage depends on the field and has to be
    // eliminated, which takes its own column.
    bool ModelledFinger() const
    {
        return finger && fingerModel.kind != FingerModel::Kind::Grounded;
    }

    // The conductors driven one by one on the grid without or with the
    // finger: the senses (their columns give Cp and, by reciprocity, every
    // Cm to them: the operator is symmetric), those eliminated and, for the
    // matrix, all its conductors.
    std::vector<int> Columns(bool withFinger) const
    {
        // With sense 0, drive 1, floating 2, a floating finger 3 and no matrix, the grid without
        // the finger gives {0, 2} and the one with it {0, 2, 3}. Drives are absent because their
        // pairs are read from the senses' columns.
        std::vector<int> columns = senses;
        // Matrix conductors repeat the senses and perhaps the finger. Skipping those already
        // listed keeps each column single, which SolvesPerMesh relies on for its count.
        const auto add = [&](int c) {
            if (std::find(columns.begin(), columns.end(), c) == columns.end())
                columns.push_back(c);
        };
        for (int f : floating)
            add(f);
        if (withFinger && ModelledFinger())
            add(fingerConductor);
        // The matrix belongs to one grid: the one with the finger if the sensor has a finger, else
        // the bare one. SolveMeshFigures tests the same condition before it reads these columns,
        // so the two must change together.
        if (matrix && withFinger == finger)
            for (int c : matrixConductors)
                add(c);
        return columns;
    }

    // The conductors left unconnected on that grid, for the figures: the
    // floating electrodes and a finger that is not grounded.
    std::vector<EliminatedConductor> Eliminated(bool withFinger, bool forMatrix) const
    {
        std::vector<EliminatedConductor> eliminated;
        for (int f : floating)
            eliminated.push_back({ f, 0.0 });
        // In the Maxwell matrix the finger is a conductor with its own row and column, so there it
        // must stay. For the other figures it is eliminated together with its model's body
        // capacitance.
        if (withFinger && !forMatrix && ModelledFinger())
            eliminated.push_back({ fingerConductor, FingerBodyFemtofarads(fingerModel) });
        return eliminated;
    }

    // SolveMeshSeries is given this number as the solves of each mesh, so it must follow the
    // columns SolveMeshFigures asks for. Columns {0, 2} without the finger and {0, 2, 3} with it
    // make 5.
    int SolvesPerMesh() const
    {
        return static_cast<int>(Columns(false).size() + (finger ? Columns(true).size() : 0));
    }
};

// One mesh's own figures, before extrapolation (fF).
struct MeshFigures {
    // cp1 and cm1 stay empty for a sensor without a finger, and maxwell stays empty unless the
    // matrix was requested. Readers must test the plan before indexing them.
    std::vector<double> cp0, cp1; // per sense
    // The pair of the d-th drive and the s-th sense sits at d * senses + s: with three senses, the
    // second drive's first pair is at index 3.
    std::vector<double> cm0, cm1; // per pair, drive-major
    std::vector<std::vector<double>> maxwell;
};

// Works in two passes: the first asks for every planned column, the second reads charges out of
// them and reduces them to figures. Without the first pass, the order of the solves would follow
// whatever entries the reduction happens to ask for first.
MeshFigures SolveMeshFigures(MeshSolves& solves, const SolvePlan& plan)
{
    // Each grid's columns in a fixed order: a solve's start depends on
    // those solved before it.
    for (bool withFinger : { false, true })
        if (!withFinger || plan.finger)
            for (int c : plan.Columns(withFinger))
                (void)solves.Charges(withFinger, c);
    MeshFigures f;
    for (bool withFinger : { false, true }) {
        if (withFinger && !plan.finger)
            continue;
        // c(i, j): the charge on i with j at 1 V.
        const auto c = [&](int i, int j) {
            return solves.Charges(withFinger, j).conductors[static_cast<std::size_t>(i)];
        };
        // Every column read through c must be in Columns for the same grid, which holds because
        // the senses and all eliminated conductors are listed there. For one floating conductor f,
        // the Schur complement turns c(s,s) = 10, c(s,f) = c(f,s) = -2 and c(f,f) = 4 into 10 - 4
        // / 4 = 9 fF.
        const ConductorReduction reduction(plan.Eliminated(withFinger, false), c);
        std::vector<double>& cp = withFinger ? f.cp1 : f.cp0;
        std::vector<double>& cm = withFinger ? f.cm1 : f.cm0;
        for (int s : plan.senses)
            cp.push_back(reduction.Reduced(s, s, c));
        // The drive is the row and the sense the column, so no drive has to be solved. The charge
        // induced on the drive is negative, hence the sign: -0.5 becomes a Cm of 0.5 fF.
        // ExtrapolateSensorFigures walks the pairs in this same nesting.
        for (int d : plan.drives)
            for (int s : plan.senses)
                cm.push_back(-reduction.Reduced(d, s, c));
        // A second reduction is needed because the first may have eliminated the finger, which is
        // a row and a column here.
        if (plan.matrix && withFinger == plan.finger) {
            const ConductorReduction floatingOnly(plan.Eliminated(withFinger, true), c);
            for (int a : plan.matrixConductors) {
                f.maxwell.emplace_back();
                for (int b : plan.matrixConductors)
                    f.maxwell.back().push_back(floatingOnly.Reduced(a, b, c));
            }
        }
    }
    return f;
}

// The values are matched to SensorSolveSetting's members by position, so a member added or moved
// there must be added or moved here.
SensorSolveSetting SettingOf(const Sensor& sensor, int refinement)
{
    return { refinement, sensor.marginMm, sensor.substrate, sensor.cover, sensor.finger,
        sensor.layout };
}

// Needs at least one run, and takes the first as the level's own mesh.
void AddRuns(SensorFigures& figures, std::vector<MeshRun> runs)
{
    figures.nodes = runs.front().nodes;
    // Copied before the loop, which moves each run's iterations away, the first run's included.
    figures.iterations = runs.front().iterations;
    for (MeshRun& run : runs) {
        figures.seconds += run.seconds;
        figures.levels.push_back(
            { run.density, run.nodes, std::move(run.iterations), run.seconds });
    }
}

// Expects one MeshFigures per mesh, all filled from this same plan. Errors come from the spread of
// a figure over the meshes, so each figure is extrapolated separately, not computed from other
// extrapolated ones, save for the differences and the ratio.
SensorFigures ExtrapolateSensorFigures(const Sensor& sensor, const SolvePlan& plan,
    const std::vector<MeshFigures>& meshes, int refinement)
{
    // `value` picks one number out of a MeshFigures, so every figure goes through the same
    // extrapolation and differs only in the lambda given.
    const auto limit
        = [&](const auto& value) { return ExtrapolateAcross(meshes, refinement, value); };
    SensorFigures figures;
    // The empty braces leave the capacitances and errors absent. Only the sense electrodes are
    // filled in below, so absent means not solved for, not zero.
    for (const Electrode& electrode : sensor.electrodes)
        figures.electrodes.push_back(
            { electrode.name, electrode.role, electrode.layer, {}, {}, {}, {}, {}, {} });
    for (std::size_t n = 0; n < plan.senses.size(); ++n) {
        ElectrodeFigures& e = figures.electrodes[static_cast<std::size_t>(plan.senses[n])];
        const Extrapolated cp = limit([n](const MeshFigures& m) { return m.cp0[n]; });
        e.cp = cp.value;
        e.cpError = FigureErrorOf(cp);
        if (!plan.finger)
            continue;
        const Extrapolated cp1 = limit([n](const MeshFigures& m) { return m.cp1[n]; });
        // Only the error is taken from this extrapolation, since it shows how the difference
        // itself moves from mesh to mesh. The value is the difference of the two limits, so
        // deltaCp agrees exactly with the cp and cp1 shown beside it.
        const Extrapolated delta = limit([n](const MeshFigures& m) { return m.cp1[n] - m.cp0[n]; });
        e.cp1 = cp1.value;
        e.cp1Error = FigureErrorOf(cp1);
        e.deltaCp = *e.cp1 - *e.cp;
        e.deltaCpError = FigureErrorOf(delta);
    }
    // Counts pairs in the order SolveMeshFigures appended them. Changing the nesting of either
    // loop alone would attach figures to the wrong names.
    std::size_t pair = 0;
    for (int d : plan.drives) {
        for (int s : plan.senses) {
            const std::size_t n = pair++;
            PairFigures p;
            p.drive = sensor.electrodes[static_cast<std::size_t>(d)].name;
            p.sense = sensor.electrodes[static_cast<std::size_t>(s)].name;
            const Extrapolated cm0 = limit([n](const MeshFigures& m) { return m.cm0[n]; });
            p.cm0 = cm0.value;
            p.cm0Error = FigureErrorOf(cm0);
            if (plan.finger) {
                const Extrapolated cm1 = limit([n](const MeshFigures& m) { return m.cm1[n]; });
                const Extrapolated delta
                    = limit([n](const MeshFigures& m) { return m.cm1[n] - m.cm0[n]; });
                p.cm1 = cm1.value;
                p.cm1Error = FigureErrorOf(cm1);
                p.delta = *p.cm1 - p.cm0;
                p.deltaError = FigureErrorOf(delta);
                // With cm0 = 2.0 and cm1 = 1.8 fF, delta is -0.2 and the ratio -0.1: a fraction,
                // not a percentage.
                p.ratio = *p.delta / p.cm0;
            }
            figures.pairs.push_back(std::move(p));
        }
    }
    if (plan.matrix) {
        MaxwellMatrix maxwell;
        // The finger's number is one past the last electrode, so it has to be recognised before
        // the electrodes are indexed.
        for (int c : plan.matrixConductors)
            maxwell.conductors.push_back(c == plan.fingerConductor && plan.finger
                    ? std::string("finger")
                    : sensor.electrodes[static_cast<std::size_t>(c)].name);
        const std::size_t n = plan.matrixConductors.size();
        maxwell.matrix.assign(n, std::vector<double>(n));
        // Only the limits are kept; the matrix entries carry no error estimate.
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                maxwell.matrix[i][j]
                    = limit([i, j](const MeshFigures& m) { return m.maxwell[i][j]; }).value;
        figures.maxwell = std::move(maxwell);
    }
    return figures;
}

// The narrowest copper the level's mesh draws: two outline steps.
double ResolvedMm(int refinement)
{
    // Level 1 resolves twice SensorOutlineStepMm, level 2 exactly one SensorOutlineStepMm, since
    // the steps shrink in proportion to the level.
    return 2.0 * SensorOutlineStepMm / refinement;
}

// A length in a warning, to the micrometre.
std::string ShownMm(double mm)
{
    // 0.12345 mm becomes 123.45, rounds to 123 and is shown from 0.123.
    return ShownNumber(std::round(mm * 1000.0) / 1000.0);
}

// Narrow copper or gaps do not stop the solve; they only add sentences to the figures. Each narrow
// gap gets one, and each electrode at most one, for its narrowest trace or hatch line.
std::vector<std::string> NarrownessWarnings(const Sensor& sensor, int refinement)
{
    const double resolved = ResolvedMm(refinement);
    // `resolved` is two steps wide, so half of it is the single step the sentence names.
    const std::string steps = "the mesh's " + ShownNumber(resolved / 2.0)
        + " mm steps over outlines at level " + std::to_string(refinement);
    std::vector<std::string> warnings;
    for (const Gap& gap : NarrowGaps(sensor, resolved))
        warnings.push_back("The gap between " + gap.first + " and " + gap.second + " is "
            + ShownMm(gap.mm) + " mm, narrower than two of " + steps
            + ": their figures may be off by more than the estimate says.");
    for (const Electrode& electrode : sensor.electrodes) {
        // Stands for no trace or hatch found. It is never below `resolved`, so an electrode made
        // only of other shapes gives no warning here.
        double narrowest = 1e300;
        for (const Shape& shape : electrode.shapes) {
            if (const auto* trace = std::get_if<TraceShape>(&shape))
                narrowest = std::min(narrowest, trace->width);
            if (const auto* hatch = std::get_if<HatchShape>(&shape))
                narrowest = std::min(narrowest, hatch->line);
        }
        if (narrowest < resolved)
            warnings.push_back("A trace or hatch line of " + electrode.name + " is "
                + ShownMm(narrowest) + " mm wide, narrower than two of " + steps
                + ": its figures may be off by more than the estimate says.");
    }
    return warnings;
}

// An electrode that the coarsest of the level's meshes gives no node would
// vanish from that mesh's solve.
std::string EmptyElectrodeProblem(
    const Sensor& sensor, const SensorGeometry& geometry, int refinement)
{
    // The extrapolation uses every mesh of the level, so the coarsest one, with the lowest
    // density, decides whether an electrode is large enough.
    const std::vector<double> densities = MeshDensities(refinement);
    const double coarsest = *std::min_element(densities.begin(), densities.end());
    const std::vector<std::size_t> nodes = SensorGeometry::ElectrodeNodes(
        geometry.Grid(false, coarsest), static_cast<int>(sensor.electrodes.size()));
    // Stops at the first electrode without a node, so a sensor with several such electrodes
    // reports them one at a time.
    for (std::size_t e = 0; e < nodes.size(); ++e)
        if (nodes[e] == 0)
            return "The electrode " + sensor.electrodes[e].name
                + " is too small for the field solve's coarsest mesh at level "
                + std::to_string(refinement) + " (steps of "
                + ShownNumber(SensorOutlineStepMm / coarsest)
                + " mm over outlines): make its copper wider or choose a higher level.";
    return {};
}

// Holds the checks both routes share. The level comes first because later steps divide by it and
// build meshes from it.
std::string RequestProblem(const Sensor& sensor, const SensorSolveRequest& request)
{
    if (std::string problem = RefinementProblem(request.refinement); !problem.empty())
        return problem;
    if (sensor.finger)
        if (std::string problem = FingerModelProblem(sensor.finger->model); !problem.empty())
            return problem;
    return {};
}

// The refusals run from the cheapest to the costliest: counts, then the memory the mesh needs,
// then the nodes of each electrode on the coarsest grid. The memory check must stay ahead of that
// grid, and all of them ahead of the first solve.
Result<SensorFigures> SolveElectrodes(const Sensor& sensor, const SensorSolveRequest& request)
{
    if (static_cast<int>(sensor.electrodes.size()) > MaxSensorElectrodes)
        return Problem { "The sensor has " + std::to_string(sensor.electrodes.size())
            + " electrodes; the field solve takes at most " + std::to_string(MaxSensorElectrodes)
            + "." };
    const SolvePlan plan(sensor, request);
    if (plan.senses.empty())
        return Problem { "The sensor has no sense electrode: there is no capacitance to solve "
                         "for." };
    const int refinement = request.refinement;
    const SensorGeometry geometry(sensor);
    // Counted on the level's own mesh. SensorSolveBytes counts the same way, so its answer agrees
    // with this check.
    const double nodes = static_cast<double>(geometry.Mesh(refinement).NodeCount());
    if (std::string problem = GridMemoryProblem(SolveBytesOfNodes(nodes), SolveMemoryBudget(),
            "use a smaller margin, fewer or smaller electrodes or a lower level");
        !problem.empty())
        return Problem { problem };
    if (std::string problem = EmptyElectrodeProblem(sensor, geometry, refinement); !problem.empty())
        return Problem { problem };
    // One slot per density, filled by the index the series passes, so a mesh's figures land in the
    // right place whatever order the meshes are solved in.
    std::vector<MeshFigures> meshes(ErrorEstimateDensities.size());
    MeshSeries series;
    // Only a stop requested by the caller becomes a Problem here. Other exceptions, such as
    // std::bad_alloc, pass through to SolveSensor's caller.
    try {
        series = SolveMeshSeries(geometry,
            { refinement, plan.SolvesPerMesh(), request.cancelled, request.progress },
            [&](std::size_t l, MeshSolves& solves) { meshes[l] = SolveMeshFigures(solves, plan); });
    } catch (const SolveStopped&) {
        return Problem { SensorSolveStopped };
    }
    SensorFigures figures = ExtrapolateSensorFigures(sensor, plan, meshes, refinement);
    AddRuns(figures, std::move(series.runs));
    figures.mesh = SummariseMesh(series.mesh);
    figures.warnings = NarrownessWarnings(sensor, refinement);
    figures.setting = SettingOf(sensor, refinement);
    return figures;
}

// A .pat layout's request, or the sentence why the .pat solve cannot take
// the sensor as described.
Result<CapacitanceRequest> PatternRequest(const Sensor& sensor, const SensorSolveRequest& request)
{
    // The layout is dereferenced without a test, so callers must have checked that the sensor has
    // one.
    if (sensor.layout->channels)
        return Problem { "A .pat layout's channels are not solved as electrodes of their own yet: "
                         "leave channels out." };
    // Exactly one layer is required, which is also what makes the front() below valid.
    if (sensor.cover.size() != 1)
        return Problem { "A .pat layout is solved under one cover layer, not "
            + std::to_string(sensor.cover.size()) + "." };
    CapacitanceRequest r;
    r.setting.stackUp = { sensor.layout->pitchMm, sensor.substrate, sensor.cover.front(),
        sensor.marginMm, request.refinement };
    if (sensor.finger) {
        // Any hover other than exactly zero is refused, because the .pat request has no place to
        // carry it.
        if (sensor.finger->hoverMm != 0.0)
            return Problem { "A .pat layout's finger stands on the cover: it cannot hover." };
        r.setting.fingerModel = sensor.finger->model;
        r.setting.fingerDisc = FingerDisc { sensor.finger->diameterMm,
            PlanePointMm { sensor.finger->at.x, sensor.finger->at.y } };
    }
    r.maxwellMatrix = request.maxwellMatrix;
    r.cancelled = request.cancelled;
    r.progress = request.progress;
    // Runs last, as it judges the finished stack-up, including the memory it would take.
    if (std::string problem = ValidateStackUp(r.setting.stackUp, SolveMemoryBudget());
        !problem.empty())
        return Problem { problem };
    return r;
}

// The .pat figures as the sensor's: Cin, Cdrv and GND as PatternSensor
// names them, Cdrv-Cin the one pair.
SensorFigures PatternFigures(
    const Sensor& sensor, const PatternGridData& layout, CapacitanceFigures solved, int refinement)
{
    // `solved` is taken by value so that its vectors and matrix can be moved into the result.
    SensorFigures figures;
    for (const Electrode& electrode : PatternSensor(layout, sensor.layout->pitchMm).electrodes) {
        ElectrodeFigures e { electrode.name, electrode.role, electrode.layer, {}, {}, {}, {}, {},
            {} };
        // Only cp and its error are set, so cp1 and deltaCp stay absent even with a finger; its
        // effect shows in the pair.
        if (electrode.role == Role::Sense) {
            e.cp = solved.cp;
            e.cpError = solved.cpError;
        }
        figures.electrodes.push_back(std::move(e));
    }
    PairFigures pair { "Cdrv", "Cin", solved.cm0, solved.cm0Error, solved.cm1, solved.cm1Error,
        solved.delta, solved.deltaError, solved.ratio };
    figures.pairs.push_back(std::move(pair));
    figures.maxwell = std::move(solved.maxwell);
    figures.nodes = solved.nodes;
    figures.iterations = std::move(solved.iterations);
    figures.seconds = solved.seconds;
    for (MeshLevelFigures& level : solved.levels)
        figures.levels.push_back(
            { level.density, level.nodes, std::move(level.iterations), level.seconds });
    figures.mesh = solved.mesh;
    figures.setting = SettingOf(sensor, refinement);
    return figures;
}

// Reads the file before translating the request, so an unreadable layout is reported ahead of a
// stack-up the solve cannot take.
Result<SensorFigures> SolvePatternLayout(const Sensor& sensor, const SensorSolveRequest& request)
{
    PatternGridData layout;
    if (!LoadPatternFile(sensor.layout->path, layout))
        return Problem { "The layout " + sensor.layout->path + " cannot be read." };
    Result<CapacitanceRequest> r = PatternRequest(sensor, request);
    if (!r)
        return r.Error();
    std::optional<CapacitanceFigures> solved;
    try {
        solved = SolveCapacitance(layout, *r);
    } catch (const std::invalid_argument& e) {
        return Problem { e.what() };
    }
    // An empty result can mean a stop or a layout without the needed cells. Asking `cancelled`
    // again tells them apart; it is tested first because calling an empty std::function throws.
    if (!solved) {
        if (request.cancelled && request.cancelled())
            return Problem { SensorSolveStopped };
        return Problem { "The layout " + sensor.layout->path
            + " has no Cin and Cdrv cells: there is no mutual capacitance to solve for." };
    }
    return PatternFigures(sensor, layout, std::move(*solved), request.refinement);
}

} // namespace

// Compares relative errors, so small and large capacitances count alike. Absent errors are
// skipped, and figures without any give 0.
double SensorFigures::LargestError() const
{
    double largest = 0.0;
    const auto take = [&](const std::optional<FigureError>& e) {
        if (e)
            largest = std::max(largest, e->relative);
    };
    for (const ElectrodeFigures& e : electrodes) {
        take(e.cpError);
        take(e.deltaCpError);
    }
    for (const PairFigures& p : pairs) {
        take(p.cm0Error);
        take(p.cm1Error);
        take(p.deltaError);
    }
    return largest;
}

// The shared checks come first, so neither route has to repeat them. A layout decides the route:
// when there is one, SolveElectrodes is not reached.
Result<SensorFigures> SolveSensor(const Sensor& sensor, const SensorSolveRequest& request)
{
    if (std::string problem = RequestProblem(sensor, request); !problem.empty())
        return Problem { problem };
    if (sensor.layout)
        return SolvePatternLayout(sensor, request);
    return SolveElectrodes(sensor, request);
}

// A result of 0 means the solve would refuse the sensor, not that it is free of cost.
double SensorSolveBytes(const Sensor& sensor, int refinement)
{
    if (sensor.layout) {
        PatternGridData layout;
        // The other members keep their defaults, which is enough because only the stack-up is read
        // from the result.
        const auto r = PatternRequest(sensor, { .refinement = refinement });
        if (!r || !LoadPatternFile(sensor.layout->path, layout))
            return 0.0; // refused by its solve before it takes any memory
        return EstimatedSolveBytes(r->setting.stackUp, layout);
    }
    // Tested before the geometry is built, as in SolveElectrodes.
    if (static_cast<int>(sensor.electrodes.size()) > MaxSensorElectrodes)
        return 0.0; // refused by its solve
    return SolveBytesOfNodes(
        static_cast<double>(SensorGeometry(sensor).Mesh(refinement).NodeCount()));
}

} // namespace quorvane::sensor
