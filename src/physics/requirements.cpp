/*
 * Turns the text of requirements into thresholds and judges a case's figures against them.
 * ParseRequirements cuts the text at commas and hands each piece, freed of blanks, to ParseOne,
 * which reads name, operator, number and unit in that order; the first error ends the parse and
 * comes back as a message. Units are converted during parsing, so judging compares plain numbers
 * on one scale. FiguresOfCase builds the bands, JudgeRequirement places one band against one
 * threshold, and Judge collects the results under the worst verdict.
 */
#include "physics/requirements.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace {

// No name is the start of another, so the first that starts a piece is it.
struct NamedQuantity {
    std::string_view name;
    Quantity quantity;
};

constexpr std::array<NamedQuantity, QuantityCount> QuantityNames { {
    { "dC", Quantity::DeltaC },
    { "ratio", Quantity::Ratio },
    { "cm0", Quantity::Cm0 },
    { "cm1", Quantity::Cm1 },
    { "cp", Quantity::Cp },
    { "snr", Quantity::Snr },
} };

// The two-character operators first, so that "<=" is not read as "<".
struct ComparisonName {
    std::string_view name;
    Comparison comparison;
};
constexpr std::array<ComparisonName, 4> ComparisonNames { {
    { "<=", Comparison::AtMost },
    { ">=", Comparison::AtLeast },
    { "<", Comparison::Below },
    { ">", Comparison::Above },
} };

constexpr const char* Syntax = "QUANTITY OP NUMBER[UNIT], e.g. dC<=-100fF, ratio<=-5%, snr>=5";

std::string WithoutBlanks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

// The factor from the written unit to the requirement's own (fF, fraction,
// plain), or the message saying which units the quantity takes.
std::variant<double, std::string> UnitFactor(Quantity quantity, std::string_view unit)
{
    switch (quantity) {
    case Quantity::DeltaC:
    case Quantity::Cm0:
    case Quantity::Cm1:
    case Quantity::Cp:
        if (unit == "fF")
            return 1.0;
        // A threshold of 0.2pF is thus kept as 200 fF.
        if (unit == "pF")
            return 1000.0;
        // ParseOne puts the quantity's name in front, which makes "cp takes fF or pF".
        return std::string("takes fF or pF");
    case Quantity::Ratio:
        // -5% is kept as -0.05, the scale on which FiguresOfCase gives ΔC/C.
        if (unit == "%")
            return 0.01;
        return std::string("takes % (ΔC/C in per cent)");
    case Quantity::Snr:
        if (unit.empty())
            return 1.0;
        return std::string("is a plain number, without a unit");
    }
    return std::string("has no unit");
}

std::variant<Requirement, std::string> ParseOne(const std::string& piece)
{
    const auto named = std::find_if(QuantityNames.begin(), QuantityNames.end(),
        [&](const NamedQuantity& q) { return piece.starts_with(q.name); });
    // Refuses a longer word that merely begins with a name, such as "cpx<1". The size test comes
    // first because the piece may end with the name, and the cast is there because isalpha is
    // undefined for negative char values.
    const auto letterAfter = [&](const NamedQuantity& q) {
        return piece.size() > q.name.size()
            && std::isalpha(static_cast<unsigned char>(piece[q.name.size()]));
    };
    // The end test must stay on the left: letterAfter reads the entry that named points to.
    if (named == QuantityNames.end() || letterAfter(*named))
        return "\"" + piece + "\": starts with no quantity (dC, ratio, cm0, cm1, cp or snr)";
    std::string_view rest = std::string_view(piece).substr(named->name.size());
    const auto op = std::find_if(ComparisonNames.begin(), ComparisonNames.end(),
        [&](const ComparisonName& c) { return rest.starts_with(c.name); });
    if (op == ComparisonNames.end())
        return "\"" + piece + "\": needs <, <=, > or >= after " + std::string(named->name);
    rest.remove_prefix(op->name.size());
    // from_chars takes no '+': a plus sign is read here.
    const bool plus = rest.starts_with('+');
    if (plus)
        rest.remove_prefix(1);
    double number = 0.0;
    // The fixed format leaves an exponent unread: "1e3fF" gives the number 1 and the unit "e3fF",
    // which UnitFactor refuses.
    const auto [end, error]
        = std::from_chars(rest.data(), rest.data() + rest.size(), number, std::chars_format::fixed);
    // Without the sign test "+-5" would pass as -5. The finite test is needed because from_chars
    // also reads "inf" and "nan".
    if (error != std::errc() || (plus && rest.starts_with('-')) || !std::isfinite(number))
        return "\"" + piece + "\": needs a number after " + std::string(op->name);
    // Whatever follows the number counts as the unit, so stray text is refused there. "dC<=-100fF"
    // arrives here with -100 read and "fF" left.
    const std::string_view unit(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
    const auto factor = UnitFactor(named->quantity, unit);
    if (const auto* problem = std::get_if<std::string>(&factor))
        return "\"" + piece + "\": " + std::string(named->name) + " " + *problem
            + (unit.empty() ? "" : ", not \"" + std::string(unit) + "\"");
    return Requirement { named->quantity, op->comparison, number * std::get<double>(factor),
        piece };
}

} // namespace

