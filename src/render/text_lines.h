#pragma once
// Text broken into lines that fit a width, so that a picture's long settings
// line wraps instead of running off its edge.

#include <QFontMetrics>
#include <QStringList>

// Greedy at spaces; a word wider than width on its own is broken between
// characters. At least one line.
QStringList LinesWithin(const QFontMetrics& metrics, const QString& text, int width);
