#pragma once
// "Stack-up…": the values of the field solve's setting, checked by the
// physics library's own check before the dialog accepts them.

#include "physics/stack_up.h"

#include <QDialog>

class QDoubleSpinBox;
class QSpinBox;
class QLabel;

class StackUpDialog : public QDialog {
public:
    StackUpDialog(const StackUp& stackUp, QWidget* parent);

    StackUp Values() const;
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
    QLabel* problem_;
};
