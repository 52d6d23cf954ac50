// A random user in the real window: a long seeded sequence of what a user
// can do - presses and drags anywhere (inside the drawing area, across its
// edges, onto the background) with either button, palette and density
// changes, "Start Cal" with "Skip Cal" at a random moment, "Clear EF", undo
// and redo, the menus, loads of the example files, dialogs answered or
// cancelled. After every action: no exception box, no run left locked,
// every cell holds a value the user could have put there, and the modified
// mark agrees with the undo stack. "Clear EF" must draw exactly what a fresh
// drawing of the grid shows. At the end, undoing everything gives back the
// starting grid.
//
// SOAK_ACTIONS=n runs n actions (default 200), SOAK_SEED=s another sequence;
// a failure names the seed and the step, so it replays exactly.

#include "app/form/interaction_state.h"
#include "app/shell/main_window.h"
#include "app/studies/studies.h"
#include "modal_answer.h"
#include "pattern/drawing.h"
#include "toolkit/message_box.h"
#include "user_pointer.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

unsigned EnvironmentNumber(const char* name, unsigned fallback)
{
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

class RandomUser {
public:
    RandomUser(MainWindow& window, unsigned seed)
        : window_(window)
        , form_(window.Form())
        , pointer_(&window)
        , rng_(seed)
    { }

    // Does one random action and returns its name.
    std::string Act()
    {
        switch (Pick(0, 12)) {
        case 0:
        case 1:
        case 2:
            form_.RadioGroup1->SetItemIndex(Pick(0, 3));
            pointer_.Drag(Qt::LeftButton, Anywhere(), Anywhere());
            return "paint";
        case 3:
            pointer_.Drag(Qt::RightButton, Anywhere(), Anywhere());
            return "erase";
        case 4:
            form_.ComboBox1->setCurrentIndex(Pick(0, 3));
            return "density";
        case 5: {
            // "Skip Cal" a moment after the start: the run pumps after every
            // row of its repaint and before every line.
            QTimer::singleShot(Pick(0, 40), form_.Button5, [this] { form_.Button5->click(); });
            form_.Button4->click();
            return "start cal, skip cal";
        }
        case 6: {
            const Canvas& canvas = form_.Image1->GetCanvas();
            penBeforeClear_ = { canvas.PenColor(), canvas.PenStyle(), canvas.PenWidth() };
            form_.Button5->click();
            clearedEf_ = true;
            return "clear ef";
        }
        case 7:
            window_.Actions().undo->trigger();
            return "undo";
        case 8:
            window_.Actions().redo->trigger();
            return "redo";
        case 9:
            return LoadExample();
        case 10:
            return SaveAs();
        case 11: {
            QAction* help = Pick(0, 1) ? window_.Actions().about : window_.Actions().shortcuts;
            WhenModalOpens<QMessageBox>([](QMessageBox* box) { box->accept(); });
            help->trigger();
            return "help menu";
        }
        default:
            WhenModalOpens<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
            window_.Actions().exportPicture->trigger();
            return "export picture, cancelled";
        }
    }

    // The pen the drawing had when "Clear EF" was last clicked: the first
    // row's squares are outlined with it, as the repaint does.
    struct Pen {
        TColor colour;
        TPenStyle style;
        int width;
    };

    // Whether the last action was "Clear EF" (then the drawing is checked).
    bool ClearedEf(Pen& penBefore)
    {
        const bool cleared = clearedEf_;
        clearedEf_ = false;
        penBefore = penBeforeClear_;
        return cleared;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    // A point of the window around the drawing area, its edges included.
    QPoint Anywhere()
    {
        const QPoint inImage(Pick(-40, SurfaceWidth + 40), Pick(-40, SurfaceHeight + 40));
        return form_.Image1->mapTo(&window_, inImage);
    }

    // Unsaved changes are asked about first: answered "Discard" or "Cancel".
    void AnswerUnsavedQuestion()
    {
        if (window_.UndoStack().isClean())
            return;
        const bool discard = Pick(0, 2) != 0;
        WhenModalOpens<QMessageBox>([discard](QMessageBox* box) {
            box->button(discard ? QMessageBox::Discard : QMessageBox::Cancel)->click();
        });
    }

    std::string LoadExample()
    {
        const QStringList examples
            = QDir(QUORVANE_EXAMPLES_DIR).entryList({ QStringLiteral("*.pat") }, QDir::Files);
        const QString name = examples.at(Pick(0, static_cast<int>(examples.size()) - 1));
        AnswerUnsavedQuestion();
        window_.OpenFile(QDir(QUORVANE_EXAMPLES_DIR).filePath(name));
        return "load " + name.toStdString();
    }

    std::string SaveAs()
    {
        const bool save = Pick(0, 1) != 0;
        const QString path = scratch_.filePath(QStringLiteral("soak.pat"));
        WhenModalOpens<QFileDialog>([save, path](QFileDialog* dialog) {
            if (!save) {
                dialog->reject();
                return;
            }
            if (QFile::exists(path))
                WhenModalOpens<QMessageBox>(
                    [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            if (auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit"))
                nameField->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        window_.Actions().saveAs->trigger();
        return save ? "save as" : "save as, cancelled";
    }

    MainWindow& window_;
    TForm1& form_;
    UserPointer pointer_;
    std::mt19937 rng_;
    QTemporaryDir scratch_;
    bool clearedEf_ = false;
    Pen penBeforeClear_ {};
};

bool EveryCellAUserValue()
{
    for (const CellKind kind : PatternGrid.cells)
        if (kind < Empty || kind > Finger)
            return false;
    return true;
}

// What "Clear EF" must show: the grid drawn afresh on a new surface with
// the same pen, whatever was drawn before (field lines, erase overlays).
bool DrawingIsAFreshDrawing(TForm1& form, const RandomUser::Pen& pen)
{
    Canvas fresh(SurfaceWidth, SurfaceHeight);
    SetGridPen(fresh, pen.colour, pen.style, pen.width);
    RepaintPattern(fresh, PatternGrid, [] {});
    const Canvas& shown = form.Image1->GetCanvas();
    return std::equal(fresh.Bits(), fresh.Bits() + SurfaceWidth * SurfaceHeight, shown.Bits());
}

TEST(RandomUserSoakSlow, InvariantsHoldAfterEveryActionAndUndoingAllRestoresTheStart)
{
    const unsigned seed = EnvironmentNumber("SOAK_SEED", 20261215);
    const unsigned actions = EnvironmentNumber("SOAK_ACTIONS", 200);
    QStringList exceptions, messages;
    const BoxHandler oldExceptions
        = SetExceptionBoxHandler([&](const QString& t) { exceptions << t; });
    const BoxHandler oldMessages = SetMessageBoxHandler([&](const QString& t) { messages << t; });
    Calculating = 0;
    EraseSelecting = 0;
    {
        MainWindow window(AddStudies);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const PatternGridData start = PatternGrid;
        RandomUser user(window, seed);

        for (unsigned step = 1; step <= actions; ++step) {
            const std::string action = user.Act();
            const std::string where = "seed " + std::to_string(seed) + ", step "
                + std::to_string(step) + " (" + action + ")";
            ASSERT_TRUE(exceptions.isEmpty())
                << where << ": exception box " << exceptions.join(" | ").toStdString();
            ASSERT_EQ(Calculating, 0) << where;
            ASSERT_TRUE(window.Form().Button4->isEnabled()) << where;
            ASSERT_TRUE(EveryCellAUserValue()) << where;
            const bool markShown = window.windowTitle().endsWith(QStringLiteral(" *"));
            ASSERT_EQ(markShown, !window.CurrentFile().isEmpty() && !window.UndoStack().isClean())
                << where;
            if (RandomUser::Pen pen; user.ClearedEf(pen)) {
                ASSERT_TRUE(DrawingIsAFreshDrawing(window.Form(), pen)) << where;
            }
        }

        while (window.UndoStack().canUndo())
            window.Actions().undo->trigger();
        EXPECT_TRUE(PatternGrid == start) << "seed " << seed << ": undoing all";
        window.UndoStack().setClean(); // nothing to ask on close
    }
    SetExceptionBoxHandler(oldExceptions);
    SetMessageBoxHandler(oldMessages);
}

} // namespace
