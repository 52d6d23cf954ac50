/*
 * Finds the View menu by its object name and adds it to the window only when none is there yet.
 */
#include "app/studies/view_menu.h"

#include "app/shell/main_window.h"

#include <QMenu>

QMenu* ViewMenu(MainWindow& window)
{
    const QString name = QStringLiteral("viewMenu");
    if (auto* existing = window.findChild<QMenu*>(name))
        return existing;
    QMenu* menu = window.AddMenu(QStringLiteral("&View"));
    menu->setObjectName(name);
    return menu;
}
