#include "app/studies/linearity_plot_window.h"

#include "app/studies/stack_up_settings.h"
#include "render/plot_painting.h"

#include <QPainter>

LinearityPlotWindow::LinearityPlotWindow(
    QWidget* parent, ScanHeader header, std::vector<ScanRow> rows)
    : QWidget(parent, Qt::Window)
    , header_(std::move(header))
    , rows_(std::move(rows))
    , pitchMm_(LoadStackUp().stackUp.pitchMm)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        QStringLiteral("Slider Linearity — %1").arg(QString::fromStdString(header_.file)));
    setToolTip(LinearityFiguresText(rows_, pitchMm_));
    resize(LinearityPlotSize);
}

void LinearityPlotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLinearityPlot(painter, rect(), header_, rows_, pitchMm_);
}
