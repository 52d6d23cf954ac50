/*
 * Keeps a short list of absolute paths in the application's settings. Each change reads the stored
 * list, edits it and writes it back, so no copy is held in memory.
 */
#include "app/shell/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString Key = QStringLiteral("recentFiles");

QSettings Settings()
{
    return QSettings(QStringLiteral("Quorvane"), QStringLiteral("quorvane"));
}

} // namespace

QStringList RecentFiles::Paths() const
{
    return Settings().value(Key).toStringList().mid(0, Capacity);
}

void RecentFiles::Add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList paths = Paths();
    // Removing before prepending moves a known path to the front without a duplicate.
    paths.removeAll(absolute);
    paths.prepend(absolute);
    Store(paths.mid(0, Capacity));
}

void RecentFiles::Remove(const QString& path)
{
    QStringList paths = Paths();
    paths.removeAll(QFileInfo(path).absoluteFilePath());
    Store(paths);
}

void RecentFiles::Store(const QStringList& paths)
{
    Settings().setValue(Key, paths);
}
