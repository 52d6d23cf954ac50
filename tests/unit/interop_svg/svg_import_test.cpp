// SVG drawings as editors write them, read into electrodes: sizes and units,
// transforms, names by id or colour, fill rules, the bottom group; and files
// that make no sensor, refused with where and why.
#include "interop/copper_layer.h"
#include "interop_svg/svg_import.h"
#include "scratch_dir.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numbers>

using namespace quorvane::interop;
using namespace quorvane::sensor;

namespace {

std::filesystem::path WriteSvg(const std::string& name, const std::string& text)
{
    const auto path = ScratchDir("svg_import") / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // importer finds the whole text on disk.
    std::ofstream(path) << text;
    return path;
}

std::string Document(const std::string& size, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        + size + ">\n" + body + "\n</svg>\n";
}

// Adds up the islands, so an electrode made of several separate shapes gives one figure. Holes
// must count as missing copper: the even-odd path below is expected to give 100 - 36 = 64 mm².
double ElectrodeArea(const Electrode& electrode)
{
    double area = 0.0;
    for (const Island& island : ElectrodeIslands(electrode))
        area += IslandArea(island);
    return area;
}

struct Expected {
    std::string name;
    double areaMm2;
    // Top unless a case says otherwise, so only the shape in the B_Cu group has to name its layer.
    CopperLayer layer = CopperLayer::Top;
};

} // namespace

// Each drawing is written to disk, imported and compared with hand-computed areas in mm².
// Comparing areas rather than outlines leaves the importer free to choose points and their order,
// but it does not show where a shape lands; the disc test below checks positions.
TEST(SvgImport, DrawingsBecomeElectrodesInMillimetres)
{
    // Used for the curved cases. The circle of radius 3 is doubled by its group to 6, giving 36
    // pi, and the turn and shift change nothing. The ellipse gives 4 * 2 * pi. The rounded rect
    // loses a 1 x 1 square less a quarter disc at each corner, 4 - pi in all, since rx alone also
    // sets ry.
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        std::string svg;
        // In the order the importer must return them, because the loop below compares by index.
        // For the fills that is the order in which the colours first appear.
        std::vector<Expected> electrodes;
    };
    // Page scaling, worked: 1 in over 100 units is 0.254 mm a unit, so 10 x 20 units become 2.54 x
    // 5.08 mm. On the 20 x 10 mm page the 10 x 10 box could scale by 2 across and 1 down: fitting
    // takes the smaller (1 mm²), slicing the larger (2 x 2 = 4 mm²), and stretching uses both (2 x
    // 1 = 2 mm²). Without a view box, 96 px are one inch.
    const std::vector<Case> cases {
        { "a view box scaled to the page",
            Document("width=\"1in\" height=\"1in\" viewBox=\"0 0 100 100\"",
                "<rect id=\"pad\" x=\"10\" y=\"10\" width=\"10\" height=\"20\"/>"),
            { { "pad", 2.54 * 5.08 } } },
        // A 10 x 10 view box on a 20 x 10 mm page.
        { "a view box fitted whole into a page of another shape",
            Document("width=\"20mm\" height=\"10mm\" viewBox=\"0 0 10 10\"",
                "<rect id=\"meet\" width=\"1\" height=\"1\"/>"),
            { { "meet", 1.0 } } },
        { "a view box filling the page",
            Document("width=\"20mm\" height=\"10mm\" viewBox=\"0 0 10 10\" "
                     "preserveAspectRatio=\"xMidYMid slice\"",
                "<rect id=\"slice\" width=\"1\" height=\"1\"/>"),
            { { "slice", 4.0 } } },
        { "a view box stretched to the page",
            Document("width=\"20mm\" height=\"10mm\" viewBox=\"0 0 10 10\" "
                     "preserveAspectRatio=\"none\"",
                "<rect id=\"none\" width=\"1\" height=\"1\"/>"),
            { { "none", 2.0 } } },
        { "pixels without a view box",
            Document("width=\"96px\" height=\"96px\"",
                "<rect id=\"pad\" x=\"0\" y=\"0\" width=\"96\" height=\"48\"/>"),
            { { "pad", 25.4 * 12.7 } } },
        { "a circle turned and scaled by its groups",
            Document("width=\"50mm\" height=\"50mm\" viewBox=\"0 0 50 50\"",
                "<g transform=\"translate(20,20) rotate(30)\"><g transform=\"scale(2)\">"
                "<circle id=\"btn\" cx=\"1\" cy=\"0\" r=\"3\"/></g></g>"),
            { { "btn", pi * 36.0 } } },
        { "an ellipse and a rounded rect",
            Document("width=\"40mm\" height=\"40mm\" viewBox=\"0 0 40 40\"",
                "<ellipse id=\"e\" cx=\"10\" cy=\"10\" rx=\"4\" ry=\"2\"/>"
                "<rect id=\"r\" x=\"20\" y=\"20\" width=\"10\" height=\"10\" rx=\"1\"/>"),
            { { "e", pi * 8.0 }, { "r", 100.0 - (4.0 - pi) } } },
        { "shapes without ids named by their fill, one electrode a colour",
            Document("width=\"30mm\" height=\"10mm\" viewBox=\"0 0 30 10\"",
                "<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\" fill=\"#ff0000\"/>"
                "<rect x=\"10\" y=\"0\" width=\"5\" height=\"5\" style=\"fill:#ff0000\"/>"
                "<g fill=\"blue\"><rect x=\"20\" y=\"0\" width=\"2\" height=\"5\"/></g>"),
            { { "fill_ff0000", 50.0 }, { "fill_0000ff", 10.0 } } },
        { "a star filled even-odd keeps its centre empty, non-zero fills it",
            Document("width=\"40mm\" height=\"20mm\" viewBox=\"0 0 40 20\"",
                "<path id=\"eo\" fill-rule=\"evenodd\" d=\"M0,0 H10 V10 H0 Z M2,2 H8 V8 H2 Z\"/>"
                "<path id=\"nz\" d=\"M20,0 H30 V10 H20 Z M22,2 H28 V8 H22 Z\"/>"),
            { { "eo", 100.0 - 36.0 }, { "nz", 100.0 } } },
        { "a polygon, a <use> of a definition, and the bottom group",
            Document("width=\"40mm\" height=\"40mm\" viewBox=\"0 0 40 40\"",
                "<defs><rect id=\"cell\" width=\"4\" height=\"4\"/></defs>"
                "<polygon id=\"tri\" points=\"0,0 10,0 0,10\"/>"
                "<g id=\"B_Cu\"><use id=\"gnd\" xlink:href=\"#cell\" x=\"20\" y=\"20\"/></g>"),
            { { "tri", 50.0 }, { "gnd", 16.0, CopperLayer::Bottom } } },
        { "outlines, hidden shapes and text are no copper",
            Document("width=\"20mm\" height=\"20mm\" viewBox=\"0 0 20 20\"",
                "<rect id=\"line\" width=\"5\" height=\"5\" fill=\"none\" stroke=\"black\"/>"
                "<rect id=\"hidden\" width=\"5\" height=\"5\" display=\"none\"/>"
                "<text x=\"1\" y=\"10\">LABEL</text>"
                "<rect id=\"pad\" x=\"10\" y=\"10\" width=\"3\" height=\"3\" stroke=\"red\" "
                "stroke-width=\"2\"/>"),
            { { "pad", 9.0 } } },
    };
    for (const Case& c : cases) {
        // The same file name serves all the cases, each overwriting the last, so a case must be
        // imported before the next one is written.
        const auto sensor = ImportSvg(WriteSvg("case.svg", c.svg));
        ASSERT_TRUE(sensor) << c.what << ": " << sensor.Error().message;
        // Has to stop the test on a mismatch, as the loop below indexes both lists with one
        // counter. It also catches extra electrodes, such as one made from the text or the hidden
        // rect.
        ASSERT_EQ(sensor->electrodes.size(), c.electrodes.size()) << c.what;
        for (std::size_t i = 0; i < c.electrodes.size(); ++i) {
            const Electrode& electrode = sensor->electrodes[i];
            EXPECT_EQ(electrode.name, c.electrodes[i].name) << c.what;
            // Curves are flattened within 0.1 µm: far below 1e-4 of these areas.
            EXPECT_NEAR(
                ElectrodeArea(electrode), c.electrodes[i].areaMm2, 1e-4 * c.electrodes[i].areaMm2)
                << c.what << ": " << electrode.name;
            EXPECT_EQ(electrode.layer, c.electrodes[i].layer) << c.what;
        }
    }
}

