// File > Export Layout…: the pattern as the files a PCB tool reads, at the
// stack-up's pitch, in each format interop writes (its LayoutFormats table:
// a format added there is offered here).

#include "app/shell/main_window.h"
#include "interop/layout_files.h"
#include "physics/stack_up.h"
#include "sensor/pattern_sensor.h"
#include "toolkit/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QStringList>

namespace {

QString FilterOf(const quorvane::interop::LayoutFormatInfo& format)
{
    // A folder of files is named without an extension.
    return QStringLiteral("%1 (*%2)")
        .arg(QString::fromUtf8(format.name), QString::fromUtf8(format.extension));
}

} // namespace

void MainWindow::ExportLayout()
{
    const auto& formats = quorvane::interop::LayoutFormats();
    QStringList filters;
    for (const auto& format : formats)
        filters << FilterOf(format);
    layoutDialog_.Title = QStringLiteral("Export Layout");
    layoutDialog_.Filter = filters.join(QStringLiteral(";;"));
    if (!layoutDialog_.Execute(this))
        return;
    QString target = layoutDialog_.FileName;
    // A name with a format's extension says the format, whichever filter
    // was left chosen; otherwise the filter does.
    std::size_t chosen = static_cast<std::size_t>(
        std::max(qsizetype { 0 }, filters.indexOf(layoutDialog_.SelectedFilter)));
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (*formats[i].extension != '\0'
            && target.endsWith(QString::fromUtf8(formats[i].extension), Qt::CaseInsensitive))
            chosen = i;
    const auto& format = formats[chosen];
    const QString extension = QString::fromUtf8(format.extension);
    if (!extension.isEmpty() && !target.endsWith(extension, Qt::CaseInsensitive))
        target += extension;

    const double pitchMm = LayoutPitchMm();
    const quorvane::sensor::Sensor sensor
        = quorvane::sensor::PatternSensor(form_->Pattern(), pitchMm);
    if (sensor.electrodes.empty()) {
        MessageBox(QStringLiteral("The layout has no copper to export."));
        return;
    }
    const QString source = currentFile_.isEmpty() ? QStringLiteral("layout")
                                                  : QFileInfo(currentFile_).completeBaseName();
    const std::string comment = "Exported by Quorvane from " + source.toStdString() + " at "
        + QString::number(pitchMm).toStdString() + " mm a cell";
    const auto files = quorvane::interop::LayoutFiles(format.format, sensor,
        QFile::encodeName(target).toStdString(), QFile::encodeName(source).toStdString(), comment);
    std::optional<std::string> problem;
    if (!files)
        problem = files.Error().message;
    else
        problem = quorvane::interop::WriteLayoutFiles(*files);
    if (problem) {
        MessageBox(QStringLiteral("The layout could not be exported: %1")
                       .arg(QString::fromStdString(*problem)));
        return;
    }
    statusBar()->showMessage(QStringLiteral("Layout exported to %1").arg(target), 10000);
}

double MainWindow::LayoutPitchMm() const
{
    return layoutPitch_ ? layoutPitch_() : StackUp {}.pitchMm;
}
