/*
 * Finds the menu by its object name, so later calls reuse the one that the first call added.
 */
#include "app/studies/study_menu.h"

#include "app/shell/main_window.h"

#include <QMenu>

QMenu* StudyMenu(MainWindow& window)
{
    const QString name = QStringLiteral("studyMenu");
    if (auto* existing = window.findChild<QMenu*>(name))
        return existing;
    QMenu* menu = window.AddMenu(QStringLiteral("&Study"));
    menu->setObjectName(name);
    return menu;
}
