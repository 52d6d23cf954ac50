/*
 * Builds the settings dialog of a scan and keeps its texts in step with its fields. The fields
 * hold the state: Cells(), Stamp() and Request() read them afresh, while solveBytes_ and
 * defaultCells_ are carried over from one change to the next. A change of figures runs down a
 * fixed chain: solve size, finger controls, default area, then positions, millimetres and, for a
 * line, the warning. The constructor follows the same dependencies, so the finger is chosen before
 * the default area is worked out.
 */
#include "app/studies/study_dialog.h"

#include "app/studies/field_solve_choice.h"
#include "pattern/pattern_grid.h"
#include "study/finger_fit.h"
#include "study/linearity.h"
#include "study/position_mm.h"
#include "study/scan_area.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>

namespace {

// The cells a finger reaches from its anchor: the stamp's farthest cell
// along a row or a column.
int FingerRadiusCells(const FingerStamp& stamp)
{
    // An empty stamp gives 0. Offsets may lie on either side of the anchor, hence abs: cells from
    // dc -2 to 1 on one row give 2.
    int radius = 0;
    for (const CellOffset& cell : stamp)
        radius = std::max({ radius, std::abs(cell.dc), std::abs(cell.dr) });
    return radius;
}

QSpinBox* SpinBox(int low, int high, int value)
{
    auto* box = new QSpinBox;
    // The range goes first, since a new QSpinBox spans 0 to 99 and setValue clamps: 120 set before
    // setRange(0, 199) would stay at 99.
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// "column [ ] row [ ] x 12.25 mm, y 14.75 mm" for one end of the line or
// corner of the rectangle.
QWidget* CellPicker(QSpinBox* column, QSpinBox* row, QLabel* millimetres)
{
    // Nothing here gets a parent by hand: the layout hands the boxes and labels to this widget,
    // and the dialog's form takes the widget.
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("column")));
    layout->addWidget(column);
    layout->addWidget(new QLabel(QStringLiteral("row")));
    layout->addWidget(row);
    layout->addWidget(millimetres);
    return widget;
}

// "1 worker", "15 workers".
QString Counted(int count, const QString& thing)
{
    // Zero takes the plural too, "0 positions". The s is simply appended, so thing must be a word
    // with a regular plural.
    return count == 1 ? QStringLiteral("1 ") + thing
                      : QStringLiteral("%1 %2s").arg(count).arg(thing);
}

// "x 12.25 mm, y 14.75 mm": the cell's centre at the stack-up's pitch.
QString CentreText(int column, int row, double pitchMm)
{
    const PositionMm at = CellCentreMm(column, row, pitchMm);
    return QStringLiteral("x %1 mm, y %2 mm")
        .arg(QString::fromStdString(MmText(at.x)), QString::fromStdString(MmText(at.y)));
}

} // namespace

