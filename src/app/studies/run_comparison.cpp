#include "app/studies/run_comparison.h"

#include <cmath>
#include <optional>

namespace {

QString Shown(const ResultLine& line)
{
    return line.error.isEmpty() ? line.value : line.value + u' ' + line.error;
}

std::optional<double> NumberOf(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// "+12.5", "−0.003", "+49284": a difference as the window shows numbers,
// a count whole.
QString Signed(double value)
{
    QString text = value == std::trunc(value) && std::fabs(value) < 1e15
        ? QString::number(static_cast<qlonglong>(value))
        : QString::number(value, 'g', 4);
    if (value > 0)
        text.prepend(u'+');
    return text.replace(u'-', QChar(0x2212));
}

// The difference of the figure's two lines, and whether they differ.
void Compare(ComparedLine& compared, const ResultLine& a, const ResultLine& b)
{
    const std::optional<double> x = NumberOf(a.copiedValue);
    const std::optional<double> y = NumberOf(b.copiedValue);
    if (!x || !y || a.copiedUnit != b.copiedUnit) {
        compared.differs = Shown(a) != Shown(b);
        return;
    }
    const double difference = *y - *x;
    compared.difference = Signed(difference) + u' ' + a.copiedUnit;
    const std::optional<double> ex = NumberOf(a.copiedError);
    const std::optional<double> ey = NumberOf(b.copiedError);
    if (!ex || !ey) {
        compared.differs = *x != *y;
        return;
    }
    // Each band's half width added: where the difference exceeds it, no
    // value lies within both runs' ±.
    const double band = std::fabs(*x) * *ex + std::fabs(*y) * *ey;
    compared.difference += QStringLiteral(" ± %1 %2").arg(band, 0, 'g', 2).arg(a.copiedUnit);
    compared.differs = std::fabs(difference) > band;
}

// Compares the figure's two lines into line.
void Difference(ComparedLine& compared, const ResultLine& a, const ResultLine& b)
{
    Compare(compared, a, b);
    // A time in seconds says how long a run took, not what it found: the
    // difference is shown, never marked.
    if (a.unit == QStringLiteral("s"))
        compared.differs = false;
}

// A line's name within its run: the name and unit, and how many lines before
// it had both (a scan names "max error" in three units).
QString KeyOf(const std::vector<ResultLine>& lines, std::size_t k)
{
    int before = 0;
    for (std::size_t j = 0; j < k; ++j)
        before += lines[j].name == lines[k].name && lines[j].unit == lines[k].unit ? 1 : 0;
    return lines[k].name + u'\x1f' + lines[k].unit + u'\x1f' + QString::number(before);
}

void AddFigures(std::vector<ComparedLine>& compared, const std::vector<ResultLine>& first,
    const std::vector<ResultLine>& second)
{
    std::vector<bool> matched(second.size(), false);
    for (std::size_t k = 0; k < first.size(); ++k) {
        const ResultLine& a = first[k];
        if (a.name.isEmpty())
            continue; // a note
        ComparedLine line { false, a.name, a.unit, Shown(a), {}, {}, true };
        const QString key = KeyOf(first, k);
        for (std::size_t j = 0; j < second.size(); ++j)
            if (!matched[j] && KeyOf(second, j) == key) {
                matched[j] = true;
                line.second = Shown(second[j]);
                Difference(line, a, second[j]);
                break;
            }
        compared.push_back(line);
    }
    for (std::size_t j = 0; j < second.size(); ++j)
        if (!matched[j] && !second[j].name.isEmpty())
            compared.push_back(
                { false, second[j].name, second[j].unit, {}, Shown(second[j]), {}, true });
}

void AddSetting(std::vector<ComparedLine>& compared, const CsvCells& first, const CsvCells& second)
{
    const auto find = [](const CsvCells& cells, const std::string& key) -> const std::string* {
        for (const auto& cell : cells)
            if (cell.first == key)
                return &cell.second;
        return nullptr;
    };
    for (const auto& [key, value] : first) {
        const std::string* other = find(second, key);
        compared.push_back({ true, QString::fromStdString(key), {}, QString::fromStdString(value),
            other ? QString::fromStdString(*other) : QString(), {}, !other || *other != value });
    }
    for (const auto& [key, value] : second)
        if (!find(first, key))
            compared.push_back({ true, QString::fromStdString(key), {}, {},
                QString::fromStdString(value), {}, true });
}

} // namespace

std::vector<ComparedLine> CompareRuns(const KeptRun& first, const KeptRun& second)
{
    std::vector<ComparedLine> compared;
    AddFigures(compared, first.figures.lines, second.figures.lines);
    AddSetting(compared, first.setting, second.setting);
    return compared;
}
