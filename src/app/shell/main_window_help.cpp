// The Help menu: what the program is, and every keyboard shortcut of the
// menus, read from the actions themselves so the list never goes stale.
#include "app/shell/main_window.h"
#include "quorvane_version.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace {

// Walks a menu depth first, appending one table row per action that has a shortcut. An action that
// opens a submenu gets no row of its own; its entries follow in menu order.
void CollectShortcuts(const QMenu* menu, QString& rows)
{
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            CollectShortcuts(action->menu(), rows);
        } else if (!action->shortcut().isEmpty()) {
            // The ampersand only marks the mnemonic letter, so "Save &As" is listed as "Save As".
            QString text = action->text();
            text.remove(u'&');
            // Both values go into a single arg call, so a "%2" inside an action's text is not
            // taken for a placeholder. Escaping keeps a key such as "<" from being read as markup.
            rows += QStringLiteral("<tr><td>%1</td><td>&nbsp;&nbsp;%2</td></tr>")
                        .arg(text.toHtmlEscaped(),
                            action->shortcut().toString(QKeySequence::NativeText).toHtmlEscaped());
        }
    }
}

} // namespace

void MainWindow::ShowAbout()
{
    QMessageBox::about(this, QStringLiteral("About Quorvane"),
        QStringLiteral("<p><b>Quorvane %1</b></p>"
                       "<p>Studies the electrode layout of a capacitive touch sensor: paint the "
                       "sensing, drive, ground and finger electrodes on a grid, and Start Cal "
                       "traces the lines of electric force and shows how much the finger changes "
                       "the Cin–Cdrv capacitance.</p>")
            .arg(QStringLiteral(QUORVANE_VERSION)));
}

// The rows are gathered anew on each call, so menus added to the bar after construction are listed
// too.
void MainWindow::ShowShortcuts()
{
    QString rows;
    for (const QAction* action : menuBar()->actions()) {
        if (action->menu())
            CollectShortcuts(action->menu(), rows);
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Keyboard Shortcuts"),
        QStringLiteral("<table>%1</table>"
                       "<p>Left button: paint the palette's kind. Right drag: erase a "
                       "rectangle.</p>")
            .arg(rows),
        QMessageBox::Ok, this);
    box.exec();
}
