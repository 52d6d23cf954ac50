#pragma once
// A figure's limit from its solves on meshes refined step by step
// (Richardson), with its estimated error: every field solve's figures and
// error estimates (mesh_levels.h). The solver's validation adds its own
// limits (validation/convergence.h).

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
