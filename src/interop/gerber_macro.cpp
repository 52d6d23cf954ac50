/*
 * Works out a macro's arithmetic and turns its primitives into outlines. EvaluateMacro goes
 * through the statements in order: an assignment changes the variables that later statements see,
 * while a primitive has its modifiers evaluated and passed to Primitive. Variables and parameters
 * stay in the file's units, and the scale is applied only when Primitive builds points. The first
 * statement that cannot be read ends the work with `problem` set; pieces made before it stay in
 * the result, so callers must look at `problem` first.
 */
#include "interop/gerber_macro.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace quorvane::interop {

namespace {

using sensor::Point;
using sensor::Polygon;

// A recursive-descent reader of the macro arithmetic: expression = term
// {(+|-) term}, term = factor {(x|/) factor}, factor = [+|-] (number | $n |
// '(' expression ')').
class Arithmetic {
public:
    // Holds a view and a reference, so both arguments must outlive the object; EvaluateExpression
    // uses it within a single call.
    Arithmetic(std::string_view text, const std::vector<double>& variables)
        : text_(text)
        , variables_(variables)
    { }

    std::optional<double> Whole()
    {
        // The whole text must be used up: "2x3)" stops at the bracket and gives nothing. Blanks
        // are not skipped, so "1 + 2" gives nothing either.
        const auto value = Expression();
        if (!value || at_ != text_.size())
            return std::nullopt;
        return value;
    }

private:
    // The '\0' at the end matches no operator, sign or bracket, so callers can compare without
    // testing the bounds.
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    std::optional<double> Expression()
    {
        // Each right-hand term is applied at once, so equal operators group from the left: 10-4-3
        // is 3. Term has taken its products by then, which makes 1+2x3 equal 7.
        auto value = Term();
        while (value && (Peek() == '+' || Peek() == '-')) {
            const char op = text_[at_++];
            const auto right = Term();
            if (!right)
                return std::nullopt;
            *value = op == '+' ? *value + *right : *value - *right;
        }
        return value;
    }

    std::optional<double> Term()
    {
        auto value = Factor();
        // A division by zero is not refused here; it yields infinity or NaN, which EvaluateMacro
        // rejects once it reaches a modifier or a primitive's code.
        while (value && (Peek() == 'x' || Peek() == 'X' || Peek() == '/')) {
            const char op = text_[at_++];
            const auto right = Factor();
            if (!right)
                return std::nullopt;
            *value = op == '/' ? *value / *right : *value * *right;
        }
        return value;
    }

    std::optional<double> Factor()
    {
        if (++depth_ > 64)
            return std::nullopt; // a hostile nesting
        // Lowers the depth on every return below, so that it counts open brackets and chained
        // signs, not the factors read so far.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave { depth_ };
        if (Peek() == '+' || Peek() == '-') {
            // The sign takes a factor, not a term: -2x3 is read as (-2)x3, and --2 is 2.
            const bool negative = text_[at_++] == '-';
            const auto value = Factor();
            if (!value)
                return std::nullopt;
            return negative ? -*value : *value;
        }
        if (Peek() == '(') {
            ++at_;
            const auto value = Expression();
            if (!value || Peek() != ')')
                return std::nullopt;
            ++at_;
            return value;
        }
        if (Peek() == '$') {
            ++at_;
            int index = 0;
            const auto [end, error]
                = std::from_chars(text_.data() + at_, text_.data() + text_.size(), index);
            if (error != std::errc {} || index < 1 || index > 10000)
                return std::nullopt;
            at_ = static_cast<std::size_t>(end - text_.data());
            const auto i = static_cast<std::size_t>(index - 1);
            // $1 is the first element. A variable that was never set counts as 0, so $3 with two
            // parameters is 0.
            return i < variables_.size() ? variables_[i] : 0.0;
        }
        double value = 0.0;
        // Reads as far as the number goes and leaves the rest to Term and Expression. The default
        // format knows no hexadecimal prefix, so "0x3" is 0 times 3.
        const auto [end, error]
            = std::from_chars(text_.data() + at_, text_.data() + text_.size(), value);
        if (error != std::errc {} || end == text_.data() + at_)
            return std::nullopt;
        at_ = static_cast<std::size_t>(end - text_.data());
        return value;
    }

