#include "app/shell/window_status.h"

#include "app/form/main_form.h"
#include "app/form/window_pattern.h"
#include "calc/refusal_text.h"
#include "study/position_mm.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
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

QLabel* StatusLabel(QStatusBar& bar)
{
    auto* label = new QLabel(&bar);
    // Long texts are cut rather than widening the fixed window.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

QString DescribeCell(int column, int row, CellKind kind, double pitchMm)
{
    return QStringLiteral("%1 · %2").arg(
        QString::fromStdString(PositionText(column, row, pitchMm)), KindName(kind));
}

QString DescribeRun(const LastRunOfLayout& run)
{
    // "Skip Cal" first: a run stopped during a refused pass still said why.
    if (run.skipped)
        return QStringLiteral("Run skipped (Skip Cal): its figures are no result");
    if (!run.report.messages.empty())
        return QString::fromStdString(RefusalText(run.report));
    const Figures& f = run.report.figures;
    return QStringLiteral("Rate of change %1 · sensitivity %2 · drive coupling %3 in %4 s")
        .arg(QString::fromStdString(f.label17), QString::fromStdString(f.label28),
            QString::fromStdString(f.label29), QString::number(run.seconds, 'f', 2));
}

QString NotRunOnThisLayoutText()
{
    return QStringLiteral("Not run on this layout: the figures shown are the previous one's");
}

WindowStatus::WindowStatus(TForm1& form, QStatusBar& bar, std::function<double()> pitchMm)
    : QObject(&bar)
    , form_(form)
    , pitchMm_(std::move(pitchMm))
    , cell_(StatusLabel(bar))
    , run_(StatusLabel(bar))
    , figures_(new QWidget(&bar))
{
    bar.setSizeGripEnabled(false);
    bar.addWidget(cell_, 1);
    // The figures' lines stacked at the right, as wide as the longest.
    // Permanent: a temporary message on the bar hides the pointer's cell,
    // never the figures.
    auto* lines = new QVBoxLayout(figures_);
    lines->setContentsMargins(0, 0, 6, 2);
    lines->setSpacing(0);
    bar.addPermanentWidget(figures_);
    AddFigureLine(run_);
    // Sees every pointer move before the window's own routing takes it.
    qApp->installEventFilter(this);

    connect(&form, &TForm1::runStarted, this, [this] {
        running_ = true;
        skipped_ = false;
    });
    // A study's "Skip Cal" does not mark the run's figures.
    connect(&form, &TForm1::skipRequested, this, [this] { skipped_ = skipped_ || running_; });
    connect(&form, &TForm1::patternReplaced, this, &WindowStatus::ShowPatternReplaced);
}

WindowStatus::~WindowStatus()
{
    qApp->removeEventFilter(this);
}

void WindowStatus::ShowRun(double seconds)
{
    running_ = false;
    lastRun_ = LastRunOfLayout { form_.LastRun, skipped_, seconds };
    ShowRunText(DescribeRun(*lastRun_));
}

void WindowStatus::ShowPatternReplaced()
{
    lastRun_.reset();
    // Until a first run the labels show no figures to mark.
    if (!run_->text().isEmpty())
        ShowRunText(NotRunOnThisLayoutText());
}

void WindowStatus::AddFigureLine(QLabel* line)
{
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures_->layout()->addWidget(line);
}

void WindowStatus::ShowRunText(const QString& text)
{
    run_->setText(text);
    run_->setToolTip(text);
    // The whole text at once: the pointer's cell gives way.
    for (QWidget* widget : { figures_, figures_->parentWidget() })
        if (QLayout* layout = widget->layout())
            layout->activate();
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
    // At the pitch the studies solve at, as their dialogs and Results read
    // positions.
    cell_->setText(DescribeCell(column, row, PatternGrid.At(column, row), pitchMm_()));
}
