#include "app/form/pattern_save.h"

#include "output/atomic_file.h"
#include "pattern/pattern_file.h"

#include <QFile>

std::optional<QString> SavePatternFile(const QString& path, const PatternGridData& grid)
{
    // The same writer as every other output: links followed only where that
    // is safe, a replacement with the old file's permission bits. In a
    // folder where no new file can be made, a writable file is overwritten
    // in place, as a plain save would.
    if (const auto reason = WriteFileAtomically(QFile::encodeName(path).toStdString(),
            FormatPatternFile(grid), WhenNoNewFile::WriteInPlace))
        return QString::fromStdString(*reason);
    return std::nullopt;
}
