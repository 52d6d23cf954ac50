#pragma once
// File-open and file-save dialogs that keep their settings between uses,
// like properties, and create the dialog window only while it is shown.
// Execute returns whether the user confirmed; FileName is then the full path
// of the chosen file, with the default extension added when none was typed.

#include <QString>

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

    bool Execute(QWidget* parent);

private:
    Mode mode_;
};