StudyDialog::StudyDialog(
    QWidget* parent, ScanShape shape, const PatternGridData& layout, const MeasuredTimes& times)
    : QDialog(parent)
    , shape_(shape)
    , figures_(new FieldSolveChoice)
    , layoutFinger_(new QRadioButton(QStringLiteral("The layout's finger")))
    , roundFinger_(new QRadioButton(QStringLiteral("A round finger of")))
    , fingerSize_(SpinBox(1, 20, 4))
    , step_(SpinBox(1, 40, shape == ScanShape::Line ? 1 : 2))
    , base_(BaseLayout(layout))
    , layoutStamp_(StampOfFingerCells(layout))
    , placedWarning_(new QLabel)
    , positions_(new QLabel)
    , stepMm_(new QLabel)
    , times_(times)
    , hasFinger_(std::find(layout.cells.begin(), layout.cells.end(), Finger) != layout.cells.end())
{
    setWindowTitle(shape == ScanShape::Line ? QStringLiteral("Slider Linearity")
                                            : QStringLiteral("Finger Scan"));
    layoutFinger_->setObjectName(QStringLiteral("layoutFinger"));
    roundFinger_->setObjectName(QStringLiteral("roundFinger"));
    fingerSize_->setObjectName(QStringLiteral("fingerSize"));
    step_->setObjectName(QStringLiteral("step"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Figures:"), figures_);
    // The two lie in different rows, so under different parents: one group
    // makes them exclusive.
    auto* fingers = new QButtonGroup(this);
    fingers->addButton(layoutFinger_);
    fingers->addButton(roundFinger_);
    (hasFinger_ ? layoutFinger_ : roundFinger_)->setChecked(true);
    UpdateFinger();
    auto* round = new QWidget;
    auto* roundLayout = new QHBoxLayout(round);
    roundLayout->setContentsMargins(0, 0, 0, 0);
    roundLayout->addWidget(roundFinger_);
    roundLayout->addWidget(fingerSize_);
    roundLayout->addWidget(new QLabel(QStringLiteral("cells")));
    form->addRow(QStringLiteral("Finger:"), layoutFinger_);
    form->addRow(QString(), round);
    auto* step = new QWidget;
    auto* stepLayout = new QHBoxLayout(step);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    stepLayout->addWidget(step_);
    stepLayout->addWidget(stepMm_);
    form->addRow(QStringLiteral("Step (cells):"), step);
    const bool line = shape == ScanShape::Line;
    // DefaultCells() goes through Stamp(), which reads the figures, the radio buttons and
    // fingerSize_, so the choice of finger has to stand by now. The result is kept to tell later
    // whether the area was edited.
    defaultCells_ = DefaultCells();
    const int defaults[4]
        = { defaultCells_.c0, defaultCells_.r0, defaultCells_.c1, defaultCells_.r1 };
    // Even k are columns and odd k rows, in the order c0, r0, c1, r1 that Cells() and SetCells()
    // share.
    for (int k = 0; k < 4; ++k)
        ends_[k] = SpinBox(0, k % 2 == 0 ? GridColumns - 1 : VisibleRows - 1, defaults[k]);
    for (int k = 0; k < 2; ++k)
        endsMm_[k] = new QLabel;
    endsMm_[0]->setObjectName(QStringLiteral("firstEndMm"));
    endsMm_[1]->setObjectName(QStringLiteral("secondEndMm"));
    stepMm_->setObjectName(QStringLiteral("stepMm"));
    form->addRow(line ? QStringLiteral("From:") : QStringLiteral("Top left:"),
        CellPicker(ends_[0], ends_[1], endsMm_[0]));
    form->addRow(line ? QStringLiteral("To:") : QStringLiteral("Bottom right:"),
        CellPicker(ends_[2], ends_[3], endsMm_[1]));
    positions_->setObjectName(QStringLiteral("positions"));
    positions_->setWordWrap(true);
    // TimeText() works from solveBytes_, so it is set before the first UpdatePositions().
    UpdateSolveBytes();
    form->addRow(QStringLiteral("Positions:"), positions_);
    // Connected only now that all four ends exist: the slots read them and would meet null
    // pointers earlier.
    for (QSpinBox* box : { ends_[0], ends_[1], ends_[2], ends_[3], step_ }) {
        connect(box, &QSpinBox::valueChanged, this, &StudyDialog::UpdatePositions);
        connect(box, &QSpinBox::valueChanged, this, &StudyDialog::UpdateMillimetres);
    }
    UpdateMillimetres();
    // A finger of another size or the field solve's round one: the default
    // area follows while it has not been edited.
    connect(fingerSize_, &QSpinBox::valueChanged, this, &StudyDialog::FollowDefaultCells);
    // The two buttons exclude each other, so the toggled signal of one reports a switch either
    // way.
    connect(layoutFinger_, &QRadioButton::toggled, this, &StudyDialog::FollowDefaultCells);
    UpdatePositions();
    if (line) {
        placedWarning_->setObjectName(QStringLiteral("placedWarning"));
        placedWarning_->setWordWrap(true);
        placedWarning_->setStyleSheet(QStringLiteral("color: #a00000"));
        // The row gives the label its parent. UpdatePlacedWarning() may unhide it, and a label
        // without a parent would open as a window of its own, so calls to it stay behind the
        // checks for a line.
        form->addRow(placedWarning_);
        // Slots run in the order of their connection: for fingerSize_ the default area has moved
        // before the warning is worked out.
        for (QSpinBox* box : { ends_[0], ends_[1], ends_[2], ends_[3], step_, fingerSize_ })
            connect(box, &QSpinBox::valueChanged, this, &StudyDialog::UpdatePlacedWarning);
        connect(layoutFinger_, &QRadioButton::toggled, this, &StudyDialog::UpdatePlacedWarning);
        UpdatePlacedWarning();
    }
    // The solve size comes first because moving the area already refreshes the positions text
    // through valueChanged. UpdatePositions() is still called by itself: an edited area stays put,
    // yet its time depends on the figures.
    figures_->OnChange([this, line] {
        UpdateSolveBytes();
        UpdateFinger();
        FollowDefaultCells();
        UpdatePositions();
        UpdateMillimetres(); // another stack-up, another pitch
        if (line)
            UpdatePlacedWarning();
    });
    auto* pick = new QPushButton(line ? QStringLiteral("Pick on Layout (drag from end to end)")
                                      : QStringLiteral("Pick on Layout (drag a rectangle)"));
    pick->setObjectName(QStringLiteral("pickOnLayout"));
    // In a dialog a push button is autoDefault unless told otherwise, so Enter could press this
    // one instead of OK.
    pick->setAutoDefault(false);
    // Ends exec() with 2, distinct from QDialog's Rejected (0) and Accepted (1).
    connect(pick, &QPushButton::clicked, this, [this] { done(PickOnLayout); });
    form->addRow(QString(), pick);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString StudyDialog::RememberChoices() const
{
    return figures_->Remember();
}

FingerStamp StudyDialog::Stamp() const
{
    // The stack-up's round finger overrides the radio buttons and the size in cells. It is given
    // in millimetres, so the pitch is needed to turn it into cells.
    if (const auto disc = figures_->RoundFingerMm())
        return RoundFingerStamp(*disc, figures_->PitchMm());
    return layoutFinger_->isChecked() ? layoutStamp_ : RoundStamp(fingerSize_->value());
}

void StudyDialog::UpdateFinger()
{
    // Only the enabled states change, not which button is checked, so the earlier choice is back
    // in force once the stack-up's round finger no longer applies. A layout without Finger cells
    // keeps layoutFinger_ disabled in either case.
    const auto disc = figures_->RoundFingerMm();
    layoutFinger_->setEnabled(hasFinger_ && !disc);
    roundFinger_->setEnabled(!disc);
    fingerSize_->setEnabled(!disc);
    const QString why = disc
        ? QStringLiteral("The field solve stands the Stack-up's round finger of %1 mm on the "
                         "cover at each position")
              .arg(*disc)
        : QString();
    for (QWidget* widget : { static_cast<QWidget*>(layoutFinger_),
             static_cast<QWidget*>(roundFinger_), static_cast<QWidget*>(fingerSize_) })
        widget->setToolTip(why);
}

CellRect StudyDialog::DefaultCells() const
{
    const FingerStamp stamp = Stamp();
    if (shape_ == ScanShape::Rectangle)
        // The sensing electrodes and as far around them as the finger
        // reaches: beyond, the finger no longer covers any of their cells.
        return ElectrodeArea(base_, FingerRadiusCells(stamp), Cin);
    // A finger that stands over electrodes follows the slider's axis; one
    // painted on empty cells takes the nearest line where it lands whole.
    const auto along
        = figures_->RoundFingerMm() ? ChannelAxisLine(base_) : FingerLine(base_, stamp);
    // When no line is found, a horizontal one on row 32 from column 10 to column 70 is used.
    return along.value_or(CellRect { 10, 32, 70, 32 });
}

void StudyDialog::FollowDefaultCells()
{
    // The area counts as unedited while it equals the last default. With a default of 10, 32 to
    // 70, 32, changing the last column to 60 makes the area stay; setting it back to 70 lets it
    // follow again, provided the default has not moved since. defaultCells_ takes the new default
    // in both cases.
    const CellRect cells = DefaultCells();
    if (Cells() == defaultCells_)
        SetCells(cells);
    defaultCells_ = cells;
}

int StudyDialog::PositionCount() const
{
    bool layoutFinger = false;
    const ScanArea area = Request(layoutFinger).area;
    // Positions are listed only for an area without a problem.
    return AreaProblem(area) ? 0 : static_cast<int>(ScanPositions(area).size());
}

void StudyDialog::UpdateMillimetres()
{
    const double pitchMm = figures_->PitchMm();
    endsMm_[0]->setText(CentreText(ends_[0]->value(), ends_[1]->value(), pitchMm));
    endsMm_[1]->setText(CentreText(ends_[2]->value(), ends_[3]->value(), pitchMm));
    stepMm_->setText(
        QStringLiteral("%1 mm").arg(QString::fromStdString(MmText(step_->value() * pitchMm))));
}

void StudyDialog::UpdateSolveBytes()
{
    const auto settings = figures_->Settings();
    // Point charges leave 0, which TimeText() does not read: it returns before that.
    solveBytes_ = settings ? ScanSolveBytes(settings->setting.stackUp, base_) : 0.0;
}

QString StudyDialog::TimeText(int positions) const
{
    // Empty settings mean that point charges are chosen.
    if (!figures_->Settings()) {
        // A point-charge position is a run's passes on one of the threads
        // the scan runs positions on.
        if (!times_.startCalProcessorSeconds)
            return QStringLiteral("; the time shows after a Start Cal of this layout");
        return QStringLiteral(", %1 on %2 (a Start Cal's processor time each)")
            .arg(QString::fromStdString(AboutDurationText(
                     ScanSeconds(*times_.startCalProcessorSeconds, positions, times_.threads))),
                Counted(times_.threads, QStringLiteral("thread")));
    }
    // The processes quorvane-calc will solve the positions on, by its rule.
    const int workers = SolvingProcessesFor(positions, times_.jobs, solveBytes_).count;
    const QString on = Counted(workers, QStringLiteral("worker"));
    // A position solves about what a single run solves, on a grid of about
    // as many nodes.
    const auto each
        = times_.fieldSolve ? SecondsEachPosition(*times_.fieldSolve, solveBytes_) : std::nullopt;
    // Without a measured solve, or when no time could be derived from it, the worker count is
    // still shown, as it needs no earlier solve.
    if (!each)
        return QStringLiteral(", a field solve each, with %1; the time shows after a field solve "
                              "of this layout (Start Cal with Study > Capacitance on)")
            .arg(on);
    return QStringLiteral(", a field solve each, %1 with %2")
        .arg(QString::fromStdString(AboutDurationText(ScanSeconds(*each, positions, workers))), on);
}

void StudyDialog::UpdatePositions()
{
    // An area that cannot be studied reads "0 positions", with no time after it.
    const int count = PositionCount();
    QString text = Counted(count, QStringLiteral("position"));
    if (count > 0)
        text += TimeText(count);
    positions_->setText(text);
}

QString StudyDialog::PlacedWarning() const
{
    // isHidden() tells whether the label itself was hidden, so the text is available before the
    // dialog is on screen, when isVisible() would still be false.
    return placedWarning_->isHidden() ? QString() : placedWarning_->text();
}

void StudyDialog::UpdatePlacedWarning()
{
    bool layoutFinger = false;
    const ScanArea area = Request(layoutFinger).area;
    const FingerStamp stamp = Stamp();
    // The count to compare with: for a finger of 12 cells, 9 placed at the worst position give the
    // warning and 12 do not. A problem with the area takes precedence, and FewestPlacedCells() is
    // asked only when there is none.
    const int whole = static_cast<int>(stamp.size());
    QString warning;
    if (const auto problem = AreaProblem(area))
        warning = QStringLiteral("The %1.").arg(QString::fromStdString(*problem));
    // The field solve's round finger stands over electrodes too.
    else if (const int fewest = FewestPlacedCells(base_, stamp, area);
             fewest < whole && !figures_->RoundFingerMm())
        warning = QStringLiteral("At some positions of this line only %1 of the finger's %2 "
                                 "cells can be placed (the others would lie on electrodes or "
                                 "outside the grid): the study would measure a smaller finger "
                                 "there.")
                      .arg(fewest)
                      .arg(whole);
    placedWarning_->setText(warning);
    placedWarning_->setHidden(warning.isEmpty());
}

CellRect StudyDialog::Cells() const
{
    return { ends_[0]->value(), ends_[1]->value(), ends_[2]->value(), ends_[3]->value() };
}

void StudyDialog::SetCells(const CellRect& cells)
{
    // Each box clamps its value to its range and signals a change, so the texts may be refreshed
    // up to four times, on mixtures of old and new corners until the last one is set.
    const int values[4] = { cells.c0, cells.r0, cells.c1, cells.r1 };
    for (int k = 0; k < 4; ++k)
        ends_[k]->setValue(values[k]);
}

ScanRequest StudyDialog::Request(bool& useLayoutFinger) const
{
    ScanRequest request;
    request.area.shape = shape_;
    request.area.step = step_->value();
    request.fingerSize = fingerSize_->value();
    request.area.cells = Cells();
    request.field = figures_->Settings();
    // The flag is the button's state, even while the stack-up's round finger has the buttons
    // disabled. fingerSize is filled in whichever finger is chosen.
    useLayoutFinger = layoutFinger_->isChecked();
    return request;
}
