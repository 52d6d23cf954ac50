#pragma once
// The window's settings between sessions (the recent files, the stack-up),
// one file for the user, and the check that a change really reached it:
// QSettings otherwise writes later, on its own, and says nothing when the
// write fails.

#include <QSettings>
#include <QString>

QSettings AppSettings();

// Writes settings' changes to their file now. Empty when they were written;
// otherwise why not, naming the file (the file is replaced whole or not at
// all, so the last settings written stay).
QString WriteAppSettings(QSettings& settings);
