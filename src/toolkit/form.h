#pragma once
// A top-level window with a fixed client size. A close request that arrives
// while a handler is pumping messages does not interrupt that handler: it
// marks the application as ending, and the application ends once control is
// back in the message loop.

#include <QWidget>

class TForm : public QWidget {
public:
    TForm(int clientWidth, int clientHeight, const QString& caption);

protected:
    void closeEvent(QCloseEvent* event) override;
};
