// The buttons: "Save Pat", "Load Pat", "Start Cal" and "Clear EF".
#include "app/form/interaction_state.h"
#include "app/form/main_form.h"
#include "app/form/pattern_save.h"
#include "app/form/run_focus.h"
#include "app/form/window_calculation_host.h"
#include "app/form/window_pattern.h"
#include "calc/calculation_run.h"
#include "pattern/drawing.h"
#include "pattern/pattern_file.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <QFile>

void TForm1::Button2Click()
{
    SavePatternAs();
}

bool TForm1::SavePatternAs()
{
    SaveDialog1.Title = QStringLiteral("Save Pattern Data");
    if (!SaveDialog1.Execute(this))
        return false;
    return SavePatternTo(SaveDialog1.FileName);
}

bool TForm1::SavePatternTo(const QString& path)
{
    // Saving neither draws nor pumps messages.
    if (const std::optional<QString> reason = SavePatternFile(path, PatternGrid)) {
        MessageBox(QStringLiteral("The pattern could not be saved to %1: %2").arg(path, *reason));
        return false;
    }
    if (Document)
        Document->PatternSaved(path);
    return true;
}

void TForm1::Button3Click()
{
    if (Document && !Document->MayReplacePattern())
        return;
    LoadPatternWithDialog();
}

bool TForm1::LoadPatternWithDialog()
{
    OpenDialog1.Title = QStringLiteral("Load Pattern Data");
    if (!OpenDialog1.Execute(this))
        return false;
    return LoadPatternFrom(OpenDialog1.FileName);
}

bool TForm1::LoadPatternFrom(const QString& path)
{
    std::optional<PatternReader> reader
        = PatternReader::Open(QFile::encodeName(path).toStdString());
    if (!reader) {
        MessageBox(QStringLiteral("File Not Found."));
        return false;
    }
    // The repaint loop with a read before each cell: the pattern appears row
    // by row as it is read. The grid is not cleared first, so values the
    // file does not supply keep what they were.
    OpenStep load("Load");
    RepaintRows(Image1->GetCanvas(), PatternGrid, ProcessMessages, [&](int column, int row) {
        CellKind value = PatternGrid.At(column, row);
        reader->Next(value);
        Edits.Set(load, column, row, value);
    });
    Edits.Finish(load);
    if (Document)
        Document->PatternLoaded(path);
    emit patternReplaced(path);
    return true;
}

void TForm1::Button4Click()
{
    // "Start Cal": the whole run, on every core, drawn and reported here.
    const RunFocus focus(*this);
    emit runStarted();
    WindowCalculationHost host(*this);
    LastRun = RunCalculation(host, AllCoresLineSourceOptions());
    // The conductors removed from the hidden rows, if any: one step.
    Edits.Finish(host.GridChanges());
    emit runFinished(LastRun);
}

bool TForm1::Busy() const
{
    return Calculating != 0;
}

void TForm1::SetCalculating(bool calculating)
{
    Calculating = calculating ? 1 : 0;
    emit runLockChanged(calculating);
}

void TForm1::Button5Click()
{
    if (Calculating) {
        // "Skip Cal": the running calculation notices the cleared flag.
        Button5->setText(QStringLiteral("Clear EF"));
        Calculating = 0;
        emit skipRequested();
        return;
    }
    // "Clear EF": repaint the pattern, wiping lines drawn over it.
    RepaintPattern(Image1->GetCanvas(), PatternGrid, ProcessMessages);
    emit fieldLinesCleared();
}
