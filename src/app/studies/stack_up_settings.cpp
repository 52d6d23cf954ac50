#include "app/studies/stack_up_settings.h"

#include "app/shell/app_settings.h"

#include <array>
#include <utility>

namespace {

struct SavedLength {
    const char* key;
    const char* name; // as the messages name it
    double& (*field)(StackUp&);
};

const std::array<SavedLength, 6> SavedLengths { {
    { "stackUp/pitchMm", "pitch", [](StackUp& s) -> double& { return s.pitchMm; } },
    { "stackUp/substrateMm", "substrate thickness",
        [](StackUp& s) -> double& { return s.substrate.thicknessMm; } },
    { "stackUp/substrateEr", "substrate relative permittivity",
        [](StackUp& s) -> double& { return s.substrate.relativePermittivity; } },
    { "stackUp/coverMm", "cover thickness",
        [](StackUp& s) -> double& { return s.cover.thicknessMm; } },
    { "stackUp/coverEr", "cover relative permittivity",
        [](StackUp& s) -> double& { return s.cover.relativePermittivity; } },
    { "stackUp/marginMm", "margin", [](StackUp& s) -> double& { return s.marginMm; } },
} };

constexpr const char* RefinementKey = "stackUp/refinement";
// "grounded", "floating" or "body:PF", as quorvane-calc's --finger-model.
constexpr const char* FingerModelKey = "stackUp/fingerModel";
// A round finger's diameter; 0 for the layout's Finger cells.
constexpr const char* FingerMmKey = "stackUp/fingerMm";

// The saved number under key into value, which keeps its default when
// nothing is saved; false when something else is saved there (the settings
// file is plain text that anyone may edit).
bool Read(
    const QSettings& settings, const char* key, const char* name, double& value, QString& problem)
{
    const QVariant saved = settings.value(QLatin1String(key));
    if (!saved.isValid())
        return true;
    bool ok = false;
    const double read = saved.toDouble(&ok);
    if (!ok) {
        // Cut when long: the settings file is anyone's to edit.
        problem = QStringLiteral("The saved %1 is not a number: %2.")
                      .arg(QLatin1String(name),
                          QString::fromStdString(QuotedValue(saved.toString().toStdString())));
        return false;
    }
    value = read;
    return true;
}

// The saved finger into setting; the reason when it is refused.
QString ReadFinger(const QSettings& settings, FieldSolveSetting& setting)
{
    const QVariant model = settings.value(QLatin1String(FingerModelKey));
    if (model.isValid()) {
        const ParsedFingerModel parsed = ParseFingerModel(model.toString().toStdString());
        if (!parsed.problem.empty())
            return QStringLiteral("The saved finger model is refused: %1.")
                .arg(QString::fromStdString(parsed.problem));
        setting.fingerModel = parsed.model;
    }
    double diameter = 0.0;
    QString problem;
    if (!Read(settings, FingerMmKey, "round finger's diameter", diameter, problem))
        return problem;
    if (diameter == 0.0)
        return {};
    if (const std::string refused = FingerDiscProblem(diameter); !refused.empty())
        return QStringLiteral("The saved finger is refused: %1.")
            .arg(QString::fromStdString(refused));
    setting.fingerDisc = FingerDisc { .diameterMm = diameter, .centreMm = {} };
    return {};
}

} // namespace

SavedStackUp LoadStackUp()
{
    const QSettings settings = AppSettings();
    SavedStackUp saved;
    StackUp s;
    for (const SavedLength& length : SavedLengths)
        if (!Read(settings, length.key, length.name, length.field(s), saved.problem))
            return saved;
    double refinement = s.refinement;
    if (!Read(settings, RefinementKey, "refinement", refinement, saved.problem))
        return saved;
    // Judged as read, before it becomes an int: a saved 2.5, 1e300 or nan is
    // refused rather than converted.
    std::string problem = RefinementProblem(refinement);
    if (problem.empty()) {
        s.refinement = static_cast<int>(refinement);
        problem = ValidateStackUp(s, SolveMemoryBudget());
    }
    saved.problem = QString::fromStdString(problem);
    if (!problem.empty())
        return saved;
    FieldSolveSetting setting { .stackUp = s };
    saved.problem = ReadFinger(settings, setting);
    if (saved.problem.isEmpty())
        static_cast<FieldSolveSetting&>(saved) = setting;
    return saved;
}

namespace {

void SetStackUp(QSettings& settings, const StackUp& s)
{
    StackUp copy = s;
    for (const SavedLength& length : SavedLengths)
        settings.setValue(QLatin1String(length.key), length.field(copy));
    settings.setValue(QLatin1String(RefinementKey), s.refinement);
}

} // namespace

QString SaveStackUp(const StackUp& s)
{
    QSettings settings = AppSettings();
    SetStackUp(settings, s);
    return WriteAppSettings(settings);
}

QString SaveStackUp(const FieldSolveSetting& setting)
{
    QSettings settings = AppSettings();
    SetStackUp(settings, setting.stackUp);
    settings.setValue(QLatin1String(FingerModelKey),
        QString::fromStdString(FingerModelText(setting.fingerModel)));
    settings.setValue(
        QLatin1String(FingerMmKey), setting.fingerDisc ? setting.fingerDisc->diameterMm : 0.0);
    return WriteAppSettings(settings);
}

CapacitanceRequest FieldSolveRequest(
    const FieldSolveSetting& setting, std::function<bool()> cancelled)
{
    return { .setting = setting, .cancelled = std::move(cancelled) };
}
