// The sensitivity map as a picture for a report: the drawing area with its
// squares, the file name above, the colour bar to the right.

#include "render/map_painting.h"
#include "render/study_pictures.h"

namespace {

constexpr int Margin = MapAreaLeft;
constexpr int TitleHeight = MapAreaTop;
constexpr int BarWidth = 22;
constexpr int BarArea = 130;

} // namespace

bool WriteSensitivityMap(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    EnsureGuiApplication();
    QImage area = LayoutImage(header.layout);
    const ColourScale scale = RateScale(rows);
    PaintScanSquares(area, header, rows, scale);
    PaintElectrodeOutlines(area, header.layout);

    QImage picture(Margin + area.width() + BarArea, TitleHeight + area.height() + Margin,
        QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(Margin, TitleHeight, area);
    painter.setPen(Qt::black);
    painter.drawRect(Margin - 1, TitleHeight - 1, area.width() + 1, area.height() + 1);
    QFont title = painter.font();
    title.setPixelSize(15);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QPoint(Margin, TitleHeight - 12),
        QString::fromStdString(header.file) + QStringLiteral(" — rate of change with the finger"));
    QFont small = painter.font();
    small.setPixelSize(12);
    small.setBold(false);
    painter.setFont(small);
    const QRect bar(Margin + area.width() + 18, TitleHeight + 30, BarWidth, area.height() - 60);
    PaintColourBar(painter, bar, scale, QStringLiteral("rate of change (%)"));
    painter.end();

    return WritePngPicture(picture, path, error);
}

bool WriteStudyPicture(const ScanHeader& header, const std::vector<ScanRow>& rows,
    const std::string& path, std::string& error)
{
    return header.area.shape == ScanShape::Line ? WriteLinearityPlot(header, rows, path, error)
                                                : WriteSensitivityMap(header, rows, path, error);
}