// A circle stays a disc, where the transforms put it, y upward.
TEST(SvgImport, CirclesStayDiscsAtTheirPlace)
{
    // The page gives 2 mm a unit. The group moves the first centre from (1, 1) to (3, 4) units,
    // which is (6, 8) mm, and turning y upward makes it (6, -8). Its radius of 2 units becomes a
    // diameter of 2 * 2 * 2 = 8 mm. The second circle's radii become 1 and 2 units, so 2 and 4 mm.
    const auto sensor = ImportSvg(WriteSvg("disc.svg",
        Document("width=\"20mm\" height=\"20mm\" viewBox=\"0 0 10 10\"",
            "<g transform=\"translate(2,3)\"><circle id=\"btn\" cx=\"1\" cy=\"1\" r=\"2\"/></g>"
            "<circle id=\"GND\" transform=\"scale(1,2)\" cx=\"8\" cy=\"2\" r=\"1\"/>")));
    ASSERT_TRUE(sensor) << sensor.Error().message;
    ASSERT_EQ(sensor->electrodes.size(), 2u);
    // get_if gives null when the shape is held as something other than a disc, so a circle
    // flattened to a polygon fails the next check instead of being read as the wrong type.
    const auto* disc = std::get_if<DiscShape>(&sensor->electrodes[0].shapes.at(0));
    ASSERT_NE(disc, nullptr);
    EXPECT_DOUBLE_EQ(disc->centre.x, 6.0);
    EXPECT_DOUBLE_EQ(disc->centre.y, -8.0);
    EXPECT_DOUBLE_EQ(disc->diameter, 8.0);
    // Neither circle has a fill, so colour cannot be what separates sense here from ground below.
    EXPECT_EQ(sensor->electrodes[0].role, Role::Sense);
    // Stretched, a circle is an ellipse: an outline.
    EXPECT_TRUE(std::holds_alternative<PolygonShape>(sensor->electrodes[1].shapes.at(0)));
    // Flattened to a chord error of 1e-4 mm along its 19 mm: within 2e-3 mm².
    EXPECT_NEAR(ElectrodeArea(sensor->electrodes[1]), std::numbers::pi * 2.0 * 4.0, 2e-3);
    EXPECT_EQ(sensor->electrodes[1].role, Role::Ground);
}

