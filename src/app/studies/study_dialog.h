#pragma once
// The settings of a finger scan or a slider linearity study: point charges
// or field solves (with the stack-up of "Stack-up…"), the finger (the
// layout's own or a round one of N cells; a field solve with the
// stack-up's round finger stands that one at each position), the step, the
// scan's rectangle (by default the Cin cells and as far around them as the
// finger reaches) or the line's two ends - by default the slider's axis when
// the finger stands over electrodes, else a line along which the whole
// finger lands - with a warning while the line would place fewer cells than
// the finger has, and the number of positions the study would take with
// the time they would take, from what has been measured on this layout.

#include "calc/line_source.h"
#include "study/scan_plan.h"
#include "study/scan_time.h"
#include "study/scan_workers.h"

#include <QDialog>
#include <optional>

class FieldSolveChoice;
class QLabel;
class QRadioButton;
class QSpinBox;

// What the dialog estimates a scan's time from: the last field solve and
// the last Start Cal of this layout in this window, if any, the --jobs the
// field scan's quorvane-calc runs with and the threads a point-charge scan
// runs its positions on.
struct MeasuredTimes {
    std::optional<MeasuredSolve> fieldSolve;
    // The processor time of the Start Cal: what a position takes on one of
    // the threads (the run's passes may have used several cores or one).
    std::optional<double> startCalProcessorSeconds;
    int jobs = DefaultSolvingJobs();
    int threads = AllCoresLineSourceOptions().threads;
};

class StudyDialog : public QDialog {
public:
    // The layout offers its Finger cells as the stamp, if it has any, and
    // for a line its slider's ends.
    StudyDialog(QWidget* parent, ScanShape shape, const PatternGridData& layout,
        const MeasuredTimes& times = {});

    // What exec() returns when "Pick on Layout" was pressed: the caller lets
    // the user drag the area, sets it with SetCells and shows the dialog
    // again.
    static constexpr int PickOnLayout = 2;

    // The rectangle's corners or the line's ends, as the fields hold them.
    CellRect Cells() const;
    void SetCells(const CellRect& cells);

    // The request as set (with the field solve's settings when chosen);
    // useLayoutFinger receives whether the layout's finger is the stamp.
    ScanRequest Request(bool& useLayoutFinger) const;

    // Keeps the choice of figures for the next dialog (FieldSolveChoice).
    [[nodiscard]] QString RememberChoices() const;

    // Why the line would not measure the whole finger (a line that lands
    // fewer cells at some position than the finger has, or one that cannot be
    // studied), as shown in the dialog; empty when it lands whole everywhere.
    QString PlacedWarning() const;

    // How many positions the study would take as set (0 for an area that
    // cannot be studied), as the dialog shows before OK.
    int PositionCount() const;

private:
    FingerStamp Stamp() const;
    // The rectangle or line the study takes by default with the finger and
    // figures chosen.
    CellRect DefaultCells() const;
    // Moves the area to the new default unless it was edited.
    void FollowDefaultCells();
    void UpdatePositions();
    // What a position's field solve takes for the chosen stack-up.
    void UpdateSolveBytes();
    // ", about 1 min 50 s with 15 workers" after the count of positions.
    QString TimeText(int positions) const;
    // The ends' centres and the step in mm at the stack-up's pitch.
    void UpdateMillimetres();
    void UpdateFinger();
    void UpdatePlacedWarning();

    ScanShape shape_;
    FieldSolveChoice* figures_;
    QRadioButton* layoutFinger_;
    QRadioButton* roundFinger_;
    QSpinBox* fingerSize_;
    QSpinBox* step_;
    QSpinBox* ends_[4] {};
    PatternGridData base_;
    FingerStamp layoutStamp_;
    QLabel* placedWarning_;
    QLabel* positions_;
    QLabel* stepMm_;
    QLabel* endsMm_[2] {};
    CellRect defaultCells_;
    MeasuredTimes times_;
    double solveBytes_ = 0.0; // ScanSolveBytes with the chosen stack-up
    bool hasFinger_; // the layout has Finger cells
};
