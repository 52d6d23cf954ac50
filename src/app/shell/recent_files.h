#pragma once
// The last pattern files opened or saved, newest first, kept between
// sessions with QSettings.

#include <QString>
#include <QStringList>

class RecentFiles {
public:
    static constexpr int Capacity = 8;

    QStringList Paths() const;
    // Puts path first, once; the oldest beyond Capacity drop out. Both
    // return why the list could not be kept (WriteAppSettings), or nothing.
    [[nodiscard]] QString Add(const QString& path);
    [[nodiscard]] QString Remove(const QString& path);

private:
    QString Store(const QStringList& paths);
};
