/*
 * Opens the user's settings and turns the outcome of a forced write into a message, empty on
 * success.
 */
#include "app/shell/app_settings.h"

#include <QDir>

QSettings AppSettings()
{
    // Has to return the temporary itself: QSettings can be neither copied nor moved.
    return QSettings(QStringLiteral("Quorvane"), QStringLiteral("quorvane"));
}

QString WriteAppSettings(QSettings& settings)
{
    // The status is read after sync(), which does the writing.
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QStringLiteral("The settings could not be written to %1.")
            .arg(QDir::toNativeSeparators(settings.fileName()));
    case QSettings::FormatError:
        break;
    }
    return QStringLiteral("The settings file %1 could not be read, so it was not changed.")
        .arg(QDir::toNativeSeparators(settings.fileName()));
}
