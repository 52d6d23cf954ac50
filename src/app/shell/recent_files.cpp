/*
 * Keeps the list as one string list in the application settings, read afresh for every call and
 * written back whole, so no copy is held here.
 */
#include "app/shell/recent_files.h"

#include "app/shell/app_settings.h"

#include <QFileInfo>

namespace {

const QString Key = QStringLiteral("recentFiles");

} // namespace

QStringList RecentFiles::Paths() const
{
    return AppSettings().value(Key).toStringList().mid(0, Capacity);
}

QString RecentFiles::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = Paths();
    // Removed first, a file opened again moves to the front instead of appearing twice.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    return Store(paths.mid(0, Capacity));
}

QString RecentFiles::Remove(const QString& path)
{
    QStringList paths = Paths();
    // Made absolute as in Add, since entries are matched as text.
    paths.removeAll(QFileInfo(path).absoluteFilePath());
    return Store(paths);
}

QString RecentFiles::Store(const QStringList& paths)
{
    QSettings settings = AppSettings();
    settings.setValue(Key, paths);
    return WriteAppSettings(settings);
}
