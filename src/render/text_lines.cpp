/*
 * Wraps text greedily: LinesWithin fills a line word by word, and a word too wide by itself goes
 * through AppendBrokenWord, whose last piece becomes the line that following words continue.
 */
#include "render/text_lines.h"

namespace {

// Breaks a word too wide for a line between characters.
void AppendBrokenWord(
    QStringList& lines, const QFontMetrics& metrics, const QString& word, int width)
{
    QString piece;
    for (const QChar c : word) {
        // A piece takes its first character even when that alone exceeds width, so no empty piece
        // is emitted.
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
            lines << piece;
            piece.clear();
        }
        piece += c;
    }
    lines << piece;
}

} // namespace

QStringList LinesWithin(const QFontMetrics& metrics, const QString& text, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        if (metrics.horizontalAdvance(word) <= width) {
            line = word;
            continue;
        }
        AppendBrokenWord(lines, metrics, word, width);
        line = lines.takeLast();
    }
    // Empty or blank text reaches this with line empty and yields one empty line.
    lines << line;
    return lines;
}
