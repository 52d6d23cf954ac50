#pragma once
// A top-level window with a fixed client size. A close request that arrives
// while a handler is pumping messages does not interrupt that handler: it
// marks the application as ending, and the application ends once control is
// back in the message loop.

#include <QWidget>

class QCloseEvent;

// The close rule of the one window, for whichever widget is that window: a
// close request that arrives while a handler pumps messages is ignored and
// marks the application as ending instead. Returns true when it did so.
bool DeferCloseWhilePumping(QCloseEvent* event);

class TForm : public QWidget {
public:
    TForm(int clientWidth, int clientHeight, const QString& caption);
    ~TForm() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The first form created and not yet destroyed: the program's main form.
// Message boxes shown while no window of the program is active are centred
// on its window.
TForm* MainForm();
