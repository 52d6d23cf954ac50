#pragma once
// An SVG document's size on paper: the root's width and height with their
// units and the view box, as the scale from its user units to millimetres.

#include <QString>
#include <QXmlStreamAttributes>
#include <optional>

struct SvgScale {
    double xMmPerUnit = 1.0;
    double yMmPerUnit = 1.0;
};

// A length with its unit in mm ("25.4mm", "1in", "96px", "72pt", "96"
// (pixels at 96 per inch), ...); nothing for a percentage, a missing or a
// malformed length.
std::optional<double> SvgLengthMm(const QString& text);

// The root element's scale; nothing with the reason in `problem` when the
// document gives no size in absolute units or a view box that cannot be.
std::optional<SvgScale> SvgDocumentScale(const QXmlStreamAttributes& root, QString& problem);
