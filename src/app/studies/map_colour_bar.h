#pragma once
// The map's colour bar beside the drawing area while a map is shown: the
// report picture's own bar (ticks at round values, the unit, the measured
// ends), drawn by the same code, in a panel docked at the window's right.
// The window grows by the panel's width while it is shown and shrinks back
// when the map goes; the form itself does not move.

#include "render/colour_scale.h"

#include <QWidget>

class MainWindow;
class QDockWidget;

class MapColourBar : public QWidget {
public:
    explicit MapColourBar(MainWindow& window);

    // The panel that shows the bar, hidden while no map is shown.
    QDockWidget* Panel() const { return panel_; }
    void Show(const ColourScale& scale);
    void Hide();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MainWindow& window_;
    QDockWidget* panel_;
    ColourScale scale_;
};
