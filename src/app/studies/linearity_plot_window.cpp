#include "app/studies/linearity_plot_window.h"

#include "render/plot_painting.h"

#include <QPainter>

LinearityPlotWindow::LinearityPlotWindow(
    QWidget* parent, ScanHeader header, std::vector<ScanRow> rows)
    : QWidget(parent, Qt::Window)
    , header_(std::move(header))
    , rows_(std::move(rows))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        QStringLiteral("Slider Linearity — %1").arg(QString::fromStdString(header_.file)));
    setToolTip(LinearityFiguresText(rows_));
    resize(960, 720);
}

void LinearityPlotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLinearityPlot(painter, rect(), header_, rows_);
}
