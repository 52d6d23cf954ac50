// The main window's file side: open, save, recent files, the picture export,
// the unsaved-changes question on close and before a load, and opening a
// pattern file dropped on the window.
#include "app/shell/main_window.h"
#include "app/shell/picture_saving.h"
#include "pattern/drawing.h"
#include "toolkit/form.h"
#include "toolkit/message_box.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

bool MainWindow::Open()
{
    if (!MayReplacePattern())
        return false;
    return form_->LoadPatternWithDialog();
}

bool MainWindow::OpenFile(const QString& path)
{
    if (!MayReplacePattern())
        return false;
    return form_->LoadPatternFrom(path);
}

bool MainWindow::Save()
{
    if (currentFile_.isEmpty())
        return form_->SavePatternAs();
    return form_->SavePatternTo(currentFile_);
}

bool MainWindow::MayReplacePattern()
{
    form_->Edits.Finish(form_->Edits.Mouse);
    if (undoStack_.isClean())
        return true;
    QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Save changes to the pattern?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainWindow::PatternLoaded(const QString& path)
{
    currentFile_ = QFileInfo(path).absoluteFilePath();
    fileNames_.Loaded(undoStack_.index(), currentFile_);
    NowNamed(currentFile_);
}

void MainWindow::PatternSaved(const QString& path)
{
    // A stroke still under way is part of what was saved.
    form_->Edits.Finish(form_->Edits.Mouse);
    currentFile_ = QFileInfo(path).absoluteFilePath();
    fileNames_.Saved(undoStack_.index(), currentFile_);
    NowNamed(currentFile_);
}

void MainWindow::NowNamed(const QString& path)
{
    undoStack_.setClean();
    ShowSettingsProblem(recentFiles_.Add(path));
    FillRecentMenu();
    UpdateTitle();
}

void MainWindow::ShowSettingsProblem(const QString& problem)
{
    // Over the cell readout for a while: the file opened or saved is fine,
    // only the list for the next session is not.
    if (!problem.isEmpty())
        statusBar()->showMessage(problem, SettingsProblemMilliseconds);
}

void MainWindow::FollowUndoIndex()
{
    const QString file = fileNames_.At(undoStack_.index(), undoStack_.count());
    if (file == currentFile_)
        return;
    currentFile_ = file;
    // The field lines on the drawing area were traced for the other layout.
    RepaintPattern(form_->Image1->GetCanvas(), form_->Pattern(), [] {});
    UpdateTitle();
}

void MainWindow::FillRecentMenu()
{
    QMenu* menu = actions_.openRecent;
    menu->clear();
    // The folder shows as a tooltip, and in the text where two files share
    // a name.
    menu->setToolTipsVisible(true);
    const QStringList paths = recentFiles_.Paths();
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    for (int i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QString shown = names[i];
        if (names.count(shown) > 1)
            shown += QStringLiteral(" — ") + QDir::toNativeSeparators(QFileInfo(path).path());
        QAction* action
            = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), this, [this, path] {
                  if (!MayReplacePattern())
                      return;
                  // A file that can no longer be read leaves the list.
                  if (!form_->LoadPatternFrom(path)) {
                      ShowSettingsProblem(recentFiles_.Remove(path));
                      FillRecentMenu();
                  }
              });
        action->setStatusTip(path);
        action->setToolTip(path);
    }
    if (paths.isEmpty())
        menu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
}

PictureDrawing MainWindow::ShownPicture() const
{
    Canvas& canvas = form_->Image1->GetCanvas();
    const QImage area = QImage(reinterpret_cast<const uchar*>(canvas.Bits()), canvas.Width(),
        canvas.Height(), canvas.BytesPerLine(), QImage::Format_RGB32)
                            .copy();
    QWidget* panel = picturePanel_ && picturePanel_->isVisible() ? picturePanel_.data() : nullptr;
    const int panelWidth = panel ? panel->width() : 0;
    const QSize own(area.width() + panelWidth, area.height());
    // Drawn as a whole, enlarged or reduced alike across and down to fit the
    // size asked for, in its middle.
    const auto paint = [area, panel, own](QPainter& painter, const QSize& logical) {
        const double scale = std::min(static_cast<double>(logical.width()) / own.width(),
            static_cast<double>(logical.height()) / own.height());
        painter.save();
        painter.translate((logical.width() - own.width() * scale) / 2.0,
            (logical.height() - own.height() * scale) / 2.0);
        painter.scale(scale, scale);
        painter.drawImage(QPoint(0, 0), area);
        if (panel) {
            // Its own drawing without its children (buttons of the window).
            panel->render(&painter, QPoint(area.width(), 0),
                QRegion(0, 0, panel->width(), std::min(panel->height(), own.height())),
                QWidget::DrawWindowBackground);
        }
        painter.restore();
    };
    return { own, own, paint,
        currentFile_.isEmpty() ? QStringLiteral("Quorvane") : QFileInfo(currentFile_).fileName() };
}

void MainWindow::ExportPicture()
{
    exportDialog_.Title = QStringLiteral("Export Picture");
    AskAndSavePicture(this, exportDialog_, ShownPicture());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (DeferCloseWhilePumping(event))
        return;
    if (runLocked_) {
        // A study's solve or scan runs in the background: stop it as "Skip
        // Cal" does and ask about unsaved changes once it is over.
        event->ignore();
        closeAfterRun_ = true;
        form_->Button5Click();
        return;
    }
    if (MayReplacePattern())
        event->accept();
    else
        event->ignore();
}

QString MainWindow::DroppedPattern(const QMimeData* mime) const
{
    if (runLocked_ || !mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix().compare(QStringLiteral("pat"), Qt::CaseInsensitive) != 0)
        return {};
    return path;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedPattern(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (DroppedPattern(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = DroppedPattern(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Opened once the drop is over: the question and the load must not run
    // inside the drag and drop exchange with the source.
    QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
}
