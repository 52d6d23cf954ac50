/*
 * Turns the outcome of a run or study into a titled list of lines for display and for copying. A
 * figure with decimals is given twice, rounded for the reader and through ShownNumber for scripts,
 * while counts and notes leave the copied fields empty. The sections that take an optional answer
 * an empty one with a single note, so a caller can ask for them without checking first. The
 * helpers append to the section they are handed, so the order of the calls is the order of the
 * lines.
 */
#include "app/studies/result_sections.h"

#include "app/studies/setting_lines.h"
#include "base/shown_number.h"
#include "calc/refusal_text.h"
#include "physics/capacitance_summary.h"
#include "render/map_painting.h"
#include "sensor_solve/pair_figures.h"
#include "study/finger_stamp.h"
#include "study/linearity.h"
#include "study/position_mm.h"

#include <algorithm>
#include <cmath>

namespace {

// Fixed notation with a decimal point whatever the user's locale: 0.12345 with 3 decimals gives
// "0.123", and a small value never turns into an exponent.
QString Number(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals);
}

// A number as Copy gives it (ResultLine).
QString Plain(double value)
{
    return QString::fromStdString(quorvane::ShownNumber(value));
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// The empty name is what marks a note for ResultsWindow::ShowSections, which then lets the text
// span the row; a note given a name would be listed as a figure.
ResultLine Note(const QString& text)
{
    return ResultLine { QString(), text, QString(), QString() };
}

void AddLines(ResultSection& section, const std::vector<ResultLine>& lines)
{
    section.lines.insert(section.lines.end(), lines.begin(), lines.end());
}

// The figures every scan has: its positions and, with field solves, the
// setting and Cm without the finger.
void AddScanLines(
    ResultSection& section, const FingerScanStudies::ScanStudy& study, bool withSetting)
{
    const ScanHeader& header = study.header;
    // Rows held against the header's number of positions, as "12 of 40"; being text, it has no
    // copied value.
    section.lines.push_back({ QStringLiteral("positions done"),
        QStringLiteral("%1 of %2").arg(study.rows.size()).arg(header.positions),
        QStringLiteral("positions"), {} });
    // Without field solves there is no Cm to give, so the section ends here whatever withSetting
    // says.
    if (!header.capacitance)
        return;
    if (withSetting)
        section.lines.push_back(Note(QStringLiteral("field solve: ")
            + FieldSettingsText(header.capacitance->settings.setting)));
    // cm0Error is relative, not in fF: ErrorText words it for the reader and the copied field
    // takes the bare number.
    section.lines.push_back(
        { QStringLiteral("Cm without the finger"), Number(header.capacitance->cm0, 3),
            QStringLiteral("fF"), QString::fromStdString(ErrorText(header.capacitance->cm0Error)),
            Plain(header.capacitance->cm0), QStringLiteral("fF"),
            Plain(header.capacitance->cm0Error) });
    if (withSetting)
        AddLines(section,
            SettingLines(header.capacitance->settings.setting, QStringLiteral("at each position")));
}

// The strongest response a map shows (the whole Cin's ΔCm or rate of
// change, by size) and the weakest over the sensing electrodes' own cells
// (positions where the finger's footprint covers Cin: a finger anywhere on
// the button must be seen, not at the rectangle's corner), each with its
// place and, for a field solve, its estimated error.
// Positions where no finger stood (its cells all on electrodes) respond
// with nothing and are left out.
void AddMapExtremes(ResultSection& section, const FingerScanStudies::ScanStudy& study)
{
    // With a round finger in the field solve every row counts, even one whose placed is 0;
    // otherwise such a row is dropped.
    const bool roundFinger
        = study.header.capacitance && study.header.capacitance->settings.setting.fingerDisc;
    // Both lists point into study.rows, which stays unchanged until the lines are built. onSense
    // is a part of touched, so an empty touched means that both are empty.
    std::vector<const ScanRow*> touched;
    std::vector<const ScanRow*> onSense;
    for (const ScanRow& row : study.rows)
        if (row.placed > 0 || roundFinger) {
            touched.push_back(&row);
            if (CellsUnderStamp(study.header.layout, study.header.stamp, row.column, row.row, Cin)
                > 0)
                onSense.push_back(&row);
        }
    if (touched.empty())
        return;
    // Compares sizes without their sign: -0.8 counts as stronger than 0.5. The line built below
    // still shows the signed value.
    const auto bySize = [](const ScanRow* a, const ScanRow* b) {
        return std::fabs(MapValue(*a)) < std::fabs(MapValue(*b));
    };
    // Dereferencing the result of max_element needs a non-empty list, which the return above
    // ensures; the weakest has its own check below.
    std::vector<std::pair<QString, const ScanRow*>> extremes { { QStringLiteral("strongest"),
        *std::max_element(touched.begin(), touched.end(), bySize) } };
    if (!onSense.empty())
        extremes.emplace_back(QStringLiteral("weakest over Cin"),
            *std::min_element(onSense.begin(), onSense.end(), bySize));
    const MapQuantity quantity = MapQuantityOf(study.header);
    const double pitchMm = PitchMmOf(study.header);
    if (onSense.empty())
        section.lines.push_back(Note(
            QStringLiteral("%1, weakest over Cin: no position over Cin").arg(quantity.caption)));
    // One and the same row can be both strongest and weakest, when it is the sole one over Cin. A
    // row without a field solve leaves both error fields empty.
    for (const auto& [name, row] : extremes)
        section.lines.push_back(
            { QStringLiteral("%1, %2 (finger at %3)")
                    .arg(quantity.caption, name,
                        QString::fromStdString(PositionText(row->column, row->row, pitchMm))),
                Number(MapValue(*row), 3), quantity.unit,
                row->capacitance ? QString::fromStdString(ErrorText(row->capacitance->deltaError))
                                 : QString(),
                Plain(MapValue(*row)), quantity.unit,
                row->capacitance ? Plain(row->capacitance->deltaError) : QString() });
}

} // namespace

