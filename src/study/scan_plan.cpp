/*
 * Turns a layout and a request into a ScanPlan in two stages: checks, positions, channels and
 * point-charge figures first, the base layout's field solves last. The steps of the first stage
 * build on each other: the stamp is settled before placement is tested, the census and the
 * channels before pass 0 is traced, and the capacitance settings before the meshes are mapped.
 * What the request or layout rules out comes back as a ScanProblem, but a stack-up that fails
 * validation is thrown. Both stages work on the one plan, whose header the position functions read
 * as well.
 */
#include "study/scan_plan.h"

#include "calc/conductor_census.h"
#include "calc/headless_pass.h"
#include "calc/refusal_text.h"
#include "physics/finger_disc.h"
#include "study/position_mm.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

PatternGridData PositionLayout(const ScanHeader& header, const ScanPosition& at, int& placed)
{
    // A copy, since PlaceStamp paints into the grid it is given and each position has to start
    // from the unpainted base layout.
    PatternGridData grid = header.layout;
    placed = PlaceStamp(grid, header.stamp, at.column, at.row);
    return grid;
}

FingerPlacement PositionFingerPlacement(const ScanHeader& header, const ScanPosition& at)
{
    // Needs header.capacitance to be set: it is dereferenced without a test.
    const FieldScanSettings& settings = header.capacitance->settings;
    // A disc leaves the layout unpainted, and its last value is true without a test here, because
    // PlacementProblem refuses a plan in which any position's disc leaves the box.
    if (settings.setting.fingerDisc)
        return { header.layout,
            RoundFingerCells(at.column, at.row, settings.setting.fingerDisc->diameterMm,
                settings.setting.stackUp.pitchMm),
            true };
    int placed = 0;
    PatternGridData layout = PositionLayout(header, at, placed);
    // With a stamp the painted grid serves as both layouts. A position where no stamp cell could
    // be painted (placed is 0) gives false, which a plan allows as long as some other position
    // takes the finger.
    return { layout, layout, placed > 0 };
}

FingerStamp RoundFingerStamp(double diameterMm, double pitchMm)
{
    // Around an anchor in the grid's middle, as offsets: the disc is
    // symmetric about its anchor cell.
    return StampOfFingerCells(
        RoundFingerCells(GridColumns / 2, VisibleRows / 2, diameterMm, pitchMm));
}

std::variant<ScanPlan, ScanProblem> PlanScan(
    const PatternGridData& fileLayout, const ScanRequest& request)
{
    auto planned = PlanScanBeforeSolves(fileLayout, request);
    // For a ScanProblem get_if gives null and the problem is returned untouched. Otherwise the
    // plan is solved in place inside the variant, so planned already holds the figures when it is
    // returned.
    if (auto* plan = std::get_if<ScanPlan>(&planned); plan && plan->header.capacitance)
        SolvePlanBase(*plan);
    return planned;
}

void SolvePlanBase(ScanPlan& plan)
{
    // Call only for a plan whose header has capacitance; PlanScan tests that first.
    ScanFieldHeader& field = *plan.header.capacitance;
    ScanFieldHeader solved
        = SolveScanBase(plan.header.layout, plan.channels, field.settings, *plan.fingerFree);
    // The assignment below replaces the whole field header, so the hash and version it holds by
    // now are moved across first; otherwise they would be lost.
    solved.sha256 = std::move(field.sha256);
    solved.version = std::move(field.version);
    field = std::move(solved);
}

namespace {

// Pass 0 of the base layout: its result, the drive coupling and each
// channel's share.
void TraceBasePass(ScanPlan& plan, const ConductorCensus& census)
{
    ScanHeader& header = plan.header;
    const ChargeModel model
        = BuildChargeModel(header.layout, NoFingerKind, census, header.driveCoupling);
    // One trace gives both the total and the shares: the callback adds each Cin's line result to
    // shares, which needs channelOfCin worked out beforehand.
    plan.channelOfCin = ChannelOfCinCharges(plan.channels, model);
    ChannelShares shares(plan.channelOfCin, header.channels.size());
    header.passResult = TracePassHeadless(
        model, FieldKernel::Auto, [&](int cin, const LineResult& line) { shares.Add(cin, line); });
    header.channelPassResults = shares.PassResults();
}

// Why the finger cannot stand where the scan puts it, or nullopt. A round
// finger of a scan with field solves stands over electrodes too: each of
// its positions must keep the disc within the box, whether the scan has
// one position or many. The point charges' finger is painted on empty
// cells: some position must have one under it.
std::optional<std::string> PlacementProblem(const std::vector<ScanPosition>& positions,
    const ScanHeader& header, const ScanRequest& request)
{
    if (request.field && request.field->setting.fingerDisc) {
        const FieldSolveSetting& setting = request.field->setting;
        const double pitchMm = setting.stackUp.pitchMm;
        // The first position that fails refuses the whole scan; the message names it by its index,
        // counted from 0.
        for (std::size_t k = 0; k < positions.size(); ++k) {
            const PositionMm at = CellCentreMm(positions[k].column, positions[k].row, pitchMm);
            if (const std::string problem = DiscOutsideBoxProblem(
                    { at.x, at.y }, setting.fingerDisc->diameterMm, setting.stackUp);
                !problem.empty())
                return "position " + std::to_string(k) + " ("
                    + PositionText(positions[k].column, positions[k].row, pitchMm)
                    + "): " + problem;
        }
        return std::nullopt;
    }
    // One paintable position is enough here, and the search stops at it. Each trial paints its own
    // copy, so header.layout stays as it was. An empty list of positions is refused too.
    const bool placeable
        = std::any_of(positions.begin(), positions.end(), [&](const ScanPosition& at) {
              PatternGridData grid = header.layout;
              return PlaceStamp(grid, header.stamp, at.column, at.row) > 0;
          });
    if (!placeable)
        return "the finger cannot be placed at any position: no empty cell under it";
    return std::nullopt;
}

} // namespace

