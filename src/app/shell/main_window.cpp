// The main window: the form in the middle, the menus, the undo stack, the
// run's locking and the status bar.
#include "app/shell/main_window.h"

#include "app/shell/edit_step_command.h"
#include "app/shell/window_status.h"
#include "toolkit/application.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

MainWindow::MainWindow(const std::function<void(MainWindow&)>& addFeatures)
    : form_(new TForm1)
{
    setWindowTitle(form_->windowTitle());
    // The form keeps its fixed client size; the window grows by the bars.
    setCentralWidget(form_);
    form_->Document = this;
    form_->Edits.SetListener([this](EditStep&& step) {
        undoStack_.push(new EditStepCommand(form_->Edits, std::move(step)));
    });

    CreateFileMenu();
    CreateEditMenu();
    CreateHelpMenu();
    status_ = new WindowStatus(*form_, *statusBar(), [this] { return LayoutPitchMm(); });

    // The menus follow the run's locking, taken by a calculation or a study.
    connect(form_, &TForm1::runLockChanged, this, &MainWindow::SetRunLocked);
    connect(form_, &TForm1::runFinished, this, [this] { status_->ShowRun(lastRunSeconds_); });

    connect(&undoStack_, &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
    connect(&undoStack_, &QUndoStack::indexChanged, this, [this] { FollowUndoIndex(); });
    for (auto signal : { &QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged })
        connect(&undoStack_, signal, this, [this] { UpdateUndoActions(); });
    for (auto signal : { &QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged })
        connect(&undoStack_, signal, this, [this] { UpdateUndoActions(); });
    UpdateUndoActions();

    if (addFeatures)
        addFeatures(*this);

    setAcceptDrops(true);
    FitToContents();
    move(0, 0);
    // A close that arrived during a run is carried out once the run is
    // over, and only then asks about unsaved changes.
    if (Application)
        Application->SetTerminateQuery([this] { return MayReplacePattern(); });
}

MainWindow::~MainWindow()
{
    // Its application-wide filter must not outlive the form it reads.
    delete status_;
    if (Application)
        Application->SetTerminateQuery({});
    form_->Edits.SetListener({});
    form_->Document = nullptr;
    undoStack_.clear();
}

void MainWindow::FitToContents()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout()->activate();
    setFixedSize(sizeHint());
}

QMenu* MainWindow::AddMenu(const QString& title)
{
    auto* menu = new QMenu(title, this);
    menuBar()->insertMenu(helpMenu_->menuAction(), menu);
    return menu;
}

void MainWindow::LockDuringRun(QAction* action)
{
    lockedDuringRun_.push_back(action);
    action->setEnabled(!runLocked_);
}

void MainWindow::CreateFileMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    actions_.open = file->addAction(QStringLiteral("&Open…"), this, [this] { Open(); });
    actions_.open->setShortcuts(QKeySequence::Open);
    actions_.save = file->addAction(QStringLiteral("&Save"), this, [this] { Save(); });
    actions_.save->setShortcuts(QKeySequence::Save);
    actions_.saveAs
        = file->addAction(QStringLiteral("Save &As…"), this, [this] { form_->SavePatternAs(); });
    actions_.saveAs->setShortcuts(QKeySequence::SaveAs);
    // Desktops without a binding of their own for it get the common one.
    if (actions_.saveAs->shortcuts().isEmpty())
        actions_.saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    actions_.openRecent = file->addMenu(QStringLiteral("Open &Recent"));
    FillRecentMenu();
    file->addSeparator();
    actions_.exportPicture
        = file->addAction(QStringLiteral("&Export Picture…"), this, [this] { ExportPicture(); });
    actions_.exportPicture->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actions_.exportLayout
        = file->addAction(QStringLiteral("Export &Layout…"), this, [this] { ExportLayout(); });
    file->addSeparator();
    actions_.quit = file->addAction(QStringLiteral("&Quit"), this, [this] { close(); });
    actions_.quit->setShortcuts(QKeySequence::Quit);

    // What "Save Pat" and "Load Pat" lock.
    for (QAction* action :
        { actions_.open, actions_.save, actions_.saveAs, actions_.openRecent->menuAction() })
        LockDuringRun(action);
}

void MainWindow::CreateEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    actions_.undo = edit->addAction(QStringLiteral("&Undo"), this, [this] { Undo(); });
    actions_.undo->setShortcuts(QKeySequence::Undo);
    actions_.redo = edit->addAction(QStringLiteral("&Redo"), this, [this] { Redo(); });
    // The desktop's redo keys, then whichever of the two common ones it
    // lacks: Linux desktops differ on Ctrl+Shift+Z and Ctrl+Y.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& common :
        { QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y) })
        if (!redoKeys.contains(common))
            redoKeys.append(common);
    actions_.redo->setShortcuts(redoKeys);
}

void MainWindow::CreateHelpMenu()
{
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    actions_.about
        = helpMenu_->addAction(QStringLiteral("&About Quorvane"), this, [this] { ShowAbout(); });
    actions_.shortcuts = helpMenu_->addAction(
        QStringLiteral("&Keyboard Shortcuts"), this, [this] { ShowShortcuts(); });
    actions_.shortcuts->setShortcuts(QKeySequence::HelpContents);
}

void MainWindow::Undo()
{
    // Not while a calculation runs, nor in the middle of a handler that
    // pumps messages (a load or repaint going on).
    if (runLocked_ || InsideMessagePump())
        return;
    // A stroke still under way becomes a step of its own first.
    form_->Edits.Finish(form_->Edits.Mouse);
    undoStack_.undo();
}

void MainWindow::Redo()
{
    if (runLocked_ || InsideMessagePump())
        return;
    form_->Edits.Finish(form_->Edits.Mouse);
    undoStack_.redo();
}

void MainWindow::UpdateUndoActions()
{
    const auto withStep = [](const QString& verb, const QString& step) {
        return step.isEmpty() ? verb : verb + u' ' + step;
    };
    actions_.undo->setText(withStep(QStringLiteral("&Undo"), undoStack_.undoText()));
    actions_.redo->setText(withStep(QStringLiteral("&Redo"), undoStack_.redoText()));
    actions_.undo->setEnabled(!runLocked_ && undoStack_.canUndo());
    actions_.redo->setEnabled(!runLocked_ && undoStack_.canRedo());
}

void MainWindow::SetRunLocked(bool locked)
{
    if (locked == runLocked_)
        return;
    runLocked_ = locked;
    for (QAction* action : lockedDuringRun_)
        action->setEnabled(!locked);
    UpdateUndoActions();
    if (locked)
        runTimer_.start();
    else
        lastRunSeconds_ = static_cast<double>(runTimer_.nsecsElapsed()) * 1e-9;
    if (!locked && closeAfterRun_) {
        closeAfterRun_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void MainWindow::UpdateTitle()
{
    // The start-up title stays as it is until the pattern has a file.
    QString title = form_->windowTitle();
    if (!currentFile_.isEmpty()) {
        title += QStringLiteral(" — ") + QFileInfo(currentFile_).fileName();
        if (!undoStack_.isClean())
            title += QStringLiteral(" *");
    }
    setWindowTitle(title);
}