std::variant<std::vector<Requirement>, std::string> ParseRequirements(std::string_view text)
{
    std::vector<Requirement> requirements;
    std::size_t start = 0;
    // With <= a comma at the end gets one more round: after "snr>=5," start equals the size, the
    // piece is empty and is refused. Empty text fails the same way. Without a closing comma, start
    // ends one past the size and the loop stops.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string piece = WithoutBlanks(text.substr(start, comma - start));
        if (piece.empty())
            return std::string("an empty requirement (two commas, or one at an end); each is ")
                + Syntax;
        auto parsed = ParseOne(piece);
        if (auto* problem = std::get_if<std::string>(&parsed))
            return *problem + "; each requirement is " + Syntax;
        requirements.push_back(std::get<Requirement>(std::move(parsed)));
        start = comma + 1;
    }
    return requirements;
}

double Band::Low() const
{
    // The absolute value keeps Low below High for negative figures: -100 with a relative error of
    // 0.05 runs from -105 to -95.
    return value - std::fabs(value) * relative;
}

double Band::High() const
{
    return value + std::fabs(value) * relative;
}

CaseFigures FiguresOfCase(const CaseParts& parts, std::optional<double> noisePeakToPeakFf)
{
    CaseFigures figures;
    figures[Quantity::Cm0] = parts.cm0;
    figures[Quantity::Cm1] = parts.cm1;
    figures[Quantity::DeltaC] = parts.delta;
    figures[Quantity::Cp] = parts.cp;
    // Both derived figures need ΔC; without it they stay absent, and a requirement on them fails.
    if (parts.delta) {
        // For a quotient the relative errors add, to first order: -5 fF ± 2% over 100 fF ± 1%
        // gives -0.05 ± 3%.
        figures[Quantity::Ratio] = Band { parts.delta->value / parts.cm0.value,
            parts.delta->relative + parts.cm0.relative };
        // The noise is in fF like ΔC, so the quotient has no unit: -10 fF over 2 fF of noise gives
        // 5.
        if (noisePeakToPeakFf)
            figures[Quantity::Snr] = Band { std::fabs(parts.delta->value) / *noisePeakToPeakFf,
                parts.delta->relative };
    }
    return figures;
}

std::optional<Quantity> QuantityNamed(std::string_view name)
{
    for (const NamedQuantity& named : QuantityNames)
        if (named.name == name)
            return named.quantity;
    return std::nullopt;
}

std::string_view QuantityName(Quantity quantity)
{
    for (const NamedQuantity& named : QuantityNames)
        if (named.quantity == quantity)
            return named.name;
    return {};
}

const char* VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "pass";
    case Verdict::Marginal:
        return "marginal";
    case Verdict::Fail:
        return "fail";
    }
    return "fail";
}

Verdict Worse(Verdict a, Verdict b)
{
    // Relies on the enum's order, Pass before Marginal before Fail; reordering it would change the
    // verdicts.
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

Verdict JudgeRequirement(const Requirement& requirement, const CaseFigures& figures)
{
    const std::optional<Band>& band = figures[requirement.quantity];
    // A NaN would make the comparisons below false and so come out as marginal; it is failed here
    // instead, as is an infinite figure.
    if (!band || !std::isfinite(band->value) || !std::isfinite(band->relative))
        return Verdict::Fail;
    const double low = band->Low();
    const double high = band->High();
    const double t = requirement.threshold;
    // For dC<=-100fF, a figure of -110 with 5% error spans -115.5 to -104.5 and passes, while -102
    // spans -107.1 to -96.9 and is marginal. In each case below the two tests are opposites, so a
    // band without width either passes or fails, also when it lies exactly on the threshold.
    bool pass = false;
    bool fail = false;
    switch (requirement.comparison) {
    case Comparison::Below:
        pass = high < t;
        fail = low >= t;
        break;
    case Comparison::AtMost:
        pass = high <= t;
        fail = low > t;
        break;
    case Comparison::Above:
        pass = low > t;
        fail = high <= t;
        break;
    case Comparison::AtLeast:
        pass = low >= t;
        fail = high < t;
        break;
    }
    return pass ? Verdict::Pass : fail ? Verdict::Fail : Verdict::Marginal;
}

Judgement Judge(const std::vector<Requirement>& requirements, const CaseFigures& figures)
{
    Judgement judgement;
    // The loop goes on after a failure, so both lists are complete and in the order of the
    // requirements. With no requirements the verdict stays Pass.
    for (const Requirement& requirement : requirements) {
        const Verdict verdict = JudgeRequirement(requirement, figures);
        if (verdict == Verdict::Fail)
            judgement.failed.push_back(requirement.text);
        else if (verdict == Verdict::Marginal)
            judgement.marginal.push_back(requirement.text);
        judgement.verdict = Worse(judgement.verdict, verdict);
    }
    return judgement;
}

bool NeedsNoise(const std::vector<Requirement>& requirements)
{
    return std::any_of(requirements.begin(), requirements.end(),
        [](const Requirement& r) { return r.quantity == Quantity::Snr; });
}
