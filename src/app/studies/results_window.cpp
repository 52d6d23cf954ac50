#include "app/studies/results_window.h"

#include "app/shell/main_window.h"
#include "app/shell/window_status.h"
#include "app/studies/capacitance_study.h"
#include "app/studies/finger_scan_run.h"
#include "app/studies/finger_scan_studies.h"
#include "app/studies/setting_lines.h"
#include "app/studies/view_menu.h"
#include "base/shown_number.h"
#include "calc/refusal_text.h"
#include "physics/capacitance_summary.h"
#include "render/map_painting.h"
#include "study/finger_stamp.h"
#include "study/linearity.h"
#include "study/position_mm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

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

ResultLine Note(const QString& text)
{
    return ResultLine { QString(), text, QString(), QString() };
}

void AddLines(ResultSection& section, const std::vector<ResultLine>& lines)
{
    section.lines.insert(section.lines.end(), lines.begin(), lines.end());
}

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
    const Figures& f = run->report.figures;
    QString rate = QString::fromStdString(f.label17);
    rate.chop(1); // the label's "%" goes to the unit
    const QString relative = QStringLiteral("relative");
    section.lines.push_back({ QStringLiteral("rate of change of the Cin–Cdrv capacitance"), rate,
        QStringLiteral("%"), {} });
    section.lines.push_back(
        { QStringLiteral("sensitivity"), QString::fromStdString(f.label28), relative, {} });
    section.lines.push_back(
        { QStringLiteral("drive coupling"), QString::fromStdString(f.label29), relative, {} });
    const char* passes[] = { "without the finger", "with the finger" };
    for (int k = 0; k < 2; ++k) {
        section.lines.push_back({ QStringLiteral("pass result %1").arg(passes[k]),
            Number(run->report.passResult[k]), relative, {} });
        if (const auto& lines = run->report.passes[k])
            section.lines.push_back({ QStringLiteral("lines ending on Cdrv %1").arg(passes[k]),
                QString::number(lines->cdrv), QStringLiteral("lines"), {} });
    }
    section.lines.push_back(
        { QStringLiteral("run time"), Number(run->seconds), QStringLiteral("s"), {} });
    return section;
}

ResultSection FieldSolveSection(const std::optional<CapacitanceFigures>& figures)
{
    ResultSection section { QStringLiteral("Field solve (Study > Capacitance)"), {} };
    if (!figures) {
        section.lines.push_back(Note(QStringLiteral("not solved on this layout")));
        return section;
    }
    for (const auto& [shown, copied] : CapacitanceFigureTable(*figures))
        section.lines.push_back(
            { FromStd(shown.name), FromStd(shown.value), FromStd(shown.unit), FromStd(shown.error),
                FromStd(copied.value), FromStd(copied.unit), FromStd(copied.error) });
    const std::string warning = ErrorWarning(*figures);
    if (!warning.empty())
        section.lines.push_back(Note(QString::fromStdString(warning)));
    AddLines(section,
        SettingLines(figures->setting, QStringLiteral("centred on the layout's Finger cells")));
    return section;
}

// The figures every scan has: its positions and, with field solves, the
// setting and Cm without the finger.
void AddScanLines(ResultSection& section, const FingerScanStudies::ScanStudy& study)
{
    const ScanHeader& header = study.header;
    section.lines.push_back({ QStringLiteral("positions done"),
        QStringLiteral("%1 of %2").arg(study.rows.size()).arg(header.positions),
        QStringLiteral("positions"), {} });
    if (!header.capacitance)
        return;
    section.lines.push_back(Note(
        QStringLiteral("field solve: ") + FieldSettingsText(header.capacitance->settings.setting)));
    section.lines.push_back(
        { QStringLiteral("Cm without the finger"), Number(header.capacitance->cm0, 3),
            QStringLiteral("fF"), QString::fromStdString(ErrorText(header.capacitance->cm0Error)),
            Plain(header.capacitance->cm0), QStringLiteral("fF"),
            Plain(header.capacitance->cm0Error) });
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
    const bool roundFinger
        = study.header.capacitance && study.header.capacitance->settings.setting.fingerDisc;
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
    const auto bySize = [](const ScanRow* a, const ScanRow* b) {
        return std::fabs(MapValue(*a)) < std::fabs(MapValue(*b));
    };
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

ResultSection MapSection(const std::optional<FingerScanStudies::ScanStudy>& study)
{
    ResultSection section { QStringLiteral("Finger scan (Study > Finger Scan)"), {} };
    if (!study) {
        section.lines.push_back(Note(QStringLiteral("no scan on this layout")));
        return section;
    }
    AddScanLines(section, *study);
    AddMapExtremes(section, *study);
    return section;
}

ResultSection LinearitySection(const std::optional<FingerScanStudies::ScanStudy>& study)
{
    ResultSection section { QStringLiteral("Slider linearity (Study > Slider Linearity)"), {} };
    if (!study) {
        section.lines.push_back(Note(QStringLiteral("no study on this layout")));
        return section;
    }
    const auto summary = LinearityOfRows(study->rows);
    if (!summary) {
        section.lines.push_back(Note(QStringLiteral("no position was reported")));
        AddScanLines(section, *study);
        return section;
    }
    if (study->header.capacitance)
        section.lines.push_back(Note(QStringLiteral(
            "reported positions: the channels' centroid weighted by their |ΔCm| (fF)")));
    const double pitchMm = PitchMmOf(study->header);
    for (const auto& [name, cells] : { std::pair { "max error", summary->maxError },
             std::pair { "RMS error", summary->rmsError } }) {
        const QString millimetres = QStringLiteral("mm (%1 mm a cell)").arg(pitchMm);
        section.lines.push_back({ QString::fromLatin1(name), Number(cells * pitchMm, 3),
            millimetres, {}, Plain(cells * pitchMm), millimetres });
        section.lines.push_back({ QString::fromLatin1(name), Number(cells, 3),
            QStringLiteral("cells"), {}, Plain(cells), QStringLiteral("cells") });
        section.lines.push_back({ QString::fromLatin1(name), Number(cells * ScaleUnitsPerCell, 3),
            QStringLiteral("scale units"), {}, Plain(cells * ScaleUnitsPerCell),
            QStringLiteral("scale units") });
    }
    AddScanLines(section, *study);
    if (study->header.capacitance)
        AddMapExtremes(section, *study);
    return section;
}

} // namespace

