#pragma once
// The window as users know an editor: TForm1, the specified form, sits
// unchanged in the middle; a menu bar above it (File, Edit, then menus that
// others add, then Help) and a status bar below it. The window owns the undo
// stack that every change to the pattern ends up on, the current file and
// its modified state, and asks before unsaved changes are lost.
//
// For features added around the form: AddMenu places a menu before Help,
// LockDuringRun makes an action follow the calculation's locking, Form()
// and UndoStack() reach the form and the stack, statusBar() (QMainWindow's)
// takes messages and widgets.

#include "app/form/main_form.h"
#include "app/form/pattern_document.h"
#include "app/shell/recent_files.h"
#include "app/shell/undo_file_names.h"
#include "render/picture_file.h"
#include "toolkit/file_dialog.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QUndoStack>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QAction;
class WindowStatus;

class MainWindow : public QMainWindow, private PatternDocument {
public:
    // addFeatures adds what lives around the form (the studies) once the
    // window's own menus and status bar are there.
    explicit MainWindow(const std::function<void(MainWindow&)>& addFeatures = {});
    ~MainWindow() override;

    TForm1& Form() { return *form_; }
    QUndoStack& UndoStack() { return undoStack_; }
    WindowStatus& Status() { return *status_; }

    // The window keeps a fixed size that fits what is shown: called after a
    // panel beside the form appeared or went.
    void FitToContents();

    // A menu of its own, placed before "Help".
    QMenu* AddMenu(const QString& title);
    // The action is disabled while a calculation runs ("Start Cal" locked)
    // and enabled again after it.
    void LockDuringRun(QAction* action);
    bool RunLocked() const { return runLocked_; }

    // "Export Picture…" writes what the window shows: the drawing area with
    // whatever lies drawn over it (a map, channel labels, field lines) and,
    // while one is offered, a panel beside it (a map's colour bar), drawn
    // to its right; nullptr for none.
    void OfferPicturePanel(QWidget* panel) { picturePanel_ = panel; }
    // The picture Export Picture writes, at its own size the drawing area's
    // pixels as they are.
    PictureDrawing ShownPicture() const;

    // The cell size (mm) File > Export Layout… writes the pattern at: the
    // stack-up's, which the studies keep; StackUp's default without them.
    using PitchSource = std::function<double()>;
    void OfferLayoutPitch(PitchSource source) { layoutPitch_ = std::move(source); }
    // That pitch (mm a cell): what Export Layout writes at and the status
    // bar reads positions in; the default stack-up's until one is offered.
    double LayoutPitchMm() const;

    // File > Open…: asks about unsaved changes, then "Load Pat"'s dialog.
    // False when cancelled or not loaded.
    bool Open();
    // Loads path as Open... does, asking about unsaved changes first. False
    // when cancelled or not loaded.
    bool OpenFile(const QString& path);
    // To the current file without a dialog; through "Save Pat"'s dialog when
    // there is none yet. False when cancelled or not saved.
    bool Save();
    QString CurrentFile() const { return currentFile_; }

    // The menus' actions, for the shortcuts dialog and for tests.
    struct MenuActions {
        QAction* open = nullptr;
        QAction* save = nullptr;
        QAction* saveAs = nullptr;
        QMenu* openRecent = nullptr;
        QAction* exportPicture = nullptr;
        QAction* exportLayout = nullptr;
        QAction* quit = nullptr;
        QAction* undo = nullptr;
        QAction* redo = nullptr;
        QAction* about = nullptr;
        QAction* shortcuts = nullptr;
    };
    const MenuActions& Actions() const { return actions_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // PatternDocument
    bool MayReplacePattern() override;
    void PatternLoaded(const QString& path) override;
    void PatternSaved(const QString& path) override;

    void CreateFileMenu();
    void CreateEditMenu();
    void CreateHelpMenu();
    void FillRecentMenu();
    void ExportPicture();
    // File > Export Layout…: the pattern as PCB files (main_window_export_layout.cpp).
    void ExportLayout();
    void ShowAbout();
    void ShowShortcuts();
    void Undo();
    void Redo();
    void SetRunLocked(bool locked);
    void UpdateUndoActions();
    void UpdateTitle();
    // Undo and redo across a load bring back the other file's name.
    void FollowUndoIndex();
    // path is now the pattern's file, as saved or loaded.
    void NowNamed(const QString& path);
    // A recent-files list that could not be written, in the status bar.
    void ShowSettingsProblem(const QString& problem);
    static constexpr int SettingsProblemMilliseconds = 10000;
    // The file a drop would open: one local .pat file; empty otherwise and
    // while a calculation runs.
    QString DroppedPattern(const QMimeData* mime) const;

    TForm1* form_;
    QUndoStack undoStack_;
    WindowStatus* status_ = nullptr;
    RecentFiles recentFiles_;
    TFileDialog exportDialog_ { TFileDialog::Mode::Save };
    QPointer<QWidget> picturePanel_;
    TFileDialog layoutDialog_ { TFileDialog::Mode::Save };
    PitchSource layoutPitch_;
    QString currentFile_;
    UndoFileNames fileNames_;
    MenuActions actions_;
    QMenu* helpMenu_ = nullptr;
    std::vector<QAction*> lockedDuringRun_;
    bool runLocked_ = false;
    bool closeAfterRun_ = false; // a close came while a study held the locks
    QElapsedTimer runTimer_;
    double lastRunSeconds_ = 0.0;
};
