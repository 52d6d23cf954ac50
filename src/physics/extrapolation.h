#pragma once
// A figure's limit from its solves on meshes refined step by step
// (Richardson, and the series fit in the step), with its estimated error:
// every field solve's figures and error estimates (mesh_levels.h). The
// solver's validation adds its own limits (physics_validation/convergence.h).

#include <span>

// A figure extrapolated from several meshes with its estimated error.
struct Extrapolated {
    double value = 0.0;
    double relativeError = 0.0; // estimated |error| / |value|
    double order = 0.0; // the order the extrapolation used
    bool observedOrder = false; // false: the formal order, the observed one was not credible
};

// From solves on a fine and a coarse mesh whose steps differ by the ratio
// r = h_coarse / h_fine (above 1), when the order is known only to lie
// between lowOrder and highOrder: near a conductor's edge the field is
// singular and its error falls as the step, the smooth field's as its square,
// and on practical meshes the two mix. The value is Richardson's limit at the
// middle order (the mixes met in practice show orders near it); the error is
// its distance to the farther of the two orders' limits with a safety factor
// of 1.25, so it covers any order in between. observedOrder is false.
Extrapolated ExtrapolateBracketed(
    double fine, double coarse, double ratio, double lowOrder, double highOrder);

// A figure's limit from its values on meshes of one family at steps in exact
// proportion (graded_axis.h): values[m] on the mesh of density densities[m]
// (step 1 / density), finest first, at least two, densities distinct. On
// such meshes the error is a power series in the step: first order from the
// field's singularity at the electrodes' edges, second from the smooth
// field, and on practical meshes the third still counts. The value is the
// polynomial in the step through all the values (degree one less than
// their number) at step 0: a weighted sum of the values, so the limits of
// parts add up to the limit of their sum. The error is the change the
// coarsest mesh's term makes (the distance to the same fit through all but
// the coarsest mesh) times SeriesErrorSafety, and never below
// SeriesErrorFloor times the finest step: the fit's next term is unknown
// and can stand out where the last one happens to be small. order is the
// highest power of the step the fit takes out; observedOrder is false.
Extrapolated ExtrapolateSeries(std::span<const double> values, std::span<const double> densities);

// The factor on the last term's change and the least relative error at
// step 1, chosen on layouts written for the purpose (bench/mesh-convergence;
// combs, diamonds, thin traces, a hatched ground, a large pad and a small
// button, two other stack-ups and a finer pitch): there the level-1 figure's
// true error was at most 1.9 times the change (a large pad's ΔC, 2.65 %) or
// at most 0.31 %, while the change reached 0.55 % on figures only 0.05 % off.
inline constexpr double SeriesErrorSafety = 2.0;
inline constexpr double SeriesErrorFloor = 0.0035;
