/*
 * Reads Gerber text in one pass into a list of copper objects, with lengths in mm. ParseGerber
 * runs a Reader, whose Read splits the text into statements and gives plain ones to Word and those
 * between '%' signs to ExtendedCommand. Both work on shared state: format, unit, polarity, net,
 * selected aperture, interpolation mode and current point. Objects are built from that state as it
 * stands, so the order of statements matters; format and unit must precede the first coordinate,
 * and an aperture its use. A failure throws a ReadFault, which ParseGerber turns into a Problem.
 */
#include "interop/gerber_reader.h"

#include "interop/gerber_macro.h"

#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace quorvane::interop {

namespace {

using sensor::Point;
using sensor::Polygon;

// Made once by MakeAperture. Flashes use the pieces; draws use the circle's diameter or the
// rectangle's sides instead, so a hole in the aperture has no effect on a draw.
struct Aperture {
    // The flash's pieces centred on the origin (mm).
    std::vector<GerberPiece> pieces;
    // A circle's diameter, for round-ended draws; 0 for other shapes.
    double circleMm = 0.0;
    // A rectangle's sides, for draws swept by it; 0 for other shapes.
    double rectWidthMm = 0.0;
    double rectHeightMm = 0.0;
};

// Thrown by Fail from any depth of the Reader and caught in ParseGerber, which adds the source's
// name.
struct ReadFault {
    int line;
    std::string reason;
};

[[noreturn]] void Fail(int line, std::string reason)
{
    throw ReadFault { line, std::move(reason) };
}

// The whole text must be one finite number. from_chars also accepts "inf" and "nan", which
// isfinite turns away, and it takes no leading '+'.
std::optional<double> Number(std::string_view text)
{
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc {} || end != text.data() + text.size()
        || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Quotes the file's text in a message, cut after 40 characters so that a long statement does not
// swamp it.
std::string Shown(std::string_view text)
{
    constexpr std::size_t Longest = 40;
    std::string shown(text.substr(0, Longest));
    return "\"" + shown + (text.size() > Longest ? "...\"" : "\"");
}

Polygon Moved(Polygon outline, Point by)
{
    for (Point& p : outline)
        p = { p.x + by.x, p.y + by.y };
    return outline;
}

// Rebuilds the image statement by statement. A statement is a word ending
// in '*' ("X100Y200D01*") or an extended command between '%' signs.
class Reader {
public:
    // The text is only viewed, not copied, so it must outlive the Reader.
    Reader(std::string_view text, const GerberLimits& limits)
        : text_(text)
        , limits_(limits)
    { }

    GerberImage Read()
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (c == '\r' || c == ' ' || c == '\t') {
                ++at_;
            } else if (c == '%') {
                ExtendedCommand();
            } else {
                Word(NextWord());
            }
            // Text after the end code is not read.
            if (ended_)
                break;
        }
        // These tests wait for the end of the text, since a region or a step and repeat may be
        // closed by any later statement.
        if (!ended_)
            Fail(line_, "the file ends without M02 (it may be cut short)");
        if (inRegion_)
            Fail(line_, "a region (G36) is never closed with G37");
        if (!stepCopies_.empty())
            Fail(line_, "a step and repeat (%SR...%) is never closed");
        // The image is moved out, so a Reader is good for one Read.
        return std::move(image_);
    }

private:
    // The text up to the next '*', without it; lines counted.
    std::string NextWord()
    {
        std::string word;
        // Kept because line_ moves on while the statement is read; a missing '*' is then reported
        // where the statement began, not at the end of the file.
        const int start = line_;
        while (at_ < text_.size() && text_[at_] != '*') {
            const char c = text_[at_++];
            if (c == '\n')
                ++line_;
            else if (c != '\r')
                word += c;
            // Inside a statement a '%' can only mean a lost '*'. Stopping here reports it near its
            // place rather than joining the next command to this one.
            if (c == '%')
                Fail(line_, "a '%' inside a statement: a '*' is missing before it");
            if (word.size() > 1'000'000)
                Fail(start, "a statement longer than a million characters");
        }
        if (at_ >= text_.size())
            Fail(start, "the statement " + Shown(word) + " has no closing '*'");
        // Steps over the '*', so the next read starts on fresh text. Line breaks were dropped
        // above, which joins a statement spread over several lines.
        ++at_;
        return word;
    }

