/*
 * Sets one swept value on a sensor that has been read, choosing the field by the key's text.
 * SetSensorSweepValue goes through the keys group by group and returns an empty string once the
 * value is set, or else a sentence with the sensor left as it was. Layer keys of the substrate and
 * the cover share SetLayer, and CoverLayer finds the cover entry a key counts from 1.
 */
#include "study/sensor_sweep_keys.h"

#include "base/shown_number.h"
#include "physics/finger_model.h"
#include "physics/stack_up.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

using quorvane::sensor::Sensor;

std::string PermittivityProblem(const std::string& key, double er)
{
    // Infinity would pass the lower bound alone, hence the test for a finite value.
    if (std::isfinite(er) && er >= 1.0)
        return {};
    return key + ": a relative permittivity is at least 1, not " + quorvane::ShownNumber(er);
}

std::string SetLayer(
    DielectricLayer& layer, const std::string& key, std::string_view member, double value)
{
    // A member other than thickness_mm is taken for the permittivity, so the key must have been
    // checked as a sweep key before.
    if (member == "thickness_mm") {
        if (std::string problem = LengthProblem(key.c_str(), value); !problem.empty())
            return problem;
        layer.thicknessMm = value;
        return {};
    }
    if (std::string problem = PermittivityProblem(key, value); !problem.empty())
        return problem;
    layer.relativePermittivity = value;
    return {};
}

// The cover's entry of "cover.N.MEMBER" (N from 1), or nullptr past the
// sensor's layers.
DielectricLayer* CoverLayer(Sensor& sensor, std::string_view key, std::string_view& member)
{
    const std::string_view rest = key.substr(std::string_view("cover.").size());
    // The key needs its second dot, as SweepKeyName makes sure. "cover.2.er" leaves "2.er", so n
    // is 2, member "er" and the result sensor.cover[1]. A number that cannot be read leaves n at
    // 0, which gives nullptr.
    const std::size_t dot = rest.find('.');
    std::size_t n = 0;
    std::from_chars(rest.data(), rest.data() + dot, n);
    member = rest.substr(dot + 1);
    return n >= 1 && n <= sensor.cover.size() ? &sensor.cover[n - 1] : nullptr;
}

} // namespace

std::string SetSensorSweepValue(Sensor& sensor, const std::string& key, double value)
{
    if (key == "pitch_mm")
        return "pitch_mm: a pattern file's cell size; a sensor file's shapes are drawn in "
               "millimetres";
    if (key == "margin_mm") {
        if (std::string problem = LengthProblem("margin_mm", value); !problem.empty())
            return problem;
        sensor.marginMm = value;
        return {};
    }
    if (key == "substrate.thickness_mm" || key == "substrate.er")
        return SetLayer(sensor.substrate, key, key.substr(key.find('.') + 1), value);
    if (key.starts_with("cover.")) {
        std::string_view member;
        DielectricLayer* layer = CoverLayer(sensor, key, member);
        if (layer == nullptr)
            return key + ": the sensor's cover has " + std::to_string(sensor.cover.size())
                + (sensor.cover.size() == 1 ? " layer" : " layers");
        return SetLayer(*layer, key, member, value);
    }
    if (key.starts_with("finger.")) {
        if (!sensor.finger)
            return key + ": the sensor file has no [finger]";
        quorvane::sensor::Finger& finger = *sensor.finger;
        if (key == "finger.diameter_mm") {
            if (std::string problem = LengthProblem(key.c_str(), value); !problem.empty())
                return problem;
            finger.diameterMm = value;
            return {};
        }
        if (key == "finger.hover_mm") {
            // Zero skips the length check: the finger then does not hover.
            if (value != 0.0)
                if (std::string problem = LengthProblem(key.c_str(), value); !problem.empty())
                    return problem;
            finger.hoverMm = value;
            return {};
        }
        if (key == "finger.body_pf") {
            const FingerModel model { FingerModel::Kind::Body, value };
            // The model is judged before it is stored, so a refused value leaves the old one.
            if (std::string problem = FingerModelProblem(model); !problem.empty())
                return key + ": " + problem;
            finger.model = model;
            return {};
        }
    }
    // An unknown key under "finger." also falls through to here.
    return key + ": not a setting of a sensor file";
}
