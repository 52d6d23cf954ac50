#pragma once
// The Study menu's entry of a given text, for tests that start a study as
// a user does.

#include "app/shell/main_window.h"
#include "app/studies/study_menu.h"

#include <QAction>
#include <QMenu>
#include <QString>

inline QAction* StudyAction(MainWindow& window, const QString& text)
{
    for (QAction* action : StudyMenu(window)->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
