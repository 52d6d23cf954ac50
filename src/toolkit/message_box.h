#pragma once
// The two kinds of box the program shows: its own messages (OK only, no
// icon, no title of its own) and the exception box (the exception's message,
// the application's title, a stop icon). Both go through a replaceable
// handler so tests can record them instead of blocking on a modal box.

#include <QString>
#include <functional>

using BoxHandler = std::function<void(const QString& text)>;

void MessageBox(const QString& text);
void ShowExceptionBox(const QString& message);

// Install a handler; an empty one restores the modal box. Returns the
// handler that was installed before.
BoxHandler SetMessageBoxHandler(BoxHandler handler);
BoxHandler SetExceptionBoxHandler(BoxHandler handler);

// The text the exception box shows: a full stop is appended when the last
// character sorts after '.'.
QString ExceptionBoxText(const QString& message);
