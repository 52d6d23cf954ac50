/*
 * Turns a pair of radio buttons and the saved stack-up into the settings of a scan. Reload is the
 * one place that fills saved_, and it ends in Changed, which updates the summary's look and calls
 * the owner's callback; a click on either button gets there through the toggled signal. The
 * getters read the buttons and saved_ at each call, so an owner has nothing to keep in step.
 */
#include "app/studies/field_solve_choice.h"

#include "app/shell/app_settings.h"
#include "app/studies/stack_up_dialog.h"
#include "render/map_painting.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString FieldSolveKey = QStringLiteral("studies/fieldSolve");

} // namespace

FieldSolveChoice::FieldSolveChoice(QWidget* parent)
    : QWidget(parent)
    , pointCharges_(new QRadioButton(QStringLiteral("Point charges (%)")))
    , fieldSolve_(new QRadioButton(QStringLiteral("Field solve (fF)")))
    , summary_(new QLabel)
    , edit_(new QPushButton(QStringLiteral("Stack-up…")))
{
    pointCharges_->setObjectName(QStringLiteral("pointCharges"));
    fieldSolve_->setObjectName(QStringLiteral("fieldSolve"));
    summary_->setObjectName(QStringLiteral("stackUpSummary"));
    edit_->setObjectName(QStringLiteral("editStackUp"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise open the stack-up editor
    // instead of accepting the dialog.
    edit_->setAutoDefault(false);
    pointCharges_->setChecked(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pointCharges_, 0, 0);
    grid->addWidget(fieldSolve_, 0, 1);
    grid->addWidget(summary_, 1, 0, 1, 2);
    grid->addWidget(edit_, 1, 2);
    grid->setColumnStretch(1, 1);
    // One connection covers both buttons: they exclude each other as children of one parent, so
    // choosing point charges toggles this one off.
    connect(fieldSolve_, &QRadioButton::toggled, this, &FieldSolveChoice::Changed);
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (EditSavedStackUp(window()))
            Reload();
    });
    // Comes before the remembered choice is restored, because it decides whether the field solve
    // is enabled. No callback is set yet during construction, so the owner has to read the initial
    // state itself.
    Reload();
    // The physical answer unless point charges were chosen last time.
    if (fieldSolve_->isEnabled() && AppSettings().value(FieldSolveKey, true).toBool())
        fieldSolve_->setChecked(true);
}

QString FieldSolveChoice::Remember() const
{
    QSettings settings = AppSettings();
    settings.setValue(FieldSolveKey, FieldSolveChosen());
    return WriteAppSettings(settings);
}

bool FieldSolveChoice::FieldSolveChosen() const
{
    return fieldSolve_->isChecked();
}

std::optional<FieldScanSettings> FieldSolveChoice::Settings() const
{
    return FieldSolveChosen() ? std::optional(SavedSettings()) : std::nullopt;
}

FieldScanSettings FieldSolveChoice::SavedSettings() const
{
    return { .setting = saved_, .self = false };
}

std::optional<double> FieldSolveChoice::RoundFingerMm() const
{
    // Empty in two cases: point charges are chosen, even if the stack-up has a round finger, or
    // the field solve is chosen and its stack-up has none.
    const auto settings = Settings();
    return settings && settings->setting.fingerDisc
        ? std::optional(settings->setting.fingerDisc->diameterMm)
        : std::nullopt;
}

void FieldSolveChoice::Reload()
{
    saved_ = LoadStackUp();
    // Saved values that cannot be solved are not replaced behind the user's
    // back: no field solve until "Stack-up…" has new ones.
    const bool usable = saved_.problem.isEmpty();
    if (usable) {
        summary_->setText(
            QStringLiteral("%1 mm cells; %2")
                .arg(QString::number(saved_.stackUp.pitchMm), FieldSettingsText(saved_)));
        summary_->setStyleSheet(QString());
    } else {
        summary_->setText(QStringLiteral("The saved stack-up is refused: ") + saved_.problem);
        summary_->setStyleSheet(QStringLiteral("color: #a00000"));
        // Done before the button is disabled, so that a field solve that cannot run does not stay
        // chosen. If this flips the choice, Changed runs here through the signal and again at the
        // end, so the callback has to bear two calls in a row.
        pointCharges_->setChecked(true);
    }
    fieldSolve_->setEnabled(usable);
    // Called directly because a new stack-up can change the pitch or the finger without toggling a
    // button.
    Changed();
}

void FieldSolveChoice::Changed()
{
    // A refused stack-up keeps its line enabled although point charges are chosen, so that the
    // reason stays readable.
    summary_->setEnabled(FieldSolveChosen() || !saved_.problem.isEmpty());
    if (changed_)
        changed_();
}
