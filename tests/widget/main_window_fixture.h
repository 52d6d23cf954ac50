#pragma once
// A fresh main window (the form under its menu bar, the status bar below)
// for every test, shown on the offscreen screen, with the message boxes
// recorded, a scratch directory for pattern files and an empty list of
// recent files.

#include "app/form/interaction_state.h"
#include "app/shell/main_window.h"
#include "toolkit/message_box.h"
#include "user_pointer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TForm1& Form() { return window->Form(); }
    // A point of the drawing area in the window's coordinates (what the
    // pointer is given): the centre of cell (column, row).
    QPoint CellPoint(int column, int row);
    // A point of the form's background, left of the drawing area.
    QPoint BackgroundPoint();
    const Canvas& Picture() { return Form().Image1->GetCanvas(); }
    QString PathOf(const QString& name) const { return dir.filePath(name); }
    // A pattern file of the given cells on an otherwise empty grid.
    QString WritePattern(const QString& name, const PatternGridData& grid);

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<UserPointer> pointer;
    QStringList messages;
    QTemporaryDir dir;

private:
    BoxHandler oldMessageHandler_;
};

// Answers the next "Save changes to the pattern?" question with button.
void AnswerSaveChanges(int button);
