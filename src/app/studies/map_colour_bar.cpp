#include "app/studies/map_colour_bar.h"

#include "app/shell/main_window.h"

#include <QDockWidget>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int PanelWidth = 150;
constexpr int BarLeft = 16;
constexpr int BarTop = 56; // below the caption
constexpr int BarWidth = 22;
constexpr int BarLongest = 480;
constexpr int BelowBar = 72; // the measured ends and the error
constexpr int ShortestBar = 40;

} // namespace

MapColourBar::MapColourBar(MainWindow& window)
    : window_(window)
    , panel_(new QDockWidget(&window))
{
    panel_->setObjectName(QStringLiteral("mapColourBar"));
    panel_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    panel_->setAllowedAreas(Qt::RightDockWidgetArea);
    // A bare panel: no title bar to drag or close.
    panel_->setTitleBarWidget(new QWidget(panel_));
    panel_->setWidget(this);
    setFixedWidth(PanelWidth);
    // The shortest bar paintEvent draws; a widget without a layout has no
    // minimum height of its own, and the panel's layout would take -1.
    setMinimumHeight(BarTop + ShortestBar + BelowBar);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    window.addDockWidget(Qt::RightDockWidgetArea, panel_);
    panel_->hide();
}

void MapColourBar::Show(const ColourScale& scale, const MapQuantity& quantity, const QString& error)
{
    scale_ = scale;
    quantity_ = quantity;
    error_ = error;
    setAccessibleName(QStringLiteral("%1 (%2)").arg(quantity.caption, quantity.unit));
    setAccessibleDescription(error);
    update();
    if (!panel_->isVisible()) {
        panel_->show();
        window_.FitToContents();
    }
}

void MapColourBar::Hide()
{
    if (panel_->isVisible()) {
        panel_->hide();
        window_.FitToContents();
    }
}

void MapColourBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    const int height = std::min(BarLongest, this->height() - BarTop - BelowBar);
    const QRect bar(BarLeft, BarTop, BarWidth, std::max(height, ShortestBar));
    PaintColourBar(painter, bar, scale_, quantity_.caption, quantity_.unit);
    // Below the measured ends, as the bar draws them.
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(QPoint(bar.left(), bar.bottom() + 3 * metrics.height() + 4), error_);
}