    void ExtendedCommand()
    {
        ++at_; // '%'
        const int start = line_;
        std::vector<std::string> blocks;
        while (true) {
            // Line breaks are skipped before looking for the closing '%', which often stands on a
            // line of its own after the last '*'.
            while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r')) {
                if (text_[at_] == '\n')
                    ++line_;
                ++at_;
            }
            if (at_ >= text_.size())
                Fail(start, "an extended command (%...) is never closed with '%'");
            if (text_[at_] == '%') {
                ++at_;
                break;
            }
            blocks.push_back(NextWord());
        }
        if (blocks.empty())
            Fail(start, "an empty extended command %%");
        const std::string& first = blocks[0];
        // A macro takes the whole command: its first block is the name and the others are its
        // statements. In other commands each block is a command by itself, so "%FSLAX46Y46*MOMM*%"
        // sets both format and unit.
        if (first.rfind("AM", 0) == 0) {
            GerberMacro macro { first.substr(2), { blocks.begin() + 1, blocks.end() } };
            if (macro.name.empty())
                Fail(start, "an aperture macro without a name");
            // Replaces an earlier macro of that name. Apertures already made from it keep their
            // shape, as they hold finished pieces.
            macros_[macro.name] = std::move(macro);
            return;
        }
        for (const std::string& block : blocks)
            Extended(block, start);
    }

    void Extended(const std::string& block, int line)
    {
        // The first two letters select the command; substr merely gives a shorter view for a
        // shorter block, which then ends as unknown.
        const std::string_view code = std::string_view(block).substr(0, 2);
        if (code == "FS")
            return Format(block, line);
        if (code == "MO") {
            if (block == "MOMM")
                scale_ = 1.0;
            else if (block == "MOIN")
                scale_ = 25.4;
            else
                Fail(line, "unknown unit " + Shown(block) + " (MOMM or MOIN)");
            unitsSet_ = true;
            return;
        }
        if (code == "AD")
            return DefineAperture(block, line);
        if (code == "LP") {
            // Affects objects made from now on; each one stores the polarity it was made with.
            if (block == "LPD" || block == "LPC")
                dark_ = block == "LPD";
            else
                Fail(line, "unknown polarity " + Shown(block) + " (LPD or LPC)");
            return;
        }
        if (code == "SR")
            return StepAndRepeat(block, line);
        // Of the object attributes only the net matters. It stays in force for the objects that
        // follow until another TO.N or a TD changes it.
        if (code == "TO") {
            if (block.rfind("TO.N,", 0) == 0)
                net_ = block.substr(5);
            return;
        }
        if (code == "TD") {
            // A TD without a name deletes every attribute, the net among them; one that names
            // another attribute leaves the net alone.
            if (block == "TD" || block == "TD.N")
                net_.clear();
            return;
        }
        if (code == "TF") {
            if (block.rfind("TF.FileFunction,", 0) == 0)
                image_.fileFunction = block.substr(16);
            return;
        }
        // Attributes and settings that do not change the copper.
        for (const char* ignored : { "TA", "IN", "IP", "LN", "OF", "SF", "IR", "AS", "MI" })
            if (code == ignored) {
                // A non-zero digit after the two letters is what refuses the block: OFA0B0 passes,
                // OFA0B1.5 does not.
                if ((code == "OF" || code == "SF" || code == "IR" || code == "MI")
                    && block.find_first_of("123456789", 2) != std::string::npos)
                    Fail(line, Shown(block) + " moves or scales the image: not supported");
                if (code == "IP" && block == "IPNEG")
                    Fail(line, "a negative image (%IPNEG*%) is not supported");
                return;
            }
        if (code == "LM" || code == "LR" || code == "LS") {
            // Only the neutral settings, in these spellings, are let through, since objects are
            // built without any transformation.
            if (block != "LMN" && block != "LR0" && block != "LS1" && block != "LR0.0"
                && block != "LS1.0")
                Fail(line, Shown(block) + " mirrors, rotates or scales objects: not supported");
            return;
        }
        Fail(line, "unknown extended command " + Shown(block));
    }

    void Format(const std::string& block, int line)
    {
        // FSLAX46Y46: leading zeros omitted, absolute, 4 integer and 6
        // decimal digits.
        if (block.size() != 10 || block[3] != 'A' || block[4] != 'X' || block[7] != 'Y')
            Fail(line, "cannot read the format " + Shown(block) + " (FSLAX46Y46 and the like)");
        if (block[2] != 'L')
            Fail(line, "trailing zero omission (FST) is not supported");
        // The digits are single characters, so a letter in their place gives a value outside 1 to
        // 7 and is refused below. One count serves both axes, which is why they must agree.
        const int xDecimals = block[6] - '0';
        const int yDecimals = block[9] - '0';
        if (xDecimals != yDecimals || xDecimals < 1 || xDecimals > 7)
            Fail(line, "the format " + Shown(block) + " has unequal or unreadable decimals");
        // The number of integer digits is not kept: with leading zeros omitted, the decimals alone
        // place the point.
        decimals_ = xDecimals;
    }

    void DefineAperture(const std::string& block, int line)
    {
        // ADD<n><template>[,<p1>X<p2>...]
        std::size_t at = 3;
        if (block.size() < 4 || block[2] != 'D')
            Fail(line, "cannot read the aperture " + Shown(block));
        // Stops at the first non-digit, where the template's name begins: "ADD10C,0.5X0.2" gives
        // the number 10, the name "C" and the parameters 0.5 and 0.2.
        while (at < block.size() && std::isdigit(static_cast<unsigned char>(block[at])))
            ++at;
        const auto number = Number(std::string_view(block).substr(3, at - 3));
        // Codes below 10 are operations in Word, so they cannot name an aperture. The upper bound
        // keeps the later cast within int.
        if (!number || *number < 10 || *number > 1e9)
            Fail(line, "an aperture's number must be 10 or more in " + Shown(block));
        const std::size_t comma = block.find(',', at);
        const std::string name
            = block.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        std::vector<double> parameters;
        if (comma != std::string::npos) {
            std::string_view rest = std::string_view(block).substr(comma + 1);
            while (true) {
                const std::size_t x = rest.find('X');
                const auto value = Number(rest.substr(0, x));
                if (!value)
                    Fail(line, "cannot read the aperture's parameters in " + Shown(block));
                parameters.push_back(*value);
                if (x == std::string_view::npos)
                    break;
                rest = rest.substr(x + 1);
            }
        }
        // A number defined again is overwritten in place, so if it is the selected aperture, later
        // draws use the new shape.
        apertures_[static_cast<int>(*number)] = MakeAperture(name, parameters, line);
    }

    Aperture MakeAperture(const std::string& name, const std::vector<double>& p, int line) const
    {
        // Must run before a branch reads p[0] or p[1], as it is what ensures that they exist.
        // Sizes are compared in mm, after scaling.
        const auto need = [&](std::size_t fewest, std::size_t most) {
            if (p.size() < fewest || p.size() > most)
                Fail(line,
                    "the aperture " + name + " takes " + std::to_string(fewest) + " to "
                        + std::to_string(most) + " parameters");
            for (const double value : p)
                if (value < 0.0 || value * scale_ > 1e4)
                    Fail(line, "an aperture's size must be 0 to 10 m");
        };
        Aperture aperture;
        std::vector<Polygon> holes;
        if (name == "C") {
            need(1, 2);
            // Sizes are converted with the unit in force at this moment; a later change of unit
            // does not touch the aperture.
            aperture.circleMm = p[0] * scale_;
            if (aperture.circleMm > 0.0)
                aperture.pieces.push_back(
                    { true, sensor::CirclePolygon({ 0, 0 }, aperture.circleMm / 2.0) });
            if (p.size() > 1)
                holes.push_back(sensor::CirclePolygon({ 0, 0 }, p[1] * scale_ / 2.0));
        } else if (name == "R" || name == "O") {
            need(2, 3);
            const double w = p[0] * scale_;
            const double h = p[1] * scale_;
            if (name == "R") {
                aperture.rectWidthMm = w;
                aperture.rectHeightMm = h;
                aperture.pieces.push_back({ true,
                    { { -w / 2, -h / 2 }, { w / 2, -h / 2 }, { w / 2, h / 2 },
                        { -w / 2, h / 2 } } });
            } else if (w > 0.0 && h > 0.0) {
                // The shape is a capsule along the longer side: 3 by 1 gives r = 0.5 and ends at
                // (-1, 0) and (1, 0). With equal sides both ends fall on the origin.
                const double r = std::min(w, h) / 2.0;
                const Point a = w > h ? Point { -w / 2 + r, 0 } : Point { 0, -h / 2 + r };
                const Point b { -a.x, -a.y };
                aperture.pieces.push_back({ true, sensor::CapsulePolygon(a, b, r) });
            }
            if (p.size() > 2)
                holes.push_back(sensor::CirclePolygon({ 0, 0 }, p[2] * scale_ / 2.0));
        } else if (name == "P") {
            need(2, 4);
            const double vertices = p[1];
            if (vertices < 3 || vertices > 12 || vertices != std::floor(vertices))
                Fail(line, "a polygon aperture has 3 to 12 vertices");
            const double rotation = p.size() > 2 ? p[2] : 0.0;
            Polygon outline;
            for (int i = 0; i < static_cast<int>(vertices); ++i) {
                // The first vertex lies on the positive x axis before rotation, and p[0] is the
                // diameter of the circle through the vertices.
                const double t = (rotation + 360.0 * i / vertices) * std::numbers::pi / 180.0;
                outline.push_back(
                    { p[0] * scale_ / 2.0 * std::cos(t), p[0] * scale_ / 2.0 * std::sin(t) });
            }
            aperture.pieces.push_back({ true, std::move(outline) });
            if (p.size() > 3)
                holes.push_back(sensor::CirclePolygon({ 0, 0 }, p[3] * scale_ / 2.0));
        } else {
            const auto macro = macros_.find(name);
            if (macro == macros_.end())
                Fail(line,
                    "the aperture uses " + Shown(name)
                        + ", which is no standard aperture and no macro defined before it");
            // The parameters go in as written, in file units, because EvaluateMacro does the
            // scaling. Scaling them here as well would apply the unit twice.
            MacroOutlines outlines = EvaluateMacro(macro->second, p, scale_);
            if (!outlines.problem.empty())
                Fail(line, outlines.problem);
            aperture.pieces = std::move(outlines.pieces);
        }
        // Holes come after the shape they cut, as pieces that do not add.
        for (Polygon& hole : holes)
            aperture.pieces.push_back({ false, std::move(hole) });
        return aperture;
    }

    void StepAndRepeat(const std::string& block, int line)
    {
        // A non-empty stepCopies_ means that a block is open. Any SR closes it, so one that opens
        // a new block first finishes the old one.
        if (!stepCopies_.empty()) {
            // Closes the block: its objects again at every other position.
            const std::size_t first = stepFirst_;
            // Fixed before the loop: Add lengthens the list, and the copies must not be copied in
            // turn.
            const std::size_t last = image_.objects.size();
            for (const Point offset : stepCopies_)
                for (std::size_t i = first; i < last; ++i) {
                    // A copy by value, since Add may reallocate the vector and would leave a
                    // reference into it dangling.
                    GerberObject copy = image_.objects[i];
                    for (GerberPiece& piece : copy.pieces)
                        piece.outline = Moved(std::move(piece.outline), offset);
                    Add(std::move(copy), line);
                }
            // Marks the block as closed; Read would otherwise report it as still open.
            stepCopies_.clear();
        }
        // A bare SR only closes a block.
        if (block == "SR")
            return;
        // SRX<n>Y<m>I<dx>J<dy>
        std::map<char, double> values { { 'X', 1 }, { 'Y', 1 }, { 'I', 0 }, { 'J', 0 } };
        std::size_t at = 2;
        while (at < block.size()) {
            const char letter = block[at];
            // The value runs up to the next of the four letters, or to the end of the block.
            // Letters left out keep the defaults above: one copy, no distance.
            const std::size_t end = block.find_first_of("XYIJ", at + 1);
            const auto value = Number(std::string_view(block).substr(
                at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
            if (!values.contains(letter) || !value)
                Fail(line, "cannot read the step and repeat " + Shown(block));
            values[letter] = *value;
            at = end == std::string::npos ? block.size() : end;
        }
        // Both counts are required to be at least 1, so the limit on their product bounds each of
        // them as well, before the casts and loops below.
        const double copies = values['X'] * values['Y'];
        if (values['X'] < 1 || values['Y'] < 1 || values['X'] != std::floor(values['X'])
            || values['Y'] != std::floor(values['Y'])
            || copies > static_cast<double>(limits_.objects))
            Fail(line,
                "a step and repeat of " + Shown(block) + " copies is refused (at most "
                    + std::to_string(limits_.objects) + " objects)");
        // A single copy opens no block, so a closing SR after it finds nothing to repeat.
        if (copies == 1)
            return;
        // The position (0, 0) is left out because the objects as drawn already stand there.
        // SRX3Y2I5J4 gives five offsets: (5, 0), (10, 0), (0, 4), (5, 4) and (10, 4), times the
        // unit.
        for (int j = 0; j < static_cast<int>(values['Y']); ++j)
            for (int i = 0; i < static_cast<int>(values['X']); ++i)
                if (i != 0 || j != 0)
                    stepCopies_.push_back({ i * values['I'] * scale_, j * values['J'] * scale_ });
        // The objects added from here on are the block's own, which the closing SR repeats.
        stepFirst_ = image_.objects.size();
    }

    double Coordinate(std::string_view digits, int line) const
    {
        long long value = 0;
        // from_chars reads a '-' but no '+', so a plus sign is stepped over.
        const auto [end, error] = std::from_chars(digits.data() + (digits.starts_with('+') ? 1 : 0),
            digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc {} || end != digits.data() + digits.size())
            Fail(line, "cannot read the coordinate " + Shown(digits));
        if (!formatSet())
            Fail(line, "a coordinate before the format (%FS...*%) is set");
        if (!unitsSet_)
            Fail(line, "a coordinate before the unit (%MOMM*% or %MOIN*%) is set");
        // The digits are an integer without a point. With six decimals, 1500000 is 1.5 file units:
        // 1.5 mm, or 38.1 mm when the unit is the inch.
        return static_cast<double>(value) / std::pow(10.0, decimals_) * scale_;
    }

    bool formatSet() const { return decimals_ > 0; }

    // G, D and M codes with their coordinates: "G01X100Y-200I5J0D01".
    void Word(const std::string& word)
    {
        const int line = line_;
        if (word.empty())
            return;
        // Caught before the letters are split up, since a comment's free text would fail as
        // unknown codes.
        if (word.rfind("G04", 0) == 0 || word.rfind("G4 ", 0) == 0 || word == "G4")
            return; // a comment
        // Coordinates and the D code are collected first and carried out after the loop, whereas G
        // codes act at once. In "G03X100Y0I50J0D01" the arc mode is thus set before the draw.
        std::optional<double> x, y, i, j;
        std::optional<int> d;
        std::size_t at = 0;
        while (at < word.size()) {
            const char letter = word[at];
            std::size_t end = at + 1;
            while (end < word.size() && !std::isalpha(static_cast<unsigned char>(word[end])))
                ++end;
            const std::string_view digits = std::string_view(word).substr(at + 1, end - at - 1);
            switch (letter) {
            case 'X':
                // Converted with the unit and format set so far, so a G70 or G71 earlier in the
                // same statement already counts.
                x = Coordinate(digits, line);
                break;
            case 'Y':
                y = Coordinate(digits, line);
                break;
            case 'I':
                i = Coordinate(digits, line);
                break;
            case 'J':
                j = Coordinate(digits, line);
                break;
            case 'D': {
                const auto value = Number(digits);
                if (!value || *value < 1 || *value > 1e9)
                    Fail(line, "cannot read the code " + Shown(word));
                d = static_cast<int>(*value);
                break;
            }
            case 'G':
                GCode(digits, line, word);
                break;
            case 'M':
                if (digits == "02" || digits == "2" || digits == "00" || digits == "0") {
                    // Returns straight away, so an operation in the same statement is not carried
                    // out.
                    ended_ = true;
                    return;
                }
                if (digits != "01" && digits != "1")
                    Fail(line, "unknown code " + Shown(word));
                break;
            default:
                Fail(line, "unknown code " + Shown(word));
            }
            at = end;
        }
        if (d && *d >= 10) {
            const auto aperture = apertures_.find(*d);
            if (aperture == apertures_.end())
                Fail(line, "the aperture D" + std::to_string(*d) + " is used but never defined");
            if (inRegion_)
                Fail(line, "an aperture is selected inside a region");
            // A pointer into the map, which stays valid as apertures are added because std::map
            // does not move its elements.
            aperture_ = &aperture->second;
            // Leaves lastD_ alone: selecting an aperture does not change the operation that bare
            // coordinates repeat.
            return;
        }
        const bool moves = x || y || i || j;
        if (!d && moves)
            d = lastD_; // coordinates alone repeat the last operation (deprecated)
        if (!d)
            return;
        lastD_ = *d;
        // A coordinate left out keeps its last value: from (3, 4), "X5" at a scale of 1 leads to
        // (5, 4). An offset left out is 0 instead and is not remembered.
        const Point to { x.value_or(current_.x), y.value_or(current_.y) };
        const Point offset { i.value_or(0.0), j.value_or(0.0) };
        switch (*d) {
        case 1:
            Draw(to, offset, line);
            break;
        case 2:
            // A move inside a region ends the contour so far, and the next one starts at the point
            // moved to. Several contours thus gather in one object.
            if (inRegion_)
                CloseContour(line);
            break;
        case 3:
            Flash(to, line);
            break;
        default:
            Fail(line, "unknown operation D" + std::to_string(*d));
        }
        // Must come last: Draw and CloseContour work from the point before the move.
        current_ = to;
    }

    void GCode(std::string_view digits, int line, const std::string& word)
    {
        const auto value = Number(digits);
        // Text that is no number, or one out of range, becomes -1 and ends in the default case as
        // an unknown code.
        const int g = value && *value >= 0 && *value <= 99 ? static_cast<int>(*value) : -1;
        switch (g) {
        case 1:
        case 2:
        case 3:
            mode_ = g;
            return;
        case 36:
            if (inRegion_)
                Fail(line, "a region (G36) starts inside another one");
            inRegion_ = true;
            contour_.clear();
            // Polarity and net are taken as the region opens; a change before G37 counts only for
            // later objects.
            regionObject_ = GerberObject { dark_, net_, {} };
            return;
        case 37:
            if (!inRegion_)
                Fail(line, "G37 closes a region that was never opened");
            // The last contour has no D02 after it to close it, so G37 does, before the object is
            // added.
            CloseContour(line);
            inRegion_ = false;
            // A region in which nothing was drawn leaves no object.
            if (!regionObject_.pieces.empty())
                Add(std::move(regionObject_), line);
            return;
        case 74:
            singleQuadrant_ = true;
            return;
        case 75:
            singleQuadrant_ = false;
            return;
        case 70:
            scale_ = 25.4;
            unitsSet_ = true;
            return;
        case 71:
            scale_ = 1.0;
            unitsSet_ = true;
            return;
        case 54:
        case 55:
        case 90:
            return;
        case 91:
            Fail(line, "incremental coordinates (G91) are not supported");
        default:
            Fail(line, "unknown code " + Shown(word));
        }
    }

    // The points of the path from the current point to `to` (the current
    // point left out), a line or an arc about current + offset.
    std::vector<Point> Path(Point to, Point offset, int line) const
    {
        if (mode_ == 1)
            return { to };
        const Point from = current_;
        Point centre { from.x + offset.x, from.y + offset.y };
        if (singleQuadrant_) {
            // I and J are unsigned: the centre is the one of the four that
            // makes an arc of at most 90° with equal radii.
            double best = 1e300;
            // Example for a counter-clockwise arc from (1, 0) to (0, 1) with I = 1, J = 0: the
            // centre (2, 0) would need far more than 90 degrees and drops out, while (0, 0) fits
            // with exactly 90 and equal radii. If none fits, the centre stays at current + offset
            // and the radius test below judges it.
            for (const double sx : { 1.0, -1.0 })
                for (const double sy : { 1.0, -1.0 }) {
                    const Point c { from.x + sx * std::abs(offset.x),
                        from.y + sy * std::abs(offset.y) };
                    const double mismatch = std::abs(std::hypot(from.x - c.x, from.y - c.y)
                        - std::hypot(to.x - c.x, to.y - c.y));
                    const double sweep = Sweep(from, to, c, false);
                    if (sweep <= std::numbers::pi / 2.0 + 1e-9 && mismatch < best) {
                        best = mismatch;
                        centre = c;
                    }
                }
        }
        const double radius = std::hypot(from.x - centre.x, from.y - centre.y);
        const double endRadius = std::hypot(to.x - centre.x, to.y - centre.y);
        // Rounded coordinates seldom put both ends on exactly the same circle. The tolerance is
        // 0.001 mm up to a radius of 1 mm and a thousandth of the radius beyond: 0.01 mm at 10 mm.
        if (std::abs(radius - endRadius) > std::max(1e-3, 1e-3 * radius))
            Fail(line,
                "an arc's end lies " + std::to_string(std::abs(radius - endRadius))
                    + " mm off its circle");
        const double start = std::atan2(from.y - centre.y, from.x - centre.x);
        // Full circles exist only in multi-quadrant mode; in single-quadrant mode equal ends give
        // a sweep of 0.
        const double sweep = Sweep(from, to, centre, !singleQuadrant_);
        const double end = mode_ == 3 ? start + sweep : start - sweep;
        auto points = sensor::ArcPoints(centre, radius, start, end);
        // The caller already has the current point, and Draw would otherwise add it twice to a
        // contour.
        points.erase(points.begin());
        // Sets the end exactly, so that the next segment joins without a rounding gap and a
        // contour can close on its start.
        points.back() = to;
        return points;
    }

    // How far an arc from `from` to `to` about `centre` turns (radians,
    // positive), in the direction of the mode; a full circle when the ends
    // meet and full circles may be drawn.
    double Sweep(Point from, Point to, Point centre, bool fullCircles) const
    {
        const double a = std::atan2(from.y - centre.y, from.x - centre.x);
        const double b = std::atan2(to.y - centre.y, to.x - centre.x);
        // Angles from atan2 jump at 180 degrees, so the difference may come out negative.
        // Counter-clockwise from 170 to -170 degrees it is -340, which the first loop turns into
        // 20.
        double sweep = mode_ == 3 ? b - a : a - b;
        while (sweep < 0.0)
            sweep += 2.0 * std::numbers::pi;
        while (sweep >= 2.0 * std::numbers::pi)
            sweep -= 2.0 * std::numbers::pi;
        if (sweep == 0.0 && fullCircles)
            sweep = 2.0 * std::numbers::pi;
        return sweep;
    }

    void Draw(Point to, Point offset, int line)
    {
        const std::vector<Point> path = Path(to, offset, line);
        if (inRegion_) {
            // A contour begins at the current point, which Path leaves out of its result.
            if (contour_.empty())
                contour_.push_back(current_);
            contour_.insert(contour_.end(), path.begin(), path.end());
            // Counted as it is drawn, because the region reaches Add only at G37 and the limit
            // must hold for a long contour before then.
            CountPoints(path.size(), line);
            return;
        }
        if (!aperture_)
            Fail(line, "a draw (D01) before any aperture is selected");
        GerberObject object { dark_, net_, {} };
        Point from = current_;
        for (const Point p : path) {
            // Each segment becomes a piece of its own, and an arc is drawn as its chords. The
            // round ends of the capsules fill the joints between them.
            if (aperture_->circleMm > 0.0) {
                object.pieces.push_back(
                    { true, sensor::CapsulePolygon(from, p, aperture_->circleMm / 2.0) });
            } else if (aperture_->rectWidthMm > 0.0 && aperture_->rectHeightMm > 0.0) {
                const double w = aperture_->rectWidthMm / 2.0;
                const double h = aperture_->rectHeightMm / 2.0;
                // A rectangle moved along a straight line without turning covers just the convex
                // hull of its corners at both ends.
                object.pieces.push_back({ true,
                    sensor::ConvexHull({ { from.x - w, from.y - h }, { from.x + w, from.y - h },
                        { from.x + w, from.y + h }, { from.x - w, from.y + h },
                        { p.x - w, p.y - h }, { p.x + w, p.y - h }, { p.x + w, p.y + h },
                        { p.x - w, p.y + h } }) });
            } else if (aperture_->circleMm == 0.0 && aperture_->rectWidthMm == 0.0
                && aperture_->pieces.empty()) {
                // A zero-size aperture draws nothing (outlines on other layers).
            } else {
                Fail(line, "a draw with an aperture that is neither a circle nor a rectangle");
            }
            from = p;
        }
        if (!object.pieces.empty())
            Add(std::move(object), line);
    }

    void Flash(Point at, int line)
    {
        if (inRegion_)
            Fail(line, "a flash (D03) inside a region");
        if (!aperture_)
            Fail(line, "a flash (D03) before any aperture is selected");
        GerberObject object { dark_, net_, {} };
        // Order and `adds` are kept, so that a hole still follows the shape it cuts.
        for (const GerberPiece& piece : aperture_->pieces)
            object.pieces.push_back({ piece.adds, Moved(piece.outline, at) });
        if (!object.pieces.empty())
            Add(std::move(object), line);
    }

    void CloseContour(int line)
    {
        // The last point repeats the first, so a triangle holds 4 points. An empty contour passes
        // without complaint, as with the D02 that usually follows G36.
        if (contour_.size() >= 4) {
            if (std::hypot(
                    contour_.front().x - contour_.back().x, contour_.front().y - contour_.back().y)
                > 1e-6)
                Fail(line, "a region's contour does not end where it starts");
            // Drops the repeated point: outlines are stored without one, like those of the
            // apertures.
            contour_.pop_back();
            regionObject_.pieces.push_back({ true, std::move(contour_) });
        } else if (contour_.size() > 1) {
            Fail(line, "a region's contour has fewer than three sides");
        }
        // Needed after the move above too, since a moved-from vector's contents are unspecified
        // and Draw tests for an empty contour.
        contour_.clear();
    }

    void CountPoints(std::size_t count, int line)
    {
        // Runs over the whole file, repeated copies included, so a small file cannot grow into a
        // huge image through step and repeat.
        points_ += count;
        if (points_ > limits_.points)
            Fail(line,
                "more than " + std::to_string(limits_.points)
                    + " points: the file is too large to import");
    }

    void Add(GerberObject object, int line)
    {
        // Draws, flashes, regions and repeated copies all enter the image here, which makes this
        // the one place that enforces the object limit.
        for (const GerberPiece& piece : object.pieces)
            CountPoints(piece.outline.size(), line);
        image_.objects.push_back(std::move(object));
        if (image_.objects.size() > limits_.objects)
            Fail(line,
                "more than " + std::to_string(limits_.objects)
                    + " objects: the file is too large to import");
    }

    std::string_view text_;
    GerberLimits limits_;
    std::size_t at_ = 0;
    int line_ = 1;
    bool ended_ = false;

    // 0 until an FS command is read, since a valid format has at least 1 decimal; formatSet relies
    // on that.
    int decimals_ = 0;
    double scale_ = 1.0; // mm per file unit
    bool unitsSet_ = false;
    std::map<std::string, GerberMacro> macros_;
    std::map<int, Aperture> apertures_;
    const Aperture* aperture_ = nullptr;
    bool dark_ = true;
    std::string net_;
    int mode_ = 1;
    bool singleQuadrant_ = false;
    // Starts as a move, so coordinates that come before any D code draw nothing.
    int lastD_ = 2;
    Point current_;

    bool inRegion_ = false;
    Polygon contour_;
    GerberObject regionObject_;

    // The offsets in mm of the open step and repeat, without the original position; empty when no
    // block is open.
    std::vector<Point> stepCopies_;
    std::size_t stepFirst_ = 0;
    std::size_t points_ = 0;

    GerberImage image_;
};

} // namespace

Result<GerberImage> ParseGerber(
    std::string_view text, std::string_view source, const GerberLimits& limits)
{
    // The Reader's own failures stop here, so callers get a Problem and not a ReadFault. Other
    // exceptions, such as a failed allocation, pass through.
    try {
        return Reader(text, limits).Read();
    } catch (const ReadFault& fault) {
        std::string message
            = std::string(source) + ":" + std::to_string(fault.line) + ": " + fault.reason;
        // Some reasons may already end with a full stop; the test avoids a second one.
        if (message.back() != '.')
            message += '.';
        return Problem { std::move(message) };
    }
}

} // namespace quorvane::interop