ResultsWindow::ResultsWindow(
    MainWindow& window, const CapacitanceStudy& capacitance, const FingerScanStudies& scans)
    : QDialog(&window)
    , window_(window)
    , capacitance_(capacitance)
    , scans_(scans)
    , tree_(new QTreeWidget)
{
    setObjectName(QStringLiteral("resultsWindow"));
    setWindowTitle(QStringLiteral("Results"));
    tree_->setColumnCount(4);
    tree_->setHeaderLabels({ QStringLiteral("Figure"), QStringLiteral("Value"),
        QStringLiteral("Unit"), QStringLiteral("Estimated error") });
    tree_->setRootIsDecorated(false);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::NoFocus);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    connect(
        copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(Text()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_);
    layout->addWidget(buttons);

    // Each run's end, each load: the figures change.
    TForm1& form = window.Form();
    connect(&form, &TForm1::runLockChanged, this, [this](bool locked) {
        if (!locked)
            Refresh();
    });
    connect(&form, &TForm1::runFinished, this, [this] { Refresh(); });
    // A study's figures are kept after its locks are undone.
    connect(&scans, &FingerScanStudies::scanFinished, this, [this] { Refresh(); });
    connect(&form, &TForm1::patternReplaced, this, [this] { Refresh(); });
    Refresh();
}

std::vector<ResultSection> ResultsWindow::Sections() const
{
    return { PointChargeSection(window_.Status().LastRun()),
        FieldSolveSection(capacitance_.Figures()), LinearitySection(scans_.LastLinearity()),
        MapSection(scans_.LastMap()) };
}

QString ResultsWindow::Text() const
{
    QString text = QStringLiteral("Figure\tValue\tUnit\tEstimated error (relative)\n");
    for (const ResultSection& section : Sections()) {
        text += section.title + u'\n';
        for (const ResultLine& line : section.lines) {
            const bool copied = !line.copiedValue.isEmpty();
            text += QStringList { line.name, copied ? line.copiedValue : line.value,
                copied ? line.copiedUnit : line.unit, copied ? line.copiedError : line.error }
                        .join(u'\t')
                + u'\n';
        }
    }
    return text;
}

void ResultsWindow::Refresh()
{
    const QString file = window_.CurrentFile();
    setWindowTitle(
        QStringLiteral("Results — %1")
            .arg(file.isEmpty() ? QStringLiteral("untitled") : QFileInfo(file).fileName()));
    tree_->clear();
    // The columns fit the figures; a note spans the row and may be cut.
    const QFontMetrics metrics = tree_->fontMetrics();
    int widths[4] = {};
    for (int column = 0; column < 4; ++column)
        widths[column] = metrics.horizontalAdvance(tree_->headerItem()->text(column)) + 24;
    for (const ResultSection& section : Sections()) {
        auto* heading = new QTreeWidgetItem(tree_, { section.title });
        heading->setFirstColumnSpanned(true);
        QFont bold = heading->font(0);
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const ResultLine& line : section.lines) {
            if (line.name.isEmpty()) {
                auto* note = new QTreeWidgetItem(tree_, { QStringLiteral("   ") + line.value });
                note->setFirstColumnSpanned(true);
                continue;
            }
            const QStringList texts { line.name, line.value, line.unit, line.error };
            auto* item = new QTreeWidgetItem(tree_, texts);
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            for (int column = 0; column < 4; ++column)
                widths[column]
                    = std::max(widths[column], metrics.horizontalAdvance(texts[column]) + 24);
        }
    }
    int total = 0;
    for (int column = 0; column < 4; ++column) {
        tree_->setColumnWidth(column, widths[column]);
        total += widths[column];
    }
    tree_->setMinimumWidth(total + 2 * tree_->frameWidth() + 20);
    // Tall enough for every line without scrolling, within reason.
    const int lines = tree_->topLevelItemCount();
    const int rowHeight = lines > 0 ? tree_->sizeHintForRow(0) : metrics.height();
    tree_->setMinimumHeight(
        std::min(720, tree_->header()->sizeHint().height() + lines * rowHeight + 24));
    adjustSize();
}

void ResultsWindow::AddTo(
    MainWindow& window, const CapacitanceStudy& capacitance, const FingerScanStudies& scans)
{
    auto* results = new ResultsWindow(window, capacitance, scans);
    // The View menu's first entry.
    QMenu* view = ViewMenu(window);
    auto* show = new QAction(QStringLiteral("&Results…"), view);
    view->insertAction(view->actions().value(0), show);
    QObject::connect(show, &QAction::triggered, results, [results] {
        results->show();
        results->raise();
        results->activateWindow();
    });
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    show->setObjectName(QStringLiteral("showResults"));
}
