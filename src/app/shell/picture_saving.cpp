/*
 * Runs the save dialog with the size and resolution fields added to it, then hands the drawing,
 * the picked options and the encoded file name to WritePicture, whose error text ends up in a
 * message box.
 */
#include "app/shell/picture_saving.h"

#include "app/shell/picture_size_fields.h"
#include "toolkit/file_dialog.h"
#include "toolkit/message_box.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>

bool AskAndSavePicture(QWidget* parent, TFileDialog& dialog, const PictureDrawing& drawing)
{
    dialog.Filter
        = QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");
    dialog.DefaultExt = QStringLiteral("png");
    const auto chosen = std::make_shared<PictureOptions>();
    // Without a grid layout no fields appear and chosen keeps PictureOptions' defaults.
    dialog.Extend = [&drawing, chosen](QFileDialog& fileDialog) {
        // The non-native dialog lays its fields out on a grid: the size goes
        // on a row of its own below them.
        if (auto* grid = qobject_cast<QGridLayout*>(fileDialog.layout()))
            grid->addWidget(
                new PictureSizeFields(drawing.natural, chosen), grid->rowCount(), 0, 1, -1);
    };
    const bool asked = dialog.Execute(parent);
    // The caller's dialog outlives this call, but the lambda refers to drawing, which may be a
    // temporary: it must not stay behind.
    dialog.Extend = {};
    if (!asked)
        return false;
    std::string error;
    if (WritePicture(drawing, *chosen, QFile::encodeName(dialog.FileName).toStdString(), error))
        return true;
    MessageBox(QStringLiteral("The picture could not be saved to %1: %2")
                   .arg(dialog.FileName, QString::fromStdString(error)));
    return false;
}