std::variant<ScanPlan, ScanProblem> PlanScanBeforeSolves(
    const PatternGridData& fileLayout, const ScanRequest& request)
{
    if (auto problem = AreaProblem(request.area))
        return ScanProblem { *problem };
    // With n = 4, k may be 0 to 3. Shard::Holds compares index % n with k, so k = 4 would hold no
    // position and n = 0 would divide by zero.
    if (request.shard.n < 1 || request.shard.k < 0 || request.shard.k >= request.shard.n)
        return ScanProblem { "a shard K/N needs 0 <= K < N" };

    ScanPlan plan;
    ScanHeader& header = plan.header;
    header.file = request.file;
    header.area = request.area;
    header.shard = request.shard;
    header.layout = BaseLayout(fileLayout);
    // Read from fileLayout, whose own Finger cells come first as the stamp. A disc replaces them
    // below, and fingerSize is used only if the stamp is still empty after that.
    header.stamp = StampOfFingerCells(fileLayout);
    if (request.field && request.field->setting.fingerDisc) {
        // The point charges' finger is the field solve's, painted on empty
        // cells.
        if (std::string problem = FingerDiscProblem(request.field->setting.fingerDisc->diameterMm);
            !problem.empty())
            return ScanProblem { problem };
        header.stamp = RoundFingerStamp(
            request.field->setting.fingerDisc->diameterMm, request.field->setting.stackUp.pitchMm);
    }
    if (header.stamp.empty()) {
        if (request.fingerSize < 1 || request.fingerSize > MaxFingerSize)
            return ScanProblem { "the finger size must be 1 to " + std::to_string(MaxFingerSize)
                + " cells" };
        header.stamp = RoundStamp(request.fingerSize);
    }
    plan.positions = ScanPositions(request.area);
    // Counts the positions of the whole area, not the shard's, so an index means the same position
    // in each shard: of 10 positions, shard k = 1 of n = 3 holds 1, 4 and 7.
    header.positions = static_cast<int>(plan.positions.size());
    if (auto problem = PlacementProblem(plan.positions, header, request))
        return ScanProblem { *problem };

    const ConductorCensus census = TakeCensus(header.layout, NoFingerKind);
    if (census.cin == 0 || census.cdrv == 0)
        return ScanProblem { "the layout has no Cin or no Cdrv cell" };
    // The point-charge model's limit is its own: a scan with field solves
    // goes on without the point-charge figures.
    if (const std::int32_t points = PointCount(census); points > MaxPointCount) {
        if (!request.field)
            return ScanProblem { "the layout is too large to calculate (Too Much Points)" };
        header.pointChargesNotComputed = TooMuchPointsText(points, false);
    }

    plan.channels = FindChannels(header.layout);
    header.channels = plan.channels.channels;
    // Zeros keep one entry per channel although no pass is traced; passResult and driveCoupling
    // stay 0 and channelOfCin stays empty.
    if (header.pointChargesNotComputed)
        header.channelPassResults.assign(header.channels.size(), 0.0);
    else
        TraceBasePass(plan, census);
    if (request.field) {
        if (request.field->self
            && header.channels.size() > static_cast<std::size_t>(MaxSelfChannels))
            return ScanProblem { "self-capacitance drives at most "
                + std::to_string(MaxSelfChannels) + " channels one by one, the layout has "
                + std::to_string(header.channels.size()) };
        if (const std::string problem
            = ValidateStackUp(request.field->setting.stackUp, SolveMemoryBudget(), header.layout);
            !problem.empty())
            throw std::invalid_argument(problem);
        // Set before the meshes are mapped, because PositionFingerPlacement takes its settings
        // from here. The figures stay 0 until SolvePlanBase fills them.
        header.capacitance = ScanFieldHeader { *request.field, 0.0, 0.0, 0.0, 0.0, {} };
        plan.meshes = MapPositionMeshes(header.layout, request.field->setting.stackUp,
            plan.positions.size(),
            [&](std::size_t k) { return PositionFingerPlacement(header, plan.positions[k]); });
    }
    return plan;
}
