#pragma once
// The one window: the drawing area with the electrode pattern, the palette,
// the file buttons, the calculation controls and the figure labels.

#include "app/form/pattern_document.h"
#include "app/form/window_pattern.h"
#include "calc/calculation_run.h"
#include "pattern/pattern_edits.h"
#include "toolkit/controls.h"
#include "toolkit/file_dialog.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/shift_state.h"

#include <QComboBox>
#include <QPushButton>

class TForm1 : public TForm {
    Q_OBJECT

public:
    TForm1();
    ~TForm1() override;

    // The 39 components of the layout.
    TImage* Image1;
    TImage* Image2;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    TRadioGroup* RadioGroup1;
    QComboBox* ComboBox1;
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TLabel* Label9;
    TLabel* Label10;
    TLabel* Label11;
    TLabel* Label12;
    TLabel* Label13;
    TLabel* Label14;
    TLabel* Label15;
    TLabel* Label16;
    TLabel* Label17;
    TLabel* Label18;
    TLabel* Label19;
    TLabel* Label20;
    TLabel* Label21;
    TLabel* Label22;
    TLabel* Label23;
    TLabel* Label24;
    TLabel* Label25;
    TLabel* Label26;
    TLabel* Label27;
    TLabel* Label28;
    TLabel* Label29;
    TFileDialog OpenDialog1 { TFileDialog::Mode::Open };
    TFileDialog SaveDialog1 { TFileDialog::Mode::Save };

    // The event table.
    void FormMouseMove(TShiftState shift, int x, int y);
    void Image1MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void Image1MouseMove(TShiftState shift, int x, int y);
    void Image1MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void Image2MouseMove(TShiftState shift, int x, int y);
    void Button2Click();
    void Button3Click();
    void Button4Click();
    // Button5: "Skip Cal" while a run or a study holds the Calculating flag,
    // otherwise "Clear EF". The window presses it this way too, to stop a
    // study when it is closed.
    void Button5Click();

    // What the last "Start Cal" computed: the pass results, the drive
    // coupling and how the traced lines ended.
    RunReport LastRun;

    // Every change to PatternGrid goes through here, so each can be undone.
    PatternEdits Edits { PatternGrid, [this]() -> Canvas& { return Image1->GetCanvas(); } };
    // The window around the form, told of loads and saves; none when the
    // form stands alone.
    PatternDocument* Document = nullptr;

    // The load path of "Load Pat" once a file is chosen: reads path into
    // PatternGrid, drawing row by row, as one undoable step. Shows "File Not
    // Found." and returns false when the file cannot be read.
    bool LoadPatternFrom(const QString& path);
    // "Load Pat" once the document agreed: the dialog, then LoadPatternFrom.
    // False when cancelled or not loaded.
    bool LoadPatternWithDialog();
    // "Save Pat": the dialog, then SavePatternTo. False when cancelled or
    // not saved.
    bool SavePatternAs();
    // Writes the pattern to path; reports a failure and returns false.
    bool SavePatternTo(const QString& path);

    // The layout being edited, for the studies that work on a copy of it.
    const PatternGridData& Pattern() const { return PatternGrid; }
    // True while a calculation or a study holds the run's locking and has
    // not been told to stop.
    bool Busy() const;
    // Sets the Calculating flag as the run's locking does, and tells.
    void SetCalculating(bool calculating);

signals:
    // "Start Cal" begins its run.
    void runStarted();
    // "Start Cal"'s run is over: what it computed, the figures among them.
    void runFinished(const RunReport& report);
    // "Load Pat" (or a load through the window) replaced the pattern.
    void patternReplaced(const QString& path);
    // The run's locking was taken (a run or a study begins) or given back.
    void runLockChanged(bool locked);
    // "Skip Cal" was pressed: the run or study under way is to stop. The
    // Calculating flag is already cleared and the button reads "Clear EF".
    void skipRequested();
    // "Clear EF" repainted the pattern, wiping the field lines and whatever
    // else was drawn over it.
    void fieldLinesCleared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool shownBefore_ = false;
    void CreateComponents();
    void ConnectEvents();
};

// The one window, set as soon as its construction starts.
extern TForm1* Form1;
