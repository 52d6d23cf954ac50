#pragma once
// A sensor design judged against its requirements: the controller's noise
// turns |ΔC| into a signal-to-noise ratio, and each requirement ("dC<=-100fF")
// is checked with the figure's estimated error taken into account. A figure
// whose band value ± error lies wholly on the right side of its threshold
// passes, wholly on the wrong side fails, and one that straddles it is
// marginal: a finer mesh could still tip it either way.
//
// The requirements' syntax, as --require takes it:
//   REQ[, REQ...]      REQ = QUANTITY OP NUMBER[UNIT], blanks allowed between
//   QUANTITY           dC (ΔCm), ratio (ΔC/C), cm0, cm1, cp, snr
//   OP                 <  <=  >  >=
//   UNIT               fF or pF for dC, cm0, cm1, cp; % for ratio; none for snr
// e.g. "dC<=-100fF, ratio<=-5%, snr>=5".

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class Quantity { DeltaC, Ratio, Cm0, Cm1, Cp, Snr };
inline constexpr std::size_t QuantityCount = 6;

// The quantity a name of the requirements' syntax names ("dC", "snr"), or
// nullopt; and the name of a quantity.
std::optional<Quantity> QuantityNamed(std::string_view name);
std::string_view QuantityName(Quantity quantity);

enum class Comparison { Below, AtMost, Above, AtLeast };

struct Requirement {
    Quantity quantity = Quantity::DeltaC;
    Comparison comparison = Comparison::AtMost;
    double threshold = 0.0; // fF; a fraction for ratio; plain for snr
    std::string text; // as written, blanks removed: "dC<=-100fF"
    bool operator==(const Requirement&) const = default;
};

// The requirements, or what is wrong with the text (naming the piece).
std::variant<std::vector<Requirement>, std::string> ParseRequirements(std::string_view text);

// A figure and its estimated relative error.
struct Band {
    double value = 0.0;
    double relative = 0.0;
    double Low() const;
    double High() const;
    bool operator==(const Band&) const = default;
};

// The figures of one case (a file, a scan's position), by Quantity; those
// the case has not (no finger, no noise given) are absent.
struct CaseFigures {
    std::array<std::optional<Band>, QuantityCount> bands;
    const std::optional<Band>& operator[](Quantity q) const
    {
        return bands[static_cast<std::size_t>(q)];
    }
    std::optional<Band>& operator[](Quantity q) { return bands[static_cast<std::size_t>(q)]; }
};

// The controller's noise: SNR = |ΔC| / peak-to-peak noise. An RMS figure is
// turned into peak to peak with RmsCrestFactor: for Gaussian noise 6.6 σ
// holds 99.9 % of the samples.
inline constexpr double RmsCrestFactor = 6.6;

// The parts of a case's figures as the solves give them (fF, relative
// errors): ΔC/C's error is the sum of its parts', SNR's is ΔC's (the noise
// is taken as exact).
struct CaseParts {
    Band cm0;
    std::optional<Band> cm1;
    std::optional<Band> delta;
    Band cp;
};
CaseFigures FiguresOfCase(const CaseParts& parts, std::optional<double> noisePeakToPeakFf);

enum class Verdict { Pass, Marginal, Fail };

// "pass", "marginal", "fail".
const char* VerdictText(Verdict verdict);
// The worse of two: fail over marginal over pass.
Verdict Worse(Verdict a, Verdict b);

// One requirement on one case; a figure the case has not fails it.
Verdict JudgeRequirement(const Requirement& requirement, const CaseFigures& figures);

struct Judgement {
    Verdict verdict = Verdict::Pass;
    std::vector<std::string> failed; // the requirements' texts
    std::vector<std::string> marginal;
};
Judgement Judge(const std::vector<Requirement>& requirements, const CaseFigures& figures);

// Whether any requirement asks for the SNR (which needs the noise).
bool NeedsNoise(const std::vector<Requirement>& requirements);
