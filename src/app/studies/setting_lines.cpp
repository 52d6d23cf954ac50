/*
 * Turns a field solve's setting into Results rows of name, value and unit. Layers and finger are
 * composed into one text with the units inside, so their unit column stays empty.
 */
#include "app/studies/setting_lines.h"

#include "physics/solver_revision.h"

#include <QLocale>

namespace {

// The fewest digits that read back as the same double: 35.0 gives 35, and 0.035 stays 0.035.
QString Shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString LayerText(const DielectricLayer& layer)
{
    return QStringLiteral("%1 mm, εr %2")
        .arg(Shortest(layer.thicknessMm), Shortest(layer.relativePermittivity));
}

// roundAt matters only with a disc, as in "round 8 mm at each position".
QString FingerLine(const FieldSolveSetting& setting, const QString& roundAt)
{
    const QString model = QString::fromStdString(FingerModelText(setting.fingerModel));
    if (!setting.fingerDisc)
        return model + QStringLiteral(", the layout's Finger cells");
    return QStringLiteral("%1, round %2 mm %3")
        .arg(model, Shortest(setting.fingerDisc->diameterMm), roundAt);
}

} // namespace

std::vector<ResultLine> SettingLines(const FieldSolveSetting& setting, const QString& roundAt)
{
    const StackUp& s = setting.stackUp;
    // The revision is passed with its length, so it needs no terminating null.
    return { { QStringLiteral("pitch"), Shortest(s.pitchMm), QStringLiteral("mm"), {} },
        { QStringLiteral("margin"), Shortest(s.marginMm), QStringLiteral("mm"), {} },
        { QStringLiteral("substrate"), LayerText(s.substrate), {}, {} },
        { QStringLiteral("cover"), LayerText(s.cover), {}, {} },
        { QStringLiteral("finger"), FingerLine(setting, roundAt), {}, {} },
        { QStringLiteral("mesh level"), QString::number(s.refinement), {}, {} },
        { QStringLiteral("solver revision"),
            QString::fromUtf8(SolverRevision.data(), static_cast<qsizetype>(SolverRevision.size())),
            {}, {} } };
}
