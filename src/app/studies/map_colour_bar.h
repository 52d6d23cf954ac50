#pragma once
// The map's colour bar beside the drawing area while a map is shown: the
// report picture's own bar (ticks at round values, the quantity and its
// unit - "rate of change (%)" or "ΔCm (fF)" - and the measured ends), drawn
// by the same code, in a panel docked at the window's right; below a field
// solve's ends the largest estimated error of its values. The bar's
// accessible name is its caption, its description the error.
// The window grows by the panel's width while it is shown and shrinks back
// when the map goes; the form itself does not move.

#include "render/colour_scale.h"
#include "render/map_painting.h"

#include <QWidget>

class MainWindow;
class QDockWidget;

class MapColourBar : public QWidget {
public:
    explicit MapColourBar(MainWindow& window);

    // The panel that shows the bar, hidden while no map is shown.
    QDockWidget* Panel() const { return panel_; }
    // error: the note below the ends, empty for none.
    void Show(const ColourScale& scale, const MapQuantity& quantity, const QString& error);
    void Hide();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MainWindow& window_;
    QDockWidget* panel_;
    ColourScale scale_;
    MapQuantity quantity_;
    QString error_;
};
