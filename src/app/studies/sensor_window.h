#pragma once
// A sensor file in a window of its own (File > Open Sensor…): the render
// library's picture of the sensor (its copper in mm, each electrode coloured
// and named, the stack-up as a cross-section), the finger dragged over the
// copper with its place in mm, and "Capacitance", SolveSensor on a worker
// thread with the sensor as shown, its per-electrode and per-pair figures
// listed with their units and estimated errors.

#include "app/studies/result_sections.h"
#include "app/studies/study_worker.h"
#include "sensor/sensor.h"
#include "sensor_solve/sensor_solve.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

// The sensor's picture at its own size; a press or a drag on the copper
// puts the finger there.
class SensorPictureView : public QWidget {
    Q_OBJECT
public:
    SensorPictureView(const quorvane::sensor::Sensor& sensor, QString title, QWidget* parent);

    // The pixel the point (mm) is drawn at, for the tests' pointer.
    QPointF PixelAt(quorvane::sensor::Point mm) const;
    void SetDragging(bool allowed) { dragAllowed_ = allowed; }

signals:
    // The finger was put at mm (inside the plan, a sensor with a finger).
    void fingerDragged(quorvane::sensor::Point mm);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DragTo(const QPointF& pixel);

    const quorvane::sensor::Sensor& sensor_;
    QString title_;
    bool dragAllowed_ = true;
    bool dragging_ = false;
};

class SensorWindow : public QWidget {
    Q_OBJECT
public:
    // path names the file in the title and in Results.
    SensorWindow(const QString& path, quorvane::sensor::Sensor sensor, QWidget* parent);

    QString File() const { return file_; }
    // The sensor as shown: the finger where it was last put.
    const quorvane::sensor::Sensor& Shown() const { return sensor_; }
    SensorPictureView* Picture() const { return picture_; }
    QPushButton* CapacitanceButton() const { return capacitance_; }
    QLabel* FingerLabel() const { return fingerLabel_; }
    QLabel* StatusLabel() const { return status_; }
    QTreeWidget* FiguresTree() const { return tree_; }
    bool Solving() const { return worker_.Running(); }
    // The last solve's figures, none while one runs or before the first.
    const std::optional<quorvane::sensor::SensorFigures>& Figures() const;

    // Puts the finger at mm, as a drag does; the figures shown go.
    void MoveFinger(quorvane::sensor::Point mm);

signals:
    // A solve ended with figures (not one stopped or refused).
    void solved(const SensorWindow& window, const quorvane::sensor::SensorFigures& figures);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void StartOrStop();
    void Finished(bool stopped);
    void ShowProgress(const StudyProgress& progress);
    void ShowFigures(const ResultSection& section);
    void ShowFingerPlace();

    QString file_;
    quorvane::sensor::Sensor sensor_;
    SensorPictureView* picture_;
    QLabel* fingerLabel_;
    QPushButton* capacitance_;
    QLabel* status_;
    QTreeWidget* tree_;
    // Written by the worker's job, read after it ended.
    std::optional<quorvane::Result<quorvane::sensor::SensorFigures>> result_;
    std::optional<quorvane::sensor::SensorFigures> figures_;
    // Last: it stops and waits for its job before the result goes.
    StudyWorker worker_;
};
