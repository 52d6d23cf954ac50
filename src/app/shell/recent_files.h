#pragma once
// The last pattern files opened or saved, newest first, kept between
// sessions with QSettings.

#include <QString>
#include <QStringList>

class RecentFiles {
public:
    static constexpr int Capacity = 8;

    QStringList Paths() const;
    // Puts path first, once; the oldest beyond Capacity drop out.
    void Add(const QString& path);
    void Remove(const QString& path);

private:
    void Store(const QStringList& paths);
};