// Each input is meant to break one rule, and the error must contain the fragment given for it.
// Matching a fragment lets a case pin the file and line, the reason, or both.
TEST(SvgImport, FilesThatMakeNoSensorAreRefused)
{
    // 300 groups inside one another, past the depth limit of 256 but far below the limit on the
    // number of elements.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    for (int i = 0; i < 300; ++i)
        deep += "</g>";
    // Empty groups side by side, so the nesting stays shallow and the element count alone is
    // exceeded, by the groups themselves even before the root is counted.
    std::string many;
    for (int i = 0; i < 200'001; ++i)
        many += "<g/>";
    // A sound page at 1 mm a unit, for the cases where the fault lies in the body.
    const std::string mm = "width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"";
    // A shape that would import well. It keeps a case from being refused merely for having no
    // filled shapes, which is an error of its own.
    const std::string square = "<rect width=\"1\" height=\"1\"/>";
    struct Case {
        std::string svg;
        const char* message;
    };
    for (const Case& c : {
             Case {
                 Document("viewBox=\"0 0 10 10\"", square), "bad.svg:2: the document has no size" },
             Case { Document("width=\"100%\" height=\"100%\"", square), "has no size" },
             Case { Document("width=\"10mm\" height=\"10mm\" viewBox=\"0 0 0 10\"", square),
                 "is not four numbers with a positive width" },
             Case { Document(mm, "<rect width=\"1\" height=\"1\" fill=\"none\" stroke=\"red\"/>"),
                 "draws no filled shapes" },
             Case { Document(mm, ""), "draws no filled shapes" },
             Case { "<?xml version=\"1.0\"?>\n<svg width=\"1mm\" height=\"1mm\">\n<rect>\n</svg>\n",
                 "bad.svg:4: " },
             Case { "<html width=\"1mm\" height=\"1mm\"/>", "bad.svg:1: is not an SVG document" },
             Case { "", "is not an SVG document" },
             Case { "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n"
                     + Document(mm, "<text>&b;</text>" + square),
                 "declares entities" },
             Case { Document(mm, deep + square), "nested deeper than 256 elements" },
             Case { Document(mm, many + square), "more than 200000 elements" },
             Case { Document(mm,
                        "<rect id=\"a\" width=\"4\" height=\"4\"/><rect id=\"b\" x=\"2\" "
                        "width=\"4\" height=\"4\"/>"),
                 "overlap" },
         }) {
        // The file name is part of what is checked, since some expected fragments begin with
        // "bad.svg:" and a line number.
        const auto sensor = ImportSvg(WriteSvg("bad.svg", c.svg));
        ASSERT_FALSE(sensor) << c.message;
        EXPECT_NE(sensor.Error().message.find(c.message), std::string::npos)
            << sensor.Error().message;
    }
}

TEST(SvgImport, AFileTooLargeIsRefusedBeforeItIsRead)
{
    const auto path = WriteSvg("large.svg", Document("width=\"1mm\" height=\"1mm\"", ""));
    // Growing the file to one byte past 64 MiB pads it with zero bytes. Were it parsed, the
    // padding could bring a different error, so the message about size shows that the size was
    // looked at first.
    std::filesystem::resize_file(path, (std::uintmax_t { 64 } << 20) + 1);
    const auto sensor = ImportSvg(path);
    ASSERT_FALSE(sensor);
    EXPECT_NE(sensor.Error().message.find("larger than 64 MiB"), std::string::npos);
}

TEST(SvgImportSlow, APolygonOfMillionsOfPointsIsRefused)
{
    std::string points;
    points.reserve(5'000'000 * 4);
    // 4.1 million points of four characters each are about 16 MB, well under the file size limit,
    // so the refusal has to come from counting outline points.
    for (int i = 0; i < 4'100'000; ++i)
        points += i % 2 ? "1,0 " : "0,1 ";
    const auto sensor = ImportSvg(WriteSvg("huge.svg",
        Document("width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"",
            "<polygon id=\"p\" points=\"" + points + "\"/>")));
    ASSERT_FALSE(sensor);
    EXPECT_NE(sensor.Error().message.find("more than 4000000 outline points"), std::string::npos)
        << sensor.Error().message;
}
