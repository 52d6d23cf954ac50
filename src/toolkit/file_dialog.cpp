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
    if (!SelectedFilter.isEmpty())
        dialog.selectNameFilter(SelectedFilter);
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
    if (Extend)
        Extend(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    // With the details hidden the dialog names the filter without its
    // patterns: given back as Filter has it.
    const QString chosen = dialog.selectedNameFilter();
    SelectedFilter = chosen;
    for (const QString& filter : dialog.nameFilters())
        if (filter.startsWith(chosen + QStringLiteral(" (")))
            SelectedFilter = filter;
    return true;
}
