/*
 * Reads, checks and writes the finger model's text form, and works out the voltage the finger
 * takes under it. Parsing and checking share one rule for the body's capacitance, so typed and
 * directly built models are refused alike.
 */
#include "physics/finger_model.h"

#include "physics/stack_up.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

constexpr std::string_view BodyPrefix = "body:";
constexpr double FemtofaradsPerPicofarad = 1000.0;

std::string BodyProblem(const std::string& shown)
{
    return "the body's capacitance must be 0 pF or more, not " + shown;
}

} // namespace

ParsedFingerModel ParseFingerModel(std::string_view text)
{
    if (text == "grounded")
        return { { FingerModel::Kind::Grounded, 0.0 }, {} };
    if (text == "floating")
        return { { FingerModel::Kind::Floating, 0.0 }, {} };
    const std::string quoted = QuotedValue(text);
    if (!text.starts_with(BodyPrefix))
        return { {}, "the finger model must be grounded, floating or body:PF, not " + quoted };
    const auto picofarads = ParseNumber(text.substr(BodyPrefix.size()));
    if (!picofarads)
        return { {}, "body:PF needs the body's capacitance in pF as a number, not " + quoted };
    // Checked through FingerModelProblem, but the sentence is rebuilt to quote the text as typed.
    const FingerModel model { FingerModel::Kind::Body, *picofarads };
    if (!FingerModelProblem(model).empty())
        return { {}, BodyProblem(quoted) };
    return { model, {} };
}

std::string FingerModelProblem(const FingerModel& model)
{
    // The capacitance counts for a body model alone; the other kinds pass whatever it holds.
    if (model.kind != FingerModel::Kind::Body
        || (std::isfinite(model.bodyPicofarads) && model.bodyPicofarads >= 0.0))
        return {};
    return BodyProblem(FingerModelText(model));
}

std::string FingerModelText(const FingerModel& model)
{
    switch (model.kind) {
    case FingerModel::Kind::Grounded:
        return "grounded";
    case FingerModel::Kind::Floating:
        return "floating";
    case FingerModel::Kind::Body:
        break;
    }
    char text[48];
    std::snprintf(text, sizeof text, "body:%g", model.bodyPicofarads);
    return text;
}

double FingerBodyFemtofarads(const FingerModel& model)
{
    return model.kind == FingerModel::Kind::Body ? model.bodyPicofarads * FemtofaradsPerPicofarad
                                                 : 0.0;
}

double FingerVolts(const FingerModel& model, double groundedFingerCharge, double fingerSelf)
{
    // Must come first: FingerBodyFemtofarads gives 0 for a grounded finger too, which the formula
    // below would treat as floating.
    if (model.kind == FingerModel::Kind::Grounded)
        return 0.0;
    // fC over fF gives volts: a charge of -50 fC with 400 fF of its own and a 0.1 pF body gives 50
    // / (400 + 100) = 0.1 V.
    return -groundedFingerCharge / (fingerSelf + FingerBodyFemtofarads(model));
}
