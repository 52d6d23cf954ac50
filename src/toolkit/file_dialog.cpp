#include "toolkit/file_dialog.h"

#include <QFileDialog>

bool TFileDialog::Execute(QWidget* parent)
{
    QFileDialog dialog(parent, Title);
    // The same dialog on every desktop, so its behaviour can be relied on and
    // tested.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(Filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(DefaultExt);
    if (mode_ == Mode::Save) {
        // Asking before overwriting is the save mode's default.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}
