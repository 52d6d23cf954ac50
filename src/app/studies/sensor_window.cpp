/*
 * Shows one sensor file in its own window, lets the pointer drag the finger over the copper, and
 * solves the capacitance on a worker. The picture view only reads the window's sensor: a drag
 * emits a place in mm, MoveFinger writes it into the sensor, and a repaint shows it. StartOrStop
 * hands the worker's job a copy of the sensor; the job leaves its outcome in result_, which
 * Finished turns into figures_, the listed rows and the solved signal. The finger stays put while
 * the worker runs, so figures belong to the place shown.
 */
#include "app/studies/sensor_window.h"

#include "physics/capacitance_summary.h"
#include "render/picture_file.h"
#include "render/sensor_picture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using quorvane::sensor::Point;
using quorvane::sensor::Sensor;
using quorvane::sensor::SensorFigures;

namespace {

// Two decimals match the step MoveFinger rounds to. A place straight from the file may have more,
// so 1.234 reads 1.23 until the finger is moved.
QString Mm(double mm)
{
    return QString::number(mm, 'f', 2);
}

} // namespace

// Holds the caller's sensor by reference, so a finger moved there shows at the next paint; the
// sensor must exist for as long as the view paints or takes the pointer.
SensorPictureView::SensorPictureView(const Sensor& sensor, QString title, QWidget* parent)
    : QWidget(parent)
    , sensor_(sensor)
    , title_(std::move(title))
{
    setObjectName(QStringLiteral("sensorPicture"));
    setFixedSize(SensorPictureDrawing(sensor_, title_, FingerPlace::Dragged).natural);
    if (sensor_.finger)
        setCursor(Qt::OpenHandCursor);
}

QPointF SensorPictureView::PixelAt(Point mm) const
{
    // Worked out afresh from the current sensor and size, with the same arguments as the painting,
    // so that pointer and picture agree.
    return SensorPlanOf(sensor_, title_, size(), FingerPlace::Dragged).At(mm);
}

void SensorPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SensorPictureDrawing(sensor_, title_, FingerPlace::Dragged).paint(painter, size());
}

void SensorPictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !sensor_.finger || !dragAllowed_)
        return;
    // A press beside the plan, on the heading for instance, starts no drag. Only the start is
    // refused there: a drag already begun is clamped by DragTo instead.
    if (!SensorPlanOf(sensor_, title_, size(), FingerPlace::Dragged)
             .pixels.contains(event->position()))
        return;
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    // A press alone places the finger, without waiting for a move.
    DragTo(event->position());
}

void SensorPictureView::mouseMoveEvent(QMouseEvent* event)
{
    // Filters out moves whose press was refused.
    if (dragging_)
        DragTo(event->position());
}

void SensorPictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    DragTo(event->position());
    // Cleared even if dragging was disallowed since the press: DragTo then emits nothing, but the
    // drag still has to end.
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
}

void SensorPictureView::DragTo(const QPointF& pixel)
{
    // A solve can start in mid-drag, from the button's keyboard shortcut, so this is checked at
    // each move and not only at the press.
    if (!dragAllowed_)
        return;
    // The finger stays over the plan, which shows the copper and a margin
    // around it, however far the pointer runs.
    const SensorPlan plan = SensorPlanOf(sensor_, title_, size(), FingerPlace::Dragged);
    // With a plan from x 40 to 440, a pointer at x 500 counts as 440.
    const QPointF inside(std::clamp(pixel.x(), plan.pixels.left(), plan.pixels.right()),
        std::clamp(pixel.y(), plan.pixels.top(), plan.pixels.bottom()));
    emit fingerDragged(plan.MmAt(inside));
}

