#pragma once
// "Stack-up…": the values of the field solve's setting, the stack-up and
// the finger, checked by the physics library's own check before the dialog
// accepts them.

#include "app/studies/stack_up_settings.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QLabel;

class StackUpDialog : public QDialog {
public:
    // A value the boxes cannot show as given (more decimals than they keep)
    // is named below them, saved and shown, from the start.
    StackUpDialog(const FieldSolveSetting& setting, QWidget* parent);

    FieldSolveSetting Values() const;
    // Why the values cannot be solved; empty when they can.
    QString Problem() const;
    // Shows text below the values until OK is pressed.
    void ShowProblem(const QString& text);

    void accept() override;

private:
    QDoubleSpinBox* pitch_;
    QDoubleSpinBox* substrateMm_;
    QDoubleSpinBox* substrateEr_;
    QDoubleSpinBox* coverMm_;
    QDoubleSpinBox* coverEr_;
    QDoubleSpinBox* margin_;
    QSpinBox* refinement_;
    QComboBox* fingerModel_; // the FingerModel::Kind values in order
    QDoubleSpinBox* bodyPf_;
    QDoubleSpinBox* roundMm_; // 0: the layout's Finger cells
    QLabel* problem_;
};

// Opens the dialog on the saved setting (saying why saved values were not
// used, if they were refused) and saves what it accepts (saying so when the
// settings file could not be written); false when it was cancelled.
bool EditSavedStackUp(QWidget* parent);
