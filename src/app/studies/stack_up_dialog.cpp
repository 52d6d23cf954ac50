/*
 * Edits a stack-up in boxes that limit each value by itself, then lets ValidateStackUp judge the
 * values together against the memory budget. OK leads to accept, which closes the dialog only when
 * Problem finds nothing. Values reads the boxes anew at each call, so the check and the caller see
 * what is on screen.
 */
#include "app/studies/stack_up_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

QDoubleSpinBox* Box(double value, double minimum, double maximum, const QString& suffix)
{
    // The order matters: a QDoubleSpinBox rounds its limits and value to its decimals, and with
    // the usual two the minimum 0.001 would become 0. The range precedes the value because the
    // initial maximum of 99.99 would cut 250 down.
    auto* box = new QDoubleSpinBox;
    box->setDecimals(3);
    box->setRange(minimum, maximum);
    box->setSingleStep(0.1);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

} // namespace

StackUpDialog::StackUpDialog(const StackUp& s, QWidget* parent)
    : QDialog(parent)
    , pitch_(Box(s.pitchMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , substrateMm_(Box(s.substrate.thicknessMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , substrateEr_(Box(s.substrate.relativePermittivity, 1.0, 1e6, QString()))
    , coverMm_(Box(s.cover.thicknessMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , coverEr_(Box(s.cover.relativePermittivity, 1.0, 1e6, QString()))
    , margin_(Box(s.marginMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , refinement_(new QSpinBox)
    , problem_(new QLabel)
{
    setWindowTitle(QStringLiteral("Stack-up"));
    refinement_->setRange(MinRefinement, MaxRefinement);
    refinement_->setValue(s.refinement);
    problem_->setWordWrap(true);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Cell pitch:"), pitch_);
    form->addRow(QStringLiteral("Substrate thickness:"), substrateMm_);
    form->addRow(QStringLiteral("Substrate εr:"), substrateEr_);
    form->addRow(QStringLiteral("Cover thickness:"), coverMm_);
    form->addRow(QStringLiteral("Cover εr:"), coverEr_);
    form->addRow(QStringLiteral("Box margin:"), margin_);
    form->addRow(QStringLiteral("Grid nodes per cell side:"), refinement_);
    form->addRow(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &StackUpDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &StackUpDialog::reject);
}

StackUp StackUpDialog::Values() const
{
    StackUp s;
    s.pitchMm = pitch_->value();
    // The braces rely on the thickness being declared before the permittivity. Values come back
    // with the boxes' three decimals: 1.23456 is returned as 1.235.
    s.substrate = { substrateMm_->value(), substrateEr_->value() };
    s.cover = { coverMm_->value(), coverEr_->value() };
    s.marginMm = margin_->value();
    s.refinement = refinement_->value();
    return s;
}

QString StackUpDialog::Problem() const
{
    return QString::fromStdString(ValidateStackUp(Values(), SolveMemoryBudget()));
}

void StackUpDialog::ShowProblem(const QString& text)
{
    problem_->setText(text);
}

void StackUpDialog::accept()
{
    // A stack-up that cannot be solved (a grid beyond memory) keeps the
    // dialog open with the reason below the values.
    const QString problem = Problem();
    // Set even when empty, so that a message from an earlier try or from ShowProblem goes away.
    ShowProblem(problem);
    if (problem.isEmpty())
        QDialog::accept();
}
