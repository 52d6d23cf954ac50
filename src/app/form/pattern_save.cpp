#include "app/form/pattern_save.h"

#include "pattern/pattern_file.h"

#include <QSaveFile>

std::optional<QString> SavePatternFile(const QString& path, const PatternGridData& grid)
{
    const std::string bytes = FormatPatternFile(grid);
    const auto size = static_cast<qint64>(bytes.size());
    QSaveFile file(path);
    // Normally the new contents go to a temporary file that then replaces the
    // old one, so a failed save leaves the old file whole. In a folder where
    // no new file can be made, a writable file is overwritten in place, as a
    // plain save would.
    file.setDirectWriteFallback(true);
    // Unbuffered, so a short write shows in write()'s count: a buffered
    // QSaveFile flushes inside commit(), which does not notice that the disk
    // took only part of the data, and would replace the old file with a
    // truncated one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes.data(), size) != size || file.size() != size) {
        const QString reason = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("only part of the file could be written");
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
