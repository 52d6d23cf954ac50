/*
 * Works out how many mm one user unit of an SVG document measures across and down. SvgLengthMm
 * parses a single length; SvgDocumentScale uses it on the root's width and height, divides by the
 * view box's size and then reconciles the two scales. Both return nullopt for input they cannot
 * use, and SvgDocumentScale also puts the reason in `problem`.
 */
#include "svg_size.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Unit {
    const char* name;
    double mm;
};

// CSS's absolute units; a bare number is a pixel.
constexpr std::array<Unit, 8> Units { {
    { "mm", 1.0 },
    { "cm", 10.0 },
    { "q", 0.25 },
    { "in", 25.4 },
    { "pt", 25.4 / 72.0 },
    { "pc", 25.4 / 6.0 },
    { "px", 25.4 / 96.0 },
    { "", 25.4 / 96.0 },
} };

} // namespace

std::optional<double> SvgLengthMm(const QString& text)
{
    // The pattern admits neither a minus sign nor "%", so negative lengths and percentages fail
    // here. Relative units such as "em" do match and are turned away by the table lookup.
    static const QRegularExpression length(QStringLiteral(
        "^\\s*([+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)\\s*([a-zA-Z]*)\\s*$"));
    const auto match = length.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    // Lower case matches the table, so "MM" finds "mm". A bare number leaves an empty unit, which
    // finds the last entry.
    const QString unit = match.captured(2).toLower();
    // A number such as "1e999" fits the pattern but overflows a double.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    for (const Unit& candidate : Units)
        if (unit == QLatin1String(candidate.name))
            return value * candidate.mm;
    return std::nullopt;
}

std::optional<SvgScale> SvgDocumentScale(const QXmlStreamAttributes& root, QString& problem)
{
    const auto width = SvgLengthMm(root.value(QStringLiteral("width")).toString());
    const auto height = SvgLengthMm(root.value(QStringLiteral("height")).toString());
    if (!width || !height || *width <= 0.0 || *height <= 0.0) {
        problem = QStringLiteral("the document has no size: give the <svg> element a width and "
                                 "height in mm, cm, in, pt or px (not %), e.g. width=\"40mm\"");
        return std::nullopt;
    }
    const QString viewBox = root.value(QStringLiteral("viewBox")).toString().trimmed();
    if (viewBox.isEmpty()) // the user unit is the CSS pixel
        return SvgScale { 25.4 / 96.0, 25.4 / 96.0 };
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList numbers = viewBox.split(separators, Qt::SkipEmptyParts);
    std::array<double, 4> box {};
    bool ok = numbers.size() == 4;
    // Starts only with exactly four numbers and stops at the first bad one, so the index stays in
    // range.
    for (int i = 0; ok && i < 4; ++i) {
        box[static_cast<std::size_t>(i)] = numbers[i].toDouble(&ok);
        ok = ok && std::isfinite(box[static_cast<std::size_t>(i)]);
    }
    if (!ok || box[2] <= 0.0 || box[3] <= 0.0) {
        problem = QStringLiteral("the viewBox \"%1\" is not four numbers with a positive width "
                                 "and height")
                      .arg(viewBox);
        return std::nullopt;
    }
    // For 40mm by 20mm and the view box "0 0 80 20" the scales are 0.5 and 1: "meet" takes 0.5 for
    // both, "slice" takes 1 and "none" keeps them apart. The view box's origin does not enter the
    // scale.
    SvgScale scale { *width / box[2], *height / box[3] };
    // The view box is fitted whole into the page (preserveAspectRatio's
    // default, "meet") or made to fill it ("slice"), unless the document
    // stretches it ("none").
    const QString aspect = root.value(QStringLiteral("preserveAspectRatio")).trimmed().toString();
    if (!aspect.startsWith(u"none")) {
        const double uniform = aspect.contains(u"slice")
            ? std::max(scale.xMmPerUnit, scale.yMmPerUnit)
            : std::min(scale.xMmPerUnit, scale.yMmPerUnit);
        scale = { uniform, uniform };
    }
    return scale;
}
