#include "app/studies/study_dialog.h"

#include "pattern/pattern_grid.h"
#include "study/linearity.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

namespace {

QSpinBox* SpinBox(int low, int high, int value)
{
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// "column [ ] row [ ]" for one end of the line.
QWidget* CellPicker(QSpinBox* column, QSpinBox* row)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("column")));
    layout->addWidget(column);
    layout->addWidget(new QLabel(QStringLiteral("row")));
    layout->addWidget(row);
    return widget;
}

} // namespace

StudyDialog::StudyDialog(QWidget* parent, ScanShape shape, const PatternGridData& layout)
    : QDialog(parent)
    , shape_(shape)
    , layoutFinger_(new QRadioButton(QStringLiteral("The layout's finger")))
    , roundFinger_(new QRadioButton(QStringLiteral("A round finger of")))
    , fingerSize_(SpinBox(1, 20, 4))
    , step_(SpinBox(1, 40, shape == ScanShape::Line ? 1 : 2))
{
    setWindowTitle(shape == ScanShape::Line ? QStringLiteral("Slider Linearity")
                                            : QStringLiteral("Finger Scan"));
    auto* form = new QFormLayout(this);
    const bool hasFinger
        = std::find(layout.cells.begin(), layout.cells.end(), Finger) != layout.cells.end();
    layoutFinger_->setEnabled(hasFinger);
    (hasFinger ? layoutFinger_ : roundFinger_)->setChecked(true);
    auto* round = new QWidget;
    auto* roundLayout = new QHBoxLayout(round);
    roundLayout->setContentsMargins(0, 0, 0, 0);
    roundLayout->addWidget(roundFinger_);
    roundLayout->addWidget(fingerSize_);
    roundLayout->addWidget(new QLabel(QStringLiteral("cells")));
    form->addRow(QStringLiteral("Finger:"), layoutFinger_);
    form->addRow(QString(), round);
    form->addRow(QStringLiteral("Step (cells):"), step_);
    if (shape == ScanShape::Line) {
        const CellRect line = SliderLine(layout).value_or(CellRect { 10, 32, 70, 32 });
        const int defaults[4] = { line.c0, line.r0, line.c1, line.r1 };
        for (int k = 0; k < 4; ++k)
            ends_[k] = SpinBox(0, k % 2 == 0 ? GridColumns - 1 : VisibleRows - 1, defaults[k]);
        form->addRow(QStringLiteral("From:"), CellPicker(ends_[0], ends_[1]));
        form->addRow(QStringLiteral("To:"), CellPicker(ends_[2], ends_[3]));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ScanRequest StudyDialog::Request(bool& useLayoutFinger) const
{
    ScanRequest request;
    request.area.shape = shape_;
    request.area.step = step_->value();
    request.fingerSize = fingerSize_->value();
    if (shape_ == ScanShape::Line)
        request.area.cells
            = { ends_[0]->value(), ends_[1]->value(), ends_[2]->value(), ends_[3]->value() };
    useLayoutFinger = layoutFinger_->isChecked();
    return request;
}
