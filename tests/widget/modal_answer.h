#pragma once
// Answers a modal dialog the way a user would, once it is up: polls for the
// active modal widget of the wanted type and hands it to the answer.

#include <QApplication>
#include <QTimer>
#include <functional>

template <class Dialog> void WhenModalOpens(std::function<void(Dialog*)> answer)
{
    auto* poll = new QTimer(qApp);
    auto triesLeft = std::make_shared<int>(500);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, triesLeft, answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        } else if (--*triesLeft == 0) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}
