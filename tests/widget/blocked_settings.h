#pragma once
// The window's settings file made unwritable while it lives: a directory
// stands where the file goes, which stops the write even for root. The old
// file's contents come back afterwards.

#include "app/shell/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

class BlockedSettings {
public:
    BlockedSettings()
        : path_(AppSettings().fileName())
    {
        QFile file(path_);
        if (file.open(QIODevice::ReadOnly))
            saved_ = file.readAll();
        QFile::remove(path_);
        QDir().mkpath(path_);
    }
    ~BlockedSettings()
    {
        QDir(path_).removeRecursively();
        if (saved_.isEmpty())
            return;
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write(saved_);
    }
    BlockedSettings(const BlockedSettings&) = delete;
    BlockedSettings& operator=(const BlockedSettings&) = delete;

    const QString& Path() const { return path_; }
    bool Blocks() const { return QFileInfo(path_).isDir(); }

private:
    QString path_;
    QByteArray saved_;
};
