/*
 * Puts an action for sensor files into the menu that holds the pattern's open action, and opens
 * each chosen file in a SensorWindow. The action leads through the file dialog to Open, which can
 * also be called directly with a path. A file that cannot be read ends in a message box, its text
 * reworded by SensorFileProblemText, and no window is made.
 */
#include "app/studies/sensor_files.h"

#include "app/shell/main_window.h"
#include "app/studies/sensor_window.h"
#include "interop/copper_source.h"
#include "interop_svg/svg_import.h"
#include "toolkit/message_box.h"

#include <QFileInfo>
#include <QMenu>

SensorFiles::SensorFiles(MainWindow& window)
    : QObject(&window)
    , window_(window)
{
    // After File > Open…, in the same menu.
    QAction* openPattern = window.Actions().open;
    // The menu is found as the open action's parent, so that action has to be created with its
    // menu as parent.
    auto* file = qobject_cast<QMenu*>(openPattern->parent());
    open_ = new QAction(QStringLiteral("Open Sen&sor…"), file);
    open_->setObjectName(QStringLiteral("openSensor"));
    open_->setToolTip(QStringLiteral("A sensor file (.toml) in a window of its own"));
    file->insertAction(window.Actions().save, open_);
    connect(open_, &QAction::triggered, this, &SensorFiles::AskAndOpen);
    dialog_.Title = QStringLiteral("Open Sensor");
    dialog_.Filter = QStringLiteral("Sensor file (*.toml);;all files (*)");
    dialog_.DefaultExt = QStringLiteral("toml");
}

void SensorFiles::AskAndOpen()
{
    if (dialog_.Execute(&window_))
        Open(dialog_.FileName);
}

SensorWindow* SensorFiles::Open(const QString& path)
{
    // The window has Qt SVG at hand: a drawing is read in this process.
    auto sensor = quorvane::interop::ReadSensorWithCopper(path.toStdString(),
        [](const std::filesystem::path& drawing) { return quorvane::interop::ImportSvg(drawing); });
    if (!sensor) {
        MessageBox(QStringLiteral("%1 cannot be opened as a sensor.\n%2")
                       .arg(QFileInfo(path).fileName(),
                           SensorFileProblemText(QString::fromStdString(sensor.Error().message))));
        return nullptr;
    }
    auto* shown = new SensorWindow(path, std::move(*sensor), &window_);
    // Passed on as this object's own signal, so a listener connects once here and not to every
    // sensor window.
    connect(shown, &SensorWindow::solved, this, &SensorFiles::sensorSolved);
    shown->show();
    return shown;
}

QString SensorFileProblemText(const QString& message)
{
    // "name.toml:12: reason"; a file's name may hold colons itself, so the
    // line is the last number between two before the reason.
    static const QString separator = QStringLiteral(": ");
    for (qsizetype end = message.indexOf(separator); end > 0;
         end = message.indexOf(separator, end + 1)) {
        const qsizetype colon = message.lastIndexOf(QLatin1Char(':'), end - 1);
        if (colon < 0)
            continue;
        bool number = false;
        const int line = message.mid(colon + 1, end - colon - 1).toInt(&number);
        if (number && line > 0)
            return QStringLiteral("Line %1: %2").arg(line).arg(message.mid(end + 2));
    }
    // No positive line number was found, so the message stays whole.
    return message;
}
