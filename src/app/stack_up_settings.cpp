/*
 * Stores the stack-up as separate values under the "stackUp/" prefix and reads them back with a
 * default for each. Saving writes without checking; the check happens on loading, so callers of
 * the load get either a stack-up that passed it or the defaults. The key strings in both functions
 * must stay identical, or a saved value is silently replaced by its default.
 */
#include "app/stack_up_settings.h"

#include <QSettings>

namespace {

QSettings Settings()
{
    return QSettings(QStringLiteral("Quorvane"), QStringLiteral("quorvane"));
}

double Read(const QSettings& settings, const char* key, double fallback)
{
    // The flag tells a stored 0 from a key that is missing or holds no number; only the latter two
    // take the fallback.
    bool ok = false;
    const double value = settings.value(QLatin1String(key)).toDouble(&ok);
    return ok ? value : fallback;
}

} // namespace

StackUp LoadStackUp()
{
    const QSettings settings = Settings();
    const StackUp defaults;
    StackUp s;
    s.pitchMm = Read(settings, "stackUp/pitchMm", defaults.pitchMm);
    s.substrate.thicknessMm = Read(settings, "stackUp/substrateMm", defaults.substrate.thicknessMm);
    s.substrate.relativePermittivity
        = Read(settings, "stackUp/substrateEr", defaults.substrate.relativePermittivity);
    s.cover.thicknessMm = Read(settings, "stackUp/coverMm", defaults.cover.thicknessMm);
    s.cover.relativePermittivity
        = Read(settings, "stackUp/coverEr", defaults.cover.relativePermittivity);
    s.marginMm = Read(settings, "stackUp/marginMm", defaults.marginMm);
    s.refinement = static_cast<int>(Read(settings, "stackUp/refinement", defaults.refinement));
    // An empty validation result means no objection. One rejected value discards all seven, so
    // stored and default values are not mixed after a failed check.
    return ValidateStackUp(s, SolveMemoryBudget()).empty() ? s : defaults;
}

void SaveStackUp(const StackUp& s)
{
    QSettings settings = Settings();
    settings.setValue(QStringLiteral("stackUp/pitchMm"), s.pitchMm);
    settings.setValue(QStringLiteral("stackUp/substrateMm"), s.substrate.thicknessMm);
    settings.setValue(QStringLiteral("stackUp/substrateEr"), s.substrate.relativePermittivity);
    settings.setValue(QStringLiteral("stackUp/coverMm"), s.cover.thicknessMm);
    settings.setValue(QStringLiteral("stackUp/coverEr"), s.cover.relativePermittivity);
    settings.setValue(QStringLiteral("stackUp/marginMm"), s.marginMm);
    settings.setValue(QStringLiteral("stackUp/refinement"), s.refinement);
}
