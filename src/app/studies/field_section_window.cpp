/*
 * Holds one set of field sections and builds its drawing afresh from them for painting, for the
 * initial size and for saving, so the screen and the saved file show the same data. Show replaces
 * the sections and removes the previous-layout mark; MarkAsPreviousLayout changes only the flag
 * and the title and leaves the picture as it is.
 */
#include "app/studies/field_section_window.h"

#include "app/shell/picture_saving.h"
#include "render/field_section_picture.h"
#include "render/picture_file.h"
#include "toolkit/file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <utility>

FieldSectionWindow::FieldSectionWindow(QWidget* parent, FieldSections sections)
    : QWidget(parent, Qt::Window)
    , save_(new QPushButton(QStringLiteral("Save Picture…"), this))
{
    // Closing destroys the object, so whoever keeps a pointer to it needs a guarded one such as
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* save = save_;
    save->setObjectName(QStringLiteral("savePicture"));
    save->setShortcut(QKeySequence::Save);
    save->setToolTip(QStringLiteral(
        "Save the cross-section as a PNG picture, an SVG drawing or a PDF document, at a size "
        "you choose (Ctrl+S)"));
    save->adjustSize();
    connect(save, &QPushButton::clicked, this, &FieldSectionWindow::AskAndSavePicture);
    // Has to come before the resize: the natural size is read from sections_, and the parameter
    // has been moved from.
    Show(std::move(sections));
    resize(FieldSectionDrawing(sections_).natural);
}

void FieldSectionWindow::Show(FieldSections sections)
{
    sections_ = std::move(sections);
    previousLayout_ = false;
    setWindowTitle(Title());
    update();
}

bool FieldSectionWindow::SavePicture(
    const QString& path, std::string& error, const PictureOptions& options) const
{
    return WritePicture(
        FieldSectionDrawing(sections_), options, QFile::encodeName(path).toStdString(), error);
}

void FieldSectionWindow::MarkAsPreviousLayout()
{
    previousLayout_ = true;
    // The suffix goes on a fresh Title(), so marking twice does not add it twice.
    setWindowTitle(Title() + QStringLiteral(" (previous layout)"));
}

QString FieldSectionWindow::Title() const
{
    // Only the last part of the path is shown: "layouts/pad.txt" gives "pad.txt".
    const QString file = sections_.file.empty()
        ? QStringLiteral("untitled")
        : QFileInfo(QString::fromStdString(sections_.file)).fileName();
    return QStringLiteral("Field Cross-Section — %1").arg(file);
}

void FieldSectionWindow::AskAndSavePicture()
{
    // The call below needs its leading ::, since this member would otherwise hide the free
    // function of the same name.
    TFileDialog dialog(TFileDialog::Mode::Save);
    dialog.Title = QStringLiteral("Save Picture");
    ::AskAndSavePicture(this, dialog, FieldSectionDrawing(sections_));
}

void FieldSectionWindow::paintEvent(QPaintEvent*)
{
    // The picture as its file is written, laid out at the window's size.
    QPainter painter(this);
    const PictureDrawing drawing = FieldSectionDrawing(sections_);
    PictureOptions options;
    options.width = width();
    options.height = height();
    PaintFitted(painter, drawing, FitPicture(drawing, options));
}

void FieldSectionWindow::resizeEvent(QResizeEvent*)
{
    // Keeps 12 pixels free on the right and 8 above: in a window 800 wide, a button of 120 starts
    // at x = 668.
    save_->move(width() - save_->width() - 12, 8);
}
