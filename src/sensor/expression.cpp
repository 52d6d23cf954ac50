/*
 * Computes an expression's value while reading it, without building a tree. EvaluateExpression
 * limits the length, runs a Reader over the text and turns a thrown Fault into a Problem. Within
 * the Reader, Expression calls Term and Term calls Factor, which gives * and / their precedence,
 * and Factor calls Expression again for parentheses. They share the cursor at_, which only moves
 * forward, and the nesting count depth_, so a Reader serves for one reading.
 */
#include "sensor/expression.h"

#include <charconv>
#include <cmath>

namespace quorvane::sensor {

namespace {

// Plain ASCII comparisons do not depend on the locale and, unlike std::isalpha, are defined for
// negative char values.
bool IsNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsNamePart(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A fault at a character of the text; thrown inside the reader only.
struct Fault {
    // Counted from 0; EvaluateExpression adds 1 for the message.
    std::size_t at;
    std::string reason;
};

class Reader {
public:
    Reader(std::string_view text, const ParameterValues& parameters)
        : text_(text)
        , parameters_(parameters)
    { }

    double Whole()
    {
        const double value = Expression();
        Blanks();
        // Expression stops at the first character it cannot use, so in "2 3" the 3 is refused
        // here.
        if (at_ < text_.size())
            Refuse(Expected("an operator (+ - * /) or the end"));
        return value;
    }

private:
    double Expression()
    {
        double value = Term();
        // Next skips blanks but leaves the operator unread. Folding each term into value at once
        // gives left-to-right order: 10 - 4 - 3 is 6 - 3, so 3.
        for (char op = Next(); op == '+' || op == '-'; op = Next()) {
            ++at_;
            const double right = Term();
            value = op == '+' ? value + right : value - right;
        }
        return value;
    }

    double Term()
    {
        double value = Factor();
        for (char op = Next(); op == '*' || op == '/'; op = Next()) {
            // Keeps the operator's place, so that a division by zero is reported at the "/" and
            // not after the divisor.
            const std::size_t where = at_++;
            const double right = Factor();
            if (op == '/' && right == 0.0)
                throw Fault { where, "divides by zero" };
            value = op == '*' ? value * right : value / right;
        }
        return value;
    }

    double Factor()
    {
        const char c = Next();
        if (c == '+' || c == '-') {
            // Signs count as nesting because each one recurses into Factor; a long row of them
            // would otherwise go as deep as the text is long. The 32nd level passes and the 33rd
            // is refused, with at_ still on the character that opens it.
            if (++depth_ > DeepestParentheses)
                Refuse("has more than " + std::to_string(DeepestParentheses) + " signs or "
                    + "parentheses inside each other");
            ++at_;
            const double value = Factor();
            --depth_;
            // A sign applies to one factor only, and may follow an operator: "2 - -3" gives 5.
            return c == '-' ? -value : value;
        }
        if (c == '(') {
            if (++depth_ > DeepestParentheses)
                Refuse("has more than " + std::to_string(DeepestParentheses) + " signs or "
                    + "parentheses inside each other");
            const std::size_t open = at_++;
            const double value = Expression();
            // Reported at the opening parenthesis: "(1 + 2" is faulted at character 1, not at its
            // end.
            if (Next() != ')')
                throw Fault { open, "opens a parenthesis it does not close" };
            ++at_;
            --depth_;
            return value;
        }
        if (IsDigit(c) || c == '.')
            return Number();
        if (IsNameStart(c))
            return Name();
        Refuse(Expected("a number, a parameter's name or ("));
    }

    double Number()
    {
        const std::size_t start = at_;
        // Moves past a run of digits and tells whether there was at least one.
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < text_.size() && IsDigit(text_[at_]))
                ++at_;
            return at_ > from;
        };
        bool whole = digits();
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            // Both ".5" and "5." are refused.
            if (!digits() || !whole)
                throw Fault { start, "has a number without digits on both sides of its point" };
        }
        // From here whole stands for the exponent: true when there is none, false for "1e" without
        // digits.
        whole = true;
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
                ++at_;
            whole = digits();
        }
        // A letter or underscore directly after the digits, as in "2x", is a malformed number and
        // not a 2 followed by a name.
        if (!whole || (at_ < text_.size() && IsNameStart(text_[at_])))
            throw Fault { start, "has a malformed number" };
        double value = 0.0;
        // from_chars ignores the locale, so the point is the decimal sign everywhere. It must use
        // up exactly the scanned characters; 1e999 fails as out of range.
        const auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, value);
        if (error != std::errc() || end != text_.data() + at_ || !std::isfinite(value))
            throw Fault { start, "has a number out of range" };
        return value;
    }

    double Name()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && IsNamePart(text_[at_]))
            ++at_;
        const std::string_view name = text_.substr(start, at_ - start);
        // The map's std::less<> lets find take the string_view without making a string.
        const auto found = parameters_.find(name);
        if (found == parameters_.end())
            throw Fault { start, "names \"" + std::string(name) + "\", which is not a parameter" };
        return found->second;
    }

    // The next character after blanks, or '\0' at the end.
    char Next()
    {
        Blanks();
        // '\0' matches no operator, digit or name, so the loops end and Factor refuses.
        return at_ < text_.size() ? text_[at_] : '\0';
    }

    void Blanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }

    std::string Expected(const std::string& what) const
    {
        return at_ < text_.size()
            ? "has \"" + std::string(1, text_[at_]) + "\" where " + what + " is expected"
            : "ends where " + what + " is expected";
    }

    [[noreturn]] void Refuse(std::string reason) const { throw Fault { at_, std::move(reason) }; }

    // The text and the parameters are referred to, not copied, and must outlive the Reader.
    std::string_view text_;
    const ParameterValues& parameters_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

} // namespace

bool IsParameterName(std::string_view text)
{
    if (text.empty() || !IsNameStart(text.front()) || text.size() > 64)
        return false;
    for (const char c : text)
        if (!IsNamePart(c))
            return false;
    return true;
}

Result<double> EvaluateExpression(std::string_view text, const ParameterValues& parameters)
{
    if (text.size() > LongestExpression)
        return Problem { "the expression is longer than " + std::to_string(LongestExpression)
            + " characters" };
    try {
        const double value = Reader(text, parameters).Whole();
        // Finite numbers can still overflow together, as 1e308 * 10 does.
        if (!std::isfinite(value))
            return Problem { "the expression's value is not a finite number" };
        return value;
    } catch (const Fault& fault) {
        return Problem { "at character " + std::to_string(fault.at + 1) + " the expression "
            + fault.reason };
    }
}

} // namespace quorvane::sensor
