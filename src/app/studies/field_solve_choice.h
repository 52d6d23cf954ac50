#pragma once
// What a finger study computes at each position: the point charges'
// relative figures (%) or a field solve (fF, the default whenever the saved
// stack-up can be solved) with the stack-up
// and finger of Study > "Stack-up…", summarised on one line beside a
// "Stack-up…" button that edits them from the study's dialog. A round
// finger of the stack-up stands in for the dialog's finger in a field solve,
// as quorvane-calc scan --capacitance --finger-mm does. The choice is kept
// between dialogs and sessions.

#include "app/studies/stack_up_settings.h"
#include "study/field_scan.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;

class FieldSolveChoice : public QWidget {
public:
    explicit FieldSolveChoice(QWidget* parent = nullptr);

    // The scan's field solves when they are chosen; nullopt for point charges.
    std::optional<FieldScanSettings> Settings() const;
    // The stack-up's round finger when field solves are chosen with one: it
    // replaces the dialog's finger.
    std::optional<double> RoundFingerMm() const;
    double PitchMm() const { return saved_.stackUp.pitchMm; }

    // Called after the choice or the stack-up changed.
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

    // Keeps the choice for the next dialog, this session's and the next
    // ones' (a saved stack-up that cannot be solved still offers point
    // charges only). Why it could not be written (WriteAppSettings), or
    // nothing.
    [[nodiscard]] QString Remember() const;

private:
    bool FieldSolveChosen() const;
    FieldScanSettings SavedSettings() const;
    void Reload();
    void Changed();

    QRadioButton* pointCharges_;
    QRadioButton* fieldSolve_;
    QLabel* summary_;
    QPushButton* edit_;
    SavedStackUp saved_;
    std::function<void()> changed_;
};