    std::string_view text_;
    const std::vector<double>& variables_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

std::vector<std::string_view> SplitCommas(std::string_view text)
{
    // There is at least one part, even for empty text, so parts[0] exists for the caller. Empty
    // parts are kept and fail later as expressions. The parts are views into the statement and
    // must not outlive it.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos;
         start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Turns counter-clockwise about the macro's origin, not about the shape's own centre: a point at
// (1, 0) turned by 90 degrees goes to (0, 1).
Polygon Rotated(Polygon outline, double degrees)
{
    if (degrees == 0.0)
        return outline;
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    for (Point& p : outline)
        p = { p.x * c - p.y * s, p.x * s + p.y * c };
    return outline;
}

Polygon Rect(double cx, double cy, double w, double h)
{
    return { { cx - w / 2, cy - h / 2 }, { cx + w / 2, cy - h / 2 }, { cx + w / 2, cy + h / 2 },
        { cx - w / 2, cy + h / 2 } };
}

// The primitive's outline from its modifiers (lengths already scaled);
// empty with `problem` set when they do not make one.
Polygon Primitive(int code, const std::vector<double>& m, double scale, std::string& problem)
{
    const auto need = [&](std::size_t count) {
        if (m.size() < count)
            problem = "primitive " + std::to_string(code) + " needs " + std::to_string(count)
                + " modifiers, not " + std::to_string(m.size());
        return m.size() >= count;
    };
    // m[0] is the exposure, which EvaluateMacro reads itself. Lengths and positions are multiplied
    // by `scale`; rotations and counts are not.
    switch (code) {
    case 1: // circle: exposure, diameter, centre x, y[, rotation]
        if (!need(4))
            return {};
        return Rotated(sensor::CirclePolygon({ m[2] * scale, m[3] * scale }, m[1] * scale / 2.0),
            m.size() > 4 ? m[4] : 0.0);
    case 20: { // vector line: exposure, width, start x, y, end x, y, rotation
        if (!need(7))
            return {};
        const Point a { m[2] * scale, m[3] * scale };
        const Point b { m[4] * scale, m[5] * scale };
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // A line without length has no direction to build a width on. It returns empty with no
        // problem set, and EvaluateMacro leaves it out.
        if (length == 0.0)
            return {};
        // Half the width at right angles to the line. From (0, 0) to (4, 0) with width 1 it is (0,
        // 0.5), giving corners (0, -0.5), (4, -0.5), (4, 0.5) and (0, 0.5).
        const Point n { -(b.y - a.y) / length * m[1] * scale / 2.0,
            (b.x - a.x) / length * m[1] * scale / 2.0 };
        return Rotated({ { a.x - n.x, a.y - n.y }, { b.x - n.x, b.y - n.y },
                           { b.x + n.x, b.y + n.y }, { a.x + n.x, a.y + n.y } },
            m[6]);
    }
    case 21: // centre line: exposure, width, height, centre x, y, rotation
        if (!need(6))
            return {};
        return Rotated(Rect(m[3] * scale, m[4] * scale, m[1] * scale, m[2] * scale), m[5]);
    case 4: { // outline: exposure, n, x0, y0, ... xn, yn, rotation
        if (!need(2))
            return {};
        const double n = m[1];
        // The range is tested before the cast to an integer and before the count sets how many
        // modifiers are required.
        if (!(n >= 3 && n <= 100000) || n != std::floor(n)) {
            problem = "an outline primitive needs 3 to 100000 points";
            return {};
        }
        const auto count = static_cast<std::size_t>(n);
        // With n = 3 this asks for 11 modifiers: exposure and n, four points in m[2] to m[9], and
        // the rotation in m[10].
        if (!need(2 + 2 * (count + 1) + 1))
            return {};
        Polygon outline;
        for (std::size_t i = 0; i < count; ++i) // the last point repeats the first
            outline.push_back({ m[2 + 2 * i] * scale, m[3 + 2 * i] * scale });
        return Rotated(outline, m[2 + 2 * (count + 1)]);
    }
    case 5: { // polygon: exposure, vertices, centre x, y, diameter, rotation
        if (!need(6))
            return {};
        const double vertices = m[1];
        if (!(vertices >= 3 && vertices <= 12) || vertices != std::floor(vertices)) {
            problem = "a polygon primitive has 3 to 12 vertices";
            return {};
        }
        Polygon outline;
        for (int i = 0; i < static_cast<int>(vertices); ++i) {
            // The first vertex lies to the right of the centre: four vertices and a diameter of 2
            // give (1, 0), (0, 1), (-1, 0) and (0, -1) before rotation.
            const double t = 2.0 * std::numbers::pi * i / vertices;
            outline.push_back({ m[2] * scale + m[4] * scale / 2.0 * std::cos(t),
                m[3] * scale + m[4] * scale / 2.0 * std::sin(t) });
        }
        return Rotated(outline, m[5]);
    }
    default:
        problem = "aperture macro primitive " + std::to_string(code)
            + " is not supported (1, 4, 5, 20 and 21 are)";
        return {};
    }
}

} // namespace

std::optional<double> EvaluateExpression(
    std::string_view text, const std::vector<double>& variables)
{
    return Arithmetic(text, variables).Whole();
}

MacroOutlines EvaluateMacro(
    const GerberMacro& macro, const std::vector<double>& parameters, double scale)
{
    MacroOutlines result;
    // The parameters are the first variables, $1 onwards. A copy is used because the macro may
    // assign to them.
    std::vector<double> variables = parameters;
    for (const std::string& statement : macro.statements) {
        if (statement.empty() || statement[0] == '0')
            continue; // a comment
        if (statement[0] == '$') {
            const auto equals = statement.find('=');
            int index = 0;
            const auto [end, error]
                = std::from_chars(statement.data() + 1, statement.data() + statement.size(), index);
            const auto value = equals == std::string::npos
                ? std::nullopt
                : EvaluateExpression(std::string_view(statement).substr(equals + 1), variables);
            // `!value` has to come first: without an '=' there is no value, and `equals` could not
            // be added to a pointer. The name's digits must run right up to the '='.
            if (!value || error != std::errc {} || end != statement.data() + equals || index < 1
                || index > 10000) {
                result.problem = "macro " + macro.name + ": cannot read \"" + statement + "\"";
                return result;
            }
            // Gaps are filled with 0, the value an unset variable has anyway. With the single
            // parameter 0.5, "$3=$1x2" leaves 0.5, 0 and 1.
            if (variables.size() < static_cast<std::size_t>(index))
                variables.resize(static_cast<std::size_t>(index), 0.0);
            variables[static_cast<std::size_t>(index - 1)] = *value;
            continue;
        }
        const auto parts = SplitCommas(statement);
        const auto code = EvaluateExpression(parts[0], variables);
        std::vector<double> modifiers;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            const auto value = EvaluateExpression(parts[i], variables);
            if (!value || !std::isfinite(*value)) {
                result.problem = "macro " + macro.name + ": cannot read \"" + statement + "\"";
                return result;
            }
            modifiers.push_back(*value);
        }
        // The code is an expression too, so it must prove to be a whole number before the cast. At
        // least one modifier is needed because modifiers[0] is read below.
        if (!code || *code < 0 || *code > 99 || *code != std::floor(*code) || modifiers.empty()) {
            result.problem = "macro " + macro.name + ": cannot read \"" + statement + "\"";
            return result;
        }
        std::string problem;
        Polygon outline = Primitive(static_cast<int>(*code), modifiers, scale, problem);
        if (!problem.empty()) {
            result.problem = "macro " + macro.name + ": " + problem;
            return result;
        }
        // An exposure of 0 makes a piece that takes copper away, so pieces keep the order of their
        // statements.
        if (outline.size() >= 3)
            result.pieces.push_back({ modifiers[0] != 0.0, std::move(outline) });
    }
    return result;
}

} // namespace quorvane::interop
