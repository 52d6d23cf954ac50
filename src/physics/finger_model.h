#pragma once
// How the finger's potential is set. The grid's finger is a conductor like
// the electrodes; a person's finger is not wired to the box:
// - grounded: the finger is held at 0 V (the box's potential);
// - floating: an isolated conductor, its total charge 0;
// - body: the finger reaches the box through the body's capacitance Cb, so
//   the charge on its surface is Q_f = -Cb * V_f.
// Floating is body with Cb = 0; grounded is the limit of an infinite Cb.
//
// The three follow from the grounded solves by superposition. With the
// finger grounded the solve gives the charges q on every conductor (and
// q_f on the finger); the finger's own column of the Maxwell matrix, c (the
// charges with the finger at 1 V and everything else at 0 V), says what a
// finger voltage adds. The charges are linear in the voltages, so
//   Q = q + V_f c,   Q_f = q_f + V_f c_f = -Cb V_f
//   => V_f = -q_f / (c_f + Cb)
// One extra solve (the finger at 1 V) serves every drive.

#include <string>
#include <string_view>

struct FingerModel {
    enum class Kind { Grounded, Floating, Body };
    Kind kind = Kind::Grounded;
    double bodyPicofarads = 0.0; // Cb, for Kind::Body only

    bool operator==(const FingerModel&) const = default;
};

// A model as typed: "grounded", "floating" or "body:PF" (Cb in pF, a plain
// number, 0 or more), or the sentence saying why the text is none of them.
struct ParsedFingerModel {
    FingerModel model;
    std::string problem; // empty when the text is a model
};
ParsedFingerModel ParseFingerModel(std::string_view text);

// Empty for a model the solve can use; otherwise the sentence saying why
// not (a body capacitance below 0 pF or not finite).
std::string FingerModelProblem(const FingerModel& model);

// The model as ParseFingerModel reads it: "grounded", "floating", "body:100".
std::string FingerModelText(const FingerModel& model);

// Cb in fF: the body's capacitance of a body model, 0 for a floating finger
// (a grounded one has none: it is held at 0 V).
double FingerBodyFemtofarads(const FingerModel& model);

// The finger's potential (V) under the model, from its charge in the
// grounded solve (fC) and its own capacitance c_f (fF, the Maxwell diagonal).
// 0 for a grounded finger.
double FingerVolts(const FingerModel& model, double groundedFingerCharge, double fingerSelf);

// The charges under the model, Q = q + V_f c: UnderFingerModel (mesh_solve.h).