// The picture is given the member sensor_, not the moved-from parameter. That relies on sensor_
// being declared before picture_, as members are initialised in the order of declaration.
SensorWindow::SensorWindow(const QString& path, Sensor sensor, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , file_(path)
    , sensor_(std::move(sensor))
    , picture_(new SensorPictureView(
          sensor_, QFileInfo(path).fileName() + QStringLiteral(" — sensor"), this))
    , fingerLabel_(new QLabel)
    , capacitance_(new QPushButton(QStringLiteral("&Capacitance")))
    , status_(new QLabel)
    , tree_(new QTreeWidget)
{
    setObjectName(QStringLiteral("sensorWindow"));
    // Closing destroys the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" — Sensor"));
    fingerLabel_->setObjectName(QStringLiteral("fingerPlace"));
    capacitance_->setObjectName(QStringLiteral("sensorCapacitance"));
    capacitance_->setToolTip(
        QStringLiteral("The field solve of the sensor with the finger where it is shown"));
    status_->setObjectName(QStringLiteral("sensorStatus"));
    tree_->setObjectName(QStringLiteral("sensorFigures"));
    tree_->setColumnCount(4);
    tree_->setHeaderLabels({ QStringLiteral("Figure"), QStringLiteral("Value"),
        QStringLiteral("Unit"), QStringLiteral("Error") });
    tree_->setRootIsDecorated(false);
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Room for a button's seven figures without scrolling.
    tree_->setMinimumHeight(12 * tree_->fontMetrics().height());

    auto* actions = new QHBoxLayout;
    actions->addWidget(capacitance_);
    actions->addWidget(status_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(actions);
    layout->addWidget(picture_);
    layout->addWidget(fingerLabel_);
    layout->addWidget(tree_, 1);

    connect(picture_, &SensorPictureView::fingerDragged, this, &SensorWindow::MoveFinger);
    connect(capacitance_, &QPushButton::clicked, this, &SensorWindow::StartOrStop);
    connect(&worker_, &StudyWorker::progressed, this, &SensorWindow::ShowProgress);
    connect(&worker_, &StudyWorker::finished, this, &SensorWindow::Finished);
    ShowFingerPlace();
    status_->setText(QStringLiteral("Capacitance: not solved"));
}

const std::optional<SensorFigures>& SensorWindow::Figures() const
{
    // The caller gets a reference, so the empty answer needs an object that outlives the call.
    static const std::optional<SensorFigures> none;
    return worker_.Running() ? none : figures_;
}

void SensorWindow::MoveFinger(Point mm)
{
    // The view already blocks drags during a solve; this also covers callers that move the finger
    // directly.
    if (!sensor_.finger || worker_.Running())
        return;
    // To the hundredth of a mm the label shows: the place solved is the one
    // read, in the window, the picture's heading and Results alike.
    const auto hundredths = [](double value) { return std::round(value * 100.0) / 100.0; };
    // 3.14159 is stored as 3.14, and -0.126 as -0.13.
    sensor_.finger->at = { hundredths(mm.x), hundredths(mm.y) };
    ShowFingerPlace();
    picture_->update();
    // The figures were the finger's old place's.
    if (figures_) {
        // Without figures, after a stopped or refused solve, the status keeps its reason.
        figures_.reset();
        tree_->clear();
        status_->setText(QStringLiteral("Capacitance: the finger moved since the last solve"));
    }
}

void SensorWindow::ShowFingerPlace()
{
    fingerLabel_->setText(sensor_.finger
            ? QStringLiteral("Finger at x %1 mm, y %2 mm (drag it over the copper)")
                  .arg(Mm(sensor_.finger->at.x), Mm(sensor_.finger->at.y))
            : QStringLiteral("No finger in this sensor file"));
}

void SensorWindow::StartOrStop()
{
    // The one button starts and stops. Stopping changes no text here: Finished restores the button
    // and the picture.
    if (worker_.Running()) {
        worker_.Stop();
        return;
    }
    // The old outcome goes before the worker starts, since from then on result_ belongs to the
    // job.
    figures_.reset();
    result_.reset();
    tree_->clear();
    picture_->SetDragging(false);
    capacitance_->setText(QStringLiteral("&Stop"));
    status_->setText(QStringLiteral("Capacitance: solving…"));
    // The job solves its own copy of the sensor and uses this window only to store result_. The
    // callbacks may hold task by reference because SolveSensor is called inside the job.
    worker_.Start([this, shown = sensor_](StudyWorker::Task& task) {
        quorvane::sensor::SensorSolveRequest request;
        request.cancelled = [&task] { return task.Stopped(); };
        request.progress = [&task](const SolveProgress& solved) {
            task.Report(
                { static_cast<std::size_t>(solved.done), static_cast<std::size_t>(solved.total),
                    solved.done == 0
                        ? QString()
                        : QStringLiteral("the last took %1 iterations").arg(solved.iterations),
                    0.0 });
        };
        result_ = quorvane::sensor::SolveSensor(shown, request);
    });
}

void SensorWindow::ShowProgress(const StudyProgress& progress)
{
    // done counts finished solves, so the one under way is done + 1: 2 of 7 done reads "solve 3 of
    // 7". The minimum keeps 7 of 7 from reading 8.
    QString text = progress.total == 0 ? QStringLiteral("Capacitance: solving…")
                                       : QStringLiteral("Capacitance: solve %1 of %2")
                                             .arg(std::min(progress.done + 1, progress.total))
                                             .arg(progress.total);
    if (!progress.detail.isEmpty())
        text += QStringLiteral(", ") + progress.detail;
    status_->setText(text + QStringLiteral(", %1 elapsed").arg(ElapsedText(progress.seconds)));
}

void SensorWindow::Finished(bool stopped)
{
    picture_->SetDragging(true);
    capacitance_->setText(QStringLiteral("&Capacitance"));
    // The order matters: a failure of the worker comes first, then a stop, which hides any result
    // the job still wrote. result_ has two layers: empty means the job stored nothing, while a
    // stored value that tests false carries the solver's error.
    if (!worker_.Failure().isEmpty())
        status_->setText(QStringLiteral("Capacitance: ") + worker_.Failure());
    else if (stopped || !result_)
        status_->setText(QStringLiteral("Capacitance: stopped"));
    else if (!*result_)
        status_->setText(
            QStringLiteral("Capacitance: ") + QString::fromStdString(result_->Error().message));
    else {
        figures_ = **result_;
        status_->setText(
            QStringLiteral("Capacitance: solved in %1, a mesh of %2 nodes, errors %3 at most")
                .arg(ElapsedText(figures_->seconds))
                .arg(figures_->nodes)
                .arg(QString::fromStdString(ErrorText(figures_->LargestError()))));
        ShowFigures(SensorSection(*figures_, QFileInfo(file_).fileName()));
        // Sent once the window shows the figures, so a slot finds it up to date. A slot must not
        // delete the window directly, as result_ is still touched below.
        emit solved(*this, *figures_);
    }
    result_.reset();
}

void SensorWindow::ShowFigures(const ResultSection& section)
{
    tree_->clear();
    // Each item belongs to the tree, which deletes it on clear; the four texts follow the header's
    // columns.
    for (const ResultLine& line : section.lines)
        new QTreeWidgetItem(tree_, { line.name, line.value, line.unit, line.error });
}

void SensorWindow::closeEvent(QCloseEvent* event)
{
    // A solve in progress ends with the window: its figures would have no
    // window to show them.
    worker_.Stop();
    // The base class accepts the close, and the window is then deleted.
    QWidget::closeEvent(event);
}
