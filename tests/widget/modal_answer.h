#pragma once
// Answers a modal dialog the way a user would, once it is up: polls for the
// active modal widget of the wanted type and hands it to the answer.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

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

// Types a full path into an open file dialog's name field, as a user does.
// selectFile() would leave that field alone while it has the keyboard focus,
// which it gets once the dialog is active, and the dialog would then be
// accepted with the name it had before, or stay open.
inline void TypeFileName(QFileDialog* dialog, const QString& path)
{
    auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    nameField->setText(path);
}

// Answers every message box with one of its buttons for as long as it lives,
// and counts the questions.
class EveryQuestionAnswered {
public:
    explicit EveryQuestionAnswered(QMessageBox::StandardButton answer)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++asked_;
                box->button(answer)->click();
            }
        });
        poll_.start(10);
    }
    int Asked() const { return asked_; }

private:
    QTimer poll_;
    int asked_ = 0;
};
