/*
 * Looks up and regroups solved figures without computing new ones. Values that are absent stay
 * absent in the results, so callers must handle a null pointer or an empty band.
 */
#include "sensor_solve/pair_figures.h"

#include <algorithm>

namespace quorvane::sensor {

std::string PairName(const PairFigures& pair)
{
    return pair.drive + "\u2013" + pair.sense;
}

const ElectrodeFigures* FirstSense(const SensorFigures& figures)
{
    const auto sense = std::find_if(figures.electrodes.begin(), figures.electrodes.end(),
        [](const ElectrodeFigures& e) { return e.role == Role::Sense && e.cp.has_value(); });
    // Points into figures.electrodes, so it is valid only while that vector lives unchanged.
    return sense == figures.electrodes.end() ? nullptr : &*sense;
}

CaseParts PairBands(const SensorFigures& figures, const PairFigures& pair)
{
    CaseParts parts { { pair.cm0, pair.cm0Error.relative }, std::nullopt, std::nullopt, {} };
    // A value without its error estimate gives no band.
    if (pair.cm1 && pair.cm1Error)
        parts.cm1 = Band { *pair.cm1, pair.cm1Error->relative };
    if (pair.delta && pair.deltaError)
        parts.delta = Band { *pair.delta, pair.deltaError->relative };
    for (const ElectrodeFigures& e : figures.electrodes)
        if (e.name == pair.sense && e.cp && e.cpError)
            parts.cp = Band { *e.cp, e.cpError->relative };
    return parts;
}

} // namespace quorvane::sensor
