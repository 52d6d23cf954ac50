#include "app/shell/window_status.h"

#include "app/form/main_form.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <cmath>

namespace {

QString KindName(CellKind kind)
{
    switch (kind) {
    case Empty:
        return QStringLiteral("Empty");
    case Cin:
        return QStringLiteral("Cin");
    case Cdrv:
        return QStringLiteral("Cdrv");
    case GND:
        return QStringLiteral("GND");
    case Finger:
        return QStringLiteral("Finger");
    default:
        return QStringLiteral("value %1").arg(kind);
    }
}

// The scales number every 100 pixels in steps of 5 from the centre (400,
// 400): the top one grows to the right, the right one grows upward.
constexpr double PixelsPerScaleUnit = 20.0;
constexpr double ScaleCentre = 400.0;
constexpr int RunTextWidth = 300;

QString ScaleText(double value)
{
    return QString::asprintf("%+.2f", value);
}

QLabel* StatusLabel(QStatusBar& bar)
{
    auto* label = new QLabel(&bar);
    // Long texts are cut rather than widening the fixed window.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

QString DescribeCell(int column, int row, CellKind kind)
{
    const double centreX = CellPixels * column + CellPixels / 2.0;
    const double centreY = CellPixels * row + CellPixels / 2.0;
    return QStringLiteral("Cell %1, %2 · %3 · x %4, y %5")
        .arg(column)
        .arg(row)
        .arg(KindName(kind), ScaleText((centreX - ScaleCentre) / PixelsPerScaleUnit),
            ScaleText((ScaleCentre - centreY) / PixelsPerScaleUnit));
}

QString DescribeRun(const TForm1& form, double seconds)
{
    if (!form.LastRun.messages.empty())
        return QString::fromStdString(form.LastRun.messages.front());
    return QStringLiteral("%1 · %2 · %3 in %4 s")
        .arg(form.Label17->Caption(), form.Label28->Caption(), form.Label29->Caption(),
            QString::number(seconds, 'f', 2));
}

WindowStatus::WindowStatus(TForm1& form, QStatusBar& bar)
    : QObject(&bar)
    , form_(form)
    , cell_(StatusLabel(bar))
    , run_(StatusLabel(bar))
{
    bar.setSizeGripEnabled(false);
    bar.addWidget(cell_, 1);
    // Permanent: a temporary message on the bar hides the pointer's cell,
    // never the last run.
    run_->setFixedWidth(RunTextWidth);
    bar.addPermanentWidget(run_);
    // Sees every pointer move before the window's own routing takes it.
    qApp->installEventFilter(this);
}

WindowStatus::~WindowStatus()
{
    qApp->removeEventFilter(this);
}

void WindowStatus::ShowRun(double seconds)
{
    run_->setText(DescribeRun(form_, seconds));
}

QString WindowStatus::CellText() const
{
    return cell_->text();
}

QString WindowStatus::RunText() const
{
    return run_->text();
}

bool WindowStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != form_.window())
        return false;
    if (event->type() == QEvent::MouseMove)
        ShowPointer(static_cast<QMouseEvent*>(event)->globalPosition());
    else if (event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonRelease) {
        // A press paints or erases the cell after this filter has run: read
        // the cell again once the event has been handled.
        const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
        QTimer::singleShot(0, this, [this, at] { ShowPointer(at); });
    } else if (event->type() == QEvent::Leave && watched == form_.window())
        cell_->clear();
    return false;
}

void WindowStatus::ShowPointer(QPointF globalPosition)
{
    const QPointF at = form_.Image1->mapFromGlobal(globalPosition);
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    if (!form_.Image1->rect().contains(x, y)) {
        cell_->clear();
        return;
    }
    const int column = x / CellPixels;
    const int row = y / CellPixels;
    cell_->setText(DescribeCell(column, row, PatternGrid.At(column, row)));
}
