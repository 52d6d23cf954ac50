// The buttons: "Save Pat", "Load Pat", "Start Cal" and "Clear EF".
#include "app/interaction_state.h"
#include "app/main_form.h"
#include "app/pattern_save.h"
#include "app/window_calculation_host.h"
#include "calc/calculation_run.h"
#include "pattern/drawing.h"
#include "pattern/pattern_file.h"
#include "pattern/pattern_grid.h"
#include "toolkit/application.h"
#include "toolkit/message_box.h"

#include <QFile>

void TForm1::Button2Click()
{
    SaveDialog1.Title = QStringLiteral("Save Pattern Data");
    if (!SaveDialog1.Execute(this))
        return;
    // Saving neither draws nor pumps messages.
    if (const std::optional<QString> reason = SavePatternFile(SaveDialog1.FileName, PatternGrid))
        MessageBox(QStringLiteral("The pattern could not be saved to %1: %2")
                       .arg(SaveDialog1.FileName, *reason));
}

void TForm1::Button3Click()
{
    OpenDialog1.Title = QStringLiteral("Load Pattern Data");
    if (!OpenDialog1.Execute(this))
        return;
    std::optional<PatternReader> reader
        = PatternReader::Open(QFile::encodeName(OpenDialog1.FileName).toStdString());
    if (!reader) {
        MessageBox(QStringLiteral("File Not Found."));
        return;
    }
    // The repaint loop with a read before each cell: the pattern appears row
    // by row as it is read. The grid is not cleared first, so values the
    // file does not supply keep what they were.
    RepaintRows(Image1->GetCanvas(), PatternGrid, ProcessMessages,
        [&reader](int column, int row) { reader->Next(PatternGrid.At(column, row)); });
}

void TForm1::Button4Click()
{
    // "Start Cal": the whole run, on every core, drawn and reported here.
    WindowCalculationHost host(*this);
    LastRun = RunCalculation(host, AllCoresLineSourceOptions());
}

void TForm1::Button5Click()
{
    if (Calculating) {
        // "Skip Cal": the running calculation notices the cleared flag.
        Button5->setText(QStringLiteral("Clear EF"));
        Calculating = 0;
        return;
    }
    // "Clear EF": repaint the pattern, wiping lines drawn over it.
    RepaintPattern(Image1->GetCanvas(), PatternGrid, ProcessMessages);
}
