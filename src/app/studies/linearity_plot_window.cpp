/*
 * Keeps its own copy of a study's rows and draws them with one routine for both the screen and the
 * saved picture. The screen uses the window's current size, the picture a fixed one. The pitch is
 * read once at construction, so tooltip, window and pictures agree even if the stack-up is changed
 * later.
 */
#include "app/studies/linearity_plot_window.h"

#include "app/studies/stack_up_settings.h"
#include "render/picture_file.h"
#include "render/plot_painting.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"

#include <QFile>
#include <QPainter>
#include <QPushButton>

LinearityPlotWindow::LinearityPlotWindow(
    QWidget* parent, ScanHeader header, std::vector<ScanRow> rows)
    : QWidget(parent, Qt::Window)
    , header_(std::move(header))
    , rows_(std::move(rows))
    , pitchMm_(LoadStackUp().stackUp.pitchMm)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Uses header_, as the parameter has been moved from by now.
    setWindowTitle(
        QStringLiteral("Slider Linearity — %1").arg(QString::fromStdString(header_.file)));
    setToolTip(LinearityFiguresText(rows_, pitchMm_));
    resize(LinearityPlotSize);
    auto* save = new QPushButton(QStringLiteral("Save Picture…"), this);
    save->setObjectName(QStringLiteral("savePicture"));
    save->setShortcut(QKeySequence::Save);
    save->setToolTip(QStringLiteral("Save the plot as a PNG picture or an SVG drawing (Ctrl+S)"));
    // The button needs its final size first, since its width sets its position: one 100 pixels
    // wide starts 112 pixels before the plot's right edge.
    save->adjustSize();
    save->move(LinearityPlotSize.width() - save->width() - 12, 8);
    connect(save, &QPushButton::clicked, this, &LinearityPlotWindow::AskAndSavePicture);
}

bool LinearityPlotWindow::SavePicture(const QString& path, std::string& error) const
{
    // Paints the plot afresh instead of copying the window, so the button is not in the picture.
    return WritePicture(
        LinearityPlotSize,
        [this](QPainter& painter) {
            PaintLinearityPlot(
                painter, QRect(QPoint(0, 0), LinearityPlotSize), header_, rows_, pitchMm_);
        },
        windowTitle(), QFile::encodeName(path).toStdString(), error);
}

void LinearityPlotWindow::AskAndSavePicture()
{
    TFileDialog dialog(TFileDialog::Mode::Save);
    dialog.Title = QStringLiteral("Save Picture");
    dialog.Filter = QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)");
    dialog.DefaultExt = QStringLiteral("png");
    if (!dialog.Execute(this))
        return;
    std::string error;
    if (!SavePicture(dialog.FileName, error))
        MessageBox(QStringLiteral("The picture could not be saved to %1: %2")
                       .arg(dialog.FileName, QString::fromStdString(error)));
}

void LinearityPlotWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLinearityPlot(painter, rect(), header_, rows_, pitchMm_);
}
