/*
 * Shows a linearity study as a plot in a window of its own and saves the same plot as a picture.
 * Painting, tooltip and pictures draw on one shared state, the header, the rows and the pitch
 * taken from that header, so SetRows replaces them together. The screen is painted directly, while
 * both ways of saving build a PictureDrawing and set its title, so the previous-layout mark stays
 * on screen.
 */
#include "app/studies/linearity_plot_window.h"

#include "app/shell/picture_saving.h"
#include "app/studies/finger_scan_run.h"
#include "render/picture_file.h"
#include "render/plot_painting.h"
#include "render/study_drawings.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>

// The pitch is read from the member header_, since the parameter has been moved from by then;
// header_ must stay declared before pitchMm_.
LinearityPlotWindow::LinearityPlotWindow(
    QWidget* parent, ScanHeader header, std::vector<ScanRow> rows)
    : QWidget(parent, Qt::Window)
    , header_(std::move(header))
    , rows_(std::move(rows))
    , pitchMm_(PitchMmOf(header_))
{
    // Closing deletes the window, so a pointer kept elsewhere goes stale then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Title());
    setToolTip(LinearityFiguresText(rows_, pitchMm_));
    resize(LinearityPlotSize);
    auto* save = new QPushButton(QStringLiteral("Save Picture…"), this);
    save->setObjectName(QStringLiteral("savePicture"));
    save->setShortcut(QKeySequence::Save);
    save->setToolTip(QStringLiteral(
        "Save the plot as a PNG picture, an SVG drawing or a PDF document, at a size you "
        "choose (Ctrl+S)"));
    save->adjustSize();
    save->move(LinearityPlotSize.width() - save->width() - 12, 8);
    connect(save, &QPushButton::clicked, this, &LinearityPlotWindow::AskAndSavePicture);
}

void LinearityPlotWindow::SetRows(ScanHeader header, std::vector<ScanRow> rows)
{
    header_ = std::move(header);
    rows_ = std::move(rows);
    pitchMm_ = PitchMmOf(header_);
    setToolTip(LinearityFiguresText(rows_, pitchMm_));
    update();
}

bool LinearityPlotWindow::SavePicture(
    const QString& path, std::string& error, const PictureOptions& options) const
{
    PictureDrawing drawing = LinearityPlotDrawing(header_, rows_, pitchMm_);
    drawing.title = Title();
    return WritePicture(drawing, options, QFile::encodeName(path).toStdString(), error);
}

QString LinearityPlotWindow::Title() const
{
    return QStringLiteral("Slider Linearity — %1").arg(QString::fromStdString(header_.file));
}

void LinearityPlotWindow::MarkAsPreviousLayout()
{
    previousLayout_ = true;
    // Built from Title() and not from the present window title, so a second call does not add the
    // suffix twice.
    setWindowTitle(Title() + QStringLiteral(" (previous layout)"));
    update();
}

// The leading :: below calls the free function; the bare name would find this member.
void LinearityPlotWindow::AskAndSavePicture()
{
    TFileDialog dialog(TFileDialog::Mode::Save);
    dialog.Title = QStringLiteral("Save Picture");
    PictureDrawing drawing = LinearityPlotDrawing(header_, rows_, pitchMm_);
    drawing.title = Title();
    ::AskAndSavePicture(this, dialog, drawing);
}

void LinearityPlotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLinearityPlot(painter, rect(), header_, rows_, pitchMm_);
    if (previousLayout_) {
        QFont font = painter.font();
        font.setPixelSize(13);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xa0, 0, 0));
        painter.drawText(QRect(0, 40, width() - 12, 20), Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("Previous layout: another one has been loaded since"));
    }
}