// Neither a skipped run nor a report with messages ends the section: the notes come first and the
// figures follow, so the reader meets the caveat before the numbers.
ResultSection PointChargeSection(const std::optional<LastRunOfLayout>& run)
{
    ResultSection section { QStringLiteral("Start Cal (point charges)"), {} };
    if (!run) {
        section.lines.push_back(Note(QStringLiteral("not run on this layout")));
        return section;
    }
    if (run->skipped)
        section.lines.push_back(
            Note(QStringLiteral("skipped (Skip Cal): the figures are no result")));
    if (!run->report.messages.empty())
        section.lines.push_back(Note(QString::fromStdString(RefusalText(run->report))));
    // The shown texts are the report's own labels, while the copied values come from its numeric
    // fields, so rounding in a label does not reach a script.
    const Figures& f = run->report.figures;
    QString rate = QString::fromStdString(f.label17);
    rate.chop(1); // the label's "%" goes to the unit
    const QString relative = QStringLiteral("relative");
    const QString percent = QStringLiteral("%");
    section.lines.push_back({ QStringLiteral("rate of change of the Cin–Cdrv capacitance"), rate,
        percent, {}, Plain(f.rateOfChange), percent });
    section.lines.push_back({ QStringLiteral("sensitivity"), QString::fromStdString(f.label28),
        relative, {}, Plain(f.sensitivity), relative });
    section.lines.push_back({ QStringLiteral("drive coupling"), QString::fromStdString(f.label29),
        relative, {}, Plain(f.driveCoupling), relative });
    // The names follow the index of passResult and report.passes: 0 is the pass without the
    // finger, 1 the one with it. A pass that holds no line counts gets its result but no line for
    // Cdrv.
    const char* passes[] = { "without the finger", "with the finger" };
    for (int k = 0; k < 2; ++k) {
        section.lines.push_back(
            { QStringLiteral("pass result %1").arg(passes[k]), Number(run->report.passResult[k]),
                relative, {}, Plain(run->report.passResult[k]), relative });
        if (const auto& lines = run->report.passes[k])
            section.lines.push_back({ QStringLiteral("lines ending on Cdrv %1").arg(passes[k]),
                QString::number(lines->cdrv), QStringLiteral("lines"), {} });
    }
    section.lines.push_back({ QStringLiteral("run time"), Number(run->seconds), QStringLiteral("s"),
        {}, Plain(run->seconds), QStringLiteral("s") });
    return section;
}

ResultSection FieldSolveSection(const std::optional<CapacitanceFigures>& figures, bool withSetting)
{
    ResultSection section { QStringLiteral("Field solve (Study > Capacitance)"), {} };
    if (!figures) {
        section.lines.push_back(Note(QStringLiteral("not solved on this layout")));
        return section;
    }
    // Each entry pairs two forms of one figure, the one shown and the one copied, which fill the
    // two halves of a single line.
    for (const auto& [shown, copied] : CapacitanceFigureTable(*figures))
        section.lines.push_back(
            { FromStd(shown.name), FromStd(shown.value), FromStd(shown.unit), FromStd(shown.error),
                FromStd(copied.value), FromStd(copied.unit), FromStd(copied.error) });
    const std::string warning = ErrorWarning(*figures);
    if (!warning.empty())
        section.lines.push_back(Note(QString::fromStdString(warning)));
    if (withSetting)
        AddLines(section,
            SettingLines(figures->setting, QStringLiteral("centred on the layout's Finger cells")));
    return section;
}

ResultSection MapSection(const std::optional<FingerScanStudies::ScanStudy>& study, bool withSetting)
{
    ResultSection section { QStringLiteral("Finger scan (Study > Finger Scan)"), {} };
    if (!study) {
        section.lines.push_back(Note(QStringLiteral("no scan on this layout")));
        return section;
    }
    // The positions come before the extremes; a scan in which no finger stood anywhere has the
    // former alone.
    AddScanLines(section, *study, withSetting);
    AddMapExtremes(section, *study);
    return section;
}

