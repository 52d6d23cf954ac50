#pragma once
// File > Open Sensor…: a sensor file (.toml) read with the copper of its PCB
// files, as quorvane-calc reads it, and shown in a window of its own
// (sensor_window.h); a file that cannot be read is refused in a box with its
// line and reason. The .pat layouts stay the main window's.

#include "sensor_solve/sensor_solve.h"
#include "toolkit/file_dialog.h"

#include <QObject>
#include <QString>

class MainWindow;
class QAction;
class SensorWindow;

class SensorFiles : public QObject {
    Q_OBJECT
public:
    explicit SensorFiles(MainWindow& window);

    QAction* OpenAction() const { return open_; }
    // Opens path in a window of its own, or says in a box why it cannot;
    // the window, or nullptr.
    SensorWindow* Open(const QString& path);

signals:
    // A sensor window's solve ended with figures.
    void sensorSolved(const SensorWindow& window, const quorvane::sensor::SensorFigures& figures);

private:
    void AskAndOpen();

    MainWindow& window_;
    QAction* open_;
    TFileDialog dialog_ { TFileDialog::Mode::Open };
};

// A reader's message as the box shows it: "Line 12: reason" from
// "button.toml:12: reason", the message itself where it names no line.
QString SensorFileProblemText(const QString& message);
