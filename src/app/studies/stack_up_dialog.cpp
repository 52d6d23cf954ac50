/*
 * Edits a field solve's setting in a dialog and saves it on OK. The constructor fills the boxes,
 * then reads them back through Values to name what they could not show as given. OK runs the
 * stack-up through the physics library's check and closes the dialog only when that finds nothing.
 * EditSavedStackUp ties this to the stored settings: load, ask, save.
 */
#include "app/studies/stack_up_dialog.h"

#include "toolkit/message_box.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QStringList>

namespace {

QDoubleSpinBox* Box(double value, double minimum, double maximum, const QString& suffix)
{
    auto* box = new QDoubleSpinBox;
    // Decimals and range come before the value, because the spin box rounds and clamps it to those
    // in force when it is set. With Qt's defaults of two decimals and a maximum of 99.99, 0.127
    // would turn into 0.13 and 150 into 99.99.
    box->setDecimals(3);
    box->setRange(minimum, maximum);
    box->setSingleStep(0.1);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

// What the body box offers until another value is chosen: about a
// standing person's capacitance to the surroundings.
constexpr double TypicalBodyPicofarads = 100.0;

// Full digits, not the boxes' three decimals, or the two sides of a reported difference could read
// the same.
QString Shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// ShownOtherwise compares these texts as well as showing them, so a difference counts only if it
// is written here; the disc's centre is not.
QString FingerShown(const FieldSolveSetting& setting)
{
    QString text = QString::fromStdString(FingerModelText(setting.fingerModel));
    if (setting.fingerDisc)
        text += QStringLiteral(", round ") + Shortest(setting.fingerDisc->diameterMm)
            + QStringLiteral(" mm");
    return text;
}

// The values the boxes show otherwise than saved (they keep three decimals
// and a range): each named, saved and shown, for OK saves what is shown.
// Empty when every box shows its saved value.
QString ShownOtherwise(const FieldSolveSetting& saved, const FieldSolveSetting& shown)
{
    struct Length {
        const char* name;
        const char* unit;
        double (*of)(const StackUp&);
    };
    // A length added to the dialog needs a row here, or a change its box makes to it goes
    // unreported.
    const Length lengths[] = {
        { "pitch", " mm", [](const StackUp& s) { return s.pitchMm; } },
        { "substrate thickness", " mm", [](const StackUp& s) { return s.substrate.thicknessMm; } },
        { "substrate εr", "", [](const StackUp& s) { return s.substrate.relativePermittivity; } },
        { "cover thickness", " mm", [](const StackUp& s) { return s.cover.thicknessMm; } },
        { "cover εr", "", [](const StackUp& s) { return s.cover.relativePermittivity; } },
        { "margin", " mm", [](const StackUp& s) { return s.marginMm; } },
    };
    QStringList changes;
    for (const Length& length : lengths) {
        const double before = length.of(saved.stackUp), after = length.of(shown.stackUp);
        // Exact comparison is meant, since any rounding by a box is a change to report. A saved
        // pitch of 0.1234 comes back as 0.123 and gives "pitch 0.1234 mm as 0.123 mm".
        if (before != after)
            changes << QStringLiteral("%1 %2%3 as %4%3")
                           .arg(QString::fromUtf8(length.name), Shortest(before),
                               QString::fromUtf8(length.unit), Shortest(after));
    }
    if (saved.stackUp.refinement != shown.stackUp.refinement)
        changes << QStringLiteral("refinement %1 as %2")
                       .arg(saved.stackUp.refinement)
                       .arg(shown.stackUp.refinement);
    if (FingerShown(saved) != FingerShown(shown))
        changes << QStringLiteral("finger %1 as %2").arg(FingerShown(saved), FingerShown(shown));
    if (changes.isEmpty())
        return {};
    return QStringLiteral("Shown otherwise than saved: ") + changes.join(QStringLiteral(", "))
        + QStringLiteral(". OK saves the values as shown.");
}

} // namespace

// The lengths start at 0.001 mm, the smallest step three decimals can hold, so none can be zero; a
// relative permittivity starts at 1, that of vacuum. The body box gets the typical value unless
// the setting uses the body model, and a setting without a disc puts 0 in the round finger's box.
StackUpDialog::StackUpDialog(const FieldSolveSetting& setting, QWidget* parent)
    : QDialog(parent)
    , pitch_(Box(setting.stackUp.pitchMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , substrateMm_(Box(setting.stackUp.substrate.thicknessMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , substrateEr_(Box(setting.stackUp.substrate.relativePermittivity, 1.0, 1e6, QString()))
    , coverMm_(Box(setting.stackUp.cover.thicknessMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , coverEr_(Box(setting.stackUp.cover.relativePermittivity, 1.0, 1e6, QString()))
    , margin_(Box(setting.stackUp.marginMm, 0.001, 1000.0, QStringLiteral(" mm")))
    , refinement_(new QSpinBox)
    , fingerModel_(new QComboBox)
    , bodyPf_(Box(setting.fingerModel.kind == FingerModel::Kind::Body
              ? setting.fingerModel.bodyPicofarads
              : TypicalBodyPicofarads,
          0.0, 1e6, QStringLiteral(" pF")))
    , roundMm_(Box(setting.fingerDisc ? setting.fingerDisc->diameterMm : 0.0, 0.0, 1000.0,
          QStringLiteral(" mm")))
    , problem_(new QLabel)
{
    setWindowTitle(QStringLiteral("Stack-up"));
    refinement_->setRange(MinRefinement, MaxRefinement);
    refinement_->setValue(setting.stackUp.refinement);
    problem_->setWordWrap(true);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Cell pitch:"), pitch_);
    form->addRow(QStringLiteral("Substrate thickness:"), substrateMm_);
    form->addRow(QStringLiteral("Substrate εr:"), substrateEr_);
    form->addRow(QStringLiteral("Cover thickness:"), coverMm_);
    form->addRow(QStringLiteral("Cover εr:"), coverEr_);
    form->addRow(QStringLiteral("Box margin:"), margin_);
    form->addRow(QStringLiteral("Mesh level:"), refinement_);
    // The items must stand in the order of FingerModel::Kind, because the index is cast from the
    // kind here and back to it in Values.
    fingerModel_->addItems({ QStringLiteral("Grounded"), QStringLiteral("Floating"),
        QStringLiteral("Through the body's capacitance") });
    fingerModel_->setCurrentIndex(static_cast<int>(setting.fingerModel.kind));
    // Set by hand for the first state: the handler is connected after the index is set, so it
    // hears only later changes.
    bodyPf_->setEnabled(setting.fingerModel.kind == FingerModel::Kind::Body);
    connect(fingerModel_, &QComboBox::currentIndexChanged, this, [this](int index) {
        bodyPf_->setEnabled(index == static_cast<int>(FingerModel::Kind::Body));
    });
    // Qt shows this text in place of the number while the box is at its minimum, here 0. A
    // diameter below 0.0005 mm rounds to 0 and so reads as no disc.
    roundMm_->setSpecialValueText(QStringLiteral("the layout's Finger cells"));
    form->addRow(QStringLiteral("Finger:"), fingerModel_);
    form->addRow(QStringLiteral("Body capacitance:"), bodyPf_);
    form->addRow(QStringLiteral("Round finger across:"), roundMm_);
    form->addRow(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &StackUpDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &StackUpDialog::reject);
    // Comes last because Values reads every box. An empty text leaves the label blank.
    ShowProblem(ShownOtherwise(setting, Values()));
}

FieldSolveSetting StackUpDialog::Values() const
{
    FieldSolveSetting setting;
    StackUp& s = setting.stackUp;
    s.pitchMm = pitch_->value();
    s.substrate = { substrateMm_->value(), substrateEr_->value() };
    s.cover = { coverMm_->value(), coverEr_->value() };
    s.marginMm = margin_->value();
    s.refinement = refinement_->value();
    setting.fingerModel.kind = static_cast<FingerModel::Kind>(fingerModel_->currentIndex());
    // The body box holds a number under the other models too, but disabled; it is left out so that
    // the setting keeps its default.
    if (setting.fingerModel.kind == FingerModel::Kind::Body)
        setting.fingerModel.bodyPicofarads = bodyPf_->value();
    // 0 leaves the disc unset, which means the layout's Finger cells. The dialog asks for a size
    // only, so the centre stays at its default.
    if (roundMm_->value() > 0.0)
        setting.fingerDisc = FingerDisc { .diameterMm = roundMm_->value(), .centreMm = {} };
    return setting;
}

QString StackUpDialog::Problem() const
{
    // Only the stack-up is checked here, against the memory a solve may use; the finger's values
    // are limited by the ranges of their boxes alone.
    return QString::fromStdString(ValidateStackUp(Values().stackUp, SolveMemoryBudget()));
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
    // Shown even when empty, which clears an earlier reason or the note from the constructor.
    ShowProblem(problem);
    if (problem.isEmpty())
        QDialog::accept();
}

// True means OK was pressed, not that the settings file was written.
bool EditSavedStackUp(QWidget* parent)
{
    const SavedStackUp saved = LoadStackUp();
    StackUpDialog dialog(saved, parent);
    // Refused values leave the defaults in saved, so those fill the boxes. The label holds one
    // text, and this one replaces whatever the constructor put there.
    if (!saved.problem.isEmpty())
        dialog.ShowProblem(QStringLiteral("The saved values were not used: ") + saved.problem);
    // Cancelling returns before anything is stored.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The values hold for this session whether or not their file could be
    // written: QSettings keeps them in memory.
    const QString problem = SaveStackUp(dialog.Values());
    // A failed write is only reported; the caller still gets true, since the new values are in
    // use.
    if (!problem.isEmpty())
        MessageBox(problem + QStringLiteral(" The values are used until Quorvane closes."));
    return true;
}