ResultSection LinearitySection(
    const std::optional<FingerScanStudies::ScanStudy>& study, bool withSetting)
{
    ResultSection section { QStringLiteral("Slider linearity (Study > Slider Linearity)"), {} };
    if (!study) {
        section.lines.push_back(Note(QStringLiteral("no study on this layout")));
        return section;
    }
    // No summary means that no row gave a position to judge. The scan's own lines are still added,
    // so one sees how many positions were done.
    const auto summary = LinearityOfRows(study->rows);
    if (!summary) {
        section.lines.push_back(Note(QStringLiteral("no position was reported")));
        AddScanLines(section, *study, withSetting);
        return section;
    }
    if (study->header.capacitance)
        section.lines.push_back(Note(QStringLiteral(
            "reported positions: the channels' centroid weighted by their |ΔCm| (fF)")));
    const double pitchMm = PitchMmOf(study->header);
    // The summary's errors are in cells and the pitch turns them into mm: 0.25 cells at 0.5 mm a
    // cell is shown as "0.125" with the unit "mm (0.5 mm a cell)" and again as "0.250" cells. The
    // two lines share a name and are told apart by their unit.
    for (const auto& [name, cells] : { std::pair { "max error", summary->maxError },
             std::pair { "RMS error", summary->rmsError } }) {
        const QString millimetres = QStringLiteral("mm (%1 mm a cell)").arg(pitchMm);
        section.lines.push_back({ QString::fromLatin1(name), Number(cells * pitchMm, 3),
            millimetres, {}, Plain(cells * pitchMm), millimetres });
        section.lines.push_back({ QString::fromLatin1(name), Number(cells, 3),
            QStringLiteral("cells"), {}, Plain(cells), QStringLiteral("cells") });
    }
    AddScanLines(section, *study, withSetting);
    // Unlike MapSection, the extremes are added for field solves alone.
    if (study->header.capacitance)
        AddMapExtremes(section, *study);
    return section;
}

namespace {

// A figure in fF with its estimated error, or nothing where it was not
// solved (no finger, a drive electrode's Cp).
void AddFemtofarads(ResultSection& section, const QString& name, const std::optional<double>& value,
    const std::optional<FigureError>& error)
{
    // Value and error must both be there: a value without its estimated error is left out as well,
    // so each line added here can show one.
    if (!value || !error)
        return;
    section.lines.push_back(
        { name, Number(*value, 3), QStringLiteral("fF"), FromStd(ErrorText(error->relative)),
            Plain(*value), QStringLiteral("fF"), Plain(error->relative) });
}

} // namespace

// There is no optional and no setting here. Each electrode and pair offers its possible figures in
// a fixed order and AddFemtofarads drops the missing ones, so a solve without a finger simply
// gives fewer lines.
ResultSection SensorSection(const quorvane::sensor::SensorFigures& figures, const QString& title)
{
    ResultSection section { title, {} };
    for (const quorvane::sensor::ElectrodeFigures& electrode : figures.electrodes) {
        const QString name = FromStd(electrode.name);
        AddFemtofarads(section, QStringLiteral("Cp %1").arg(name), electrode.cp, electrode.cpError);
        AddFemtofarads(section, QStringLiteral("Cp %1 with the finger").arg(name), electrode.cp1,
            electrode.cp1Error);
        AddFemtofarads(
            section, QStringLiteral("ΔCp %1").arg(name), electrode.deltaCp, electrode.deltaCpError);
    }
    for (const quorvane::sensor::PairFigures& pair : figures.pairs) {
        const QString name = FromStd(quorvane::sensor::PairName(pair));
        AddFemtofarads(section, QStringLiteral("Cm %1").arg(name), pair.cm0, pair.cm0Error);
        AddFemtofarads(
            section, QStringLiteral("Cm %1 with the finger").arg(name), pair.cm1, pair.cm1Error);
        AddFemtofarads(section, QStringLiteral("ΔCm %1").arg(name), pair.delta, pair.deltaError);
        // The ratio is a fraction shown as a percentage, 0.0312 as "3.12". The error beside it is
        // the relative error of ΔCm.
        if (pair.ratio && pair.deltaError)
            section.lines.push_back({ QStringLiteral("ΔCm/Cm0 %1").arg(name),
                Number(*pair.ratio * 100.0, 2), QStringLiteral("%"),
                FromStd(ErrorText(pair.deltaError->relative)), Plain(*pair.ratio * 100.0),
                QStringLiteral("%"), Plain(pair.deltaError->relative) });
    }
    for (const std::string& warning : figures.warnings)
        section.lines.push_back(Note(FromStd(warning)));
    return section;
}
