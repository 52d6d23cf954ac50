#pragma once
// File-open and file-save dialogs that keep their settings between uses,
// like properties, and create the dialog window only while it is shown.
// Execute returns whether the user confirmed; FileName is then the full path
// of the chosen file, with the default extension added when none was typed.

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

class TFileDialog {
public:
    enum class Mode { Open, Save };

    explicit TFileDialog(Mode mode)
        : mode_(mode)
    { }

    QString Title;
    // Qt's filter syntax, e.g. "pat (*.pat);;all files (*)". Only the names
    // before the patterns are shown; the first filter is preselected.
    QString Filter;
    QString DefaultExt;
    QString FileName;
    // The filter chosen (one of Filter's); preselected when set.
    QString SelectedFilter;
    // Called on the dialog before it is shown, to add fields of its own
    // below the dialog's (a picture's size); they go with the dialog.
    std::function<void(QFileDialog&)> Extend;

    bool Execute(QWidget* parent);

private:
    Mode mode_;
};
