#pragma once
// The settings of a finger scan or a slider linearity study: the finger (the
// layout's own or a round one of N cells), the step, and for linearity the
// line's two ends.

#include "study/scan_plan.h"

#include <QDialog>

class QRadioButton;
class QSpinBox;

class StudyDialog : public QDialog {
public:
    // The layout offers its Finger cells as the stamp, if it has any, and
    // for a line its slider's ends.
    StudyDialog(QWidget* parent, ScanShape shape, const PatternGridData& layout);

    // The request as set; useLayoutFinger receives whether the layout's
    // finger is the stamp.
    ScanRequest Request(bool& useLayoutFinger) const;

private:
    ScanShape shape_;
    QRadioButton* layoutFinger_;
    QRadioButton* roundFinger_;
    QSpinBox* fingerSize_;
    QSpinBox* step_;
    QSpinBox* ends_[4] {};
};
