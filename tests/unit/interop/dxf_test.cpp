// DXF in and out, against ezdxf (Debian's python3-ezdxf) as the CAD program:
// it writes drawings as CAD programs do and we import them to the areas of
// their closed forms; it reads what we export as the layers, closed
// polylines and areas of the sensor. Malformed and hostile drawings are
// refused with the line of the entity at fault.
#include "interop/copper_layer.h"
#include "interop/dxf_import.h"
#include "interop/dxf_reader.h"
#include "interop/dxf_writer.h"
#include "interop/pcb_import.h"
#include "scratch_dir.h"
#include "sensor/sensor_file.h"
#include "shell_run.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <numbers>
#include <sstream>

using namespace quorvane::interop;
using namespace quorvane::sensor;

namespace {

constexpr double Pi = std::numbers::pi;
const std::string Drawings = std::string("/usr/bin/python3 '") + QUORVANE_EZDXF_SCRIPT + "'";

double ElectrodeArea(const Electrode& electrode)
{
    double area = 0.0;
    for (const Island& island : ElectrodeIslands(electrode))
        area += IslandArea(island);
    return area;
}

const Electrode* Named(const Sensor& sensor, const std::string& name)
{
    for (const Electrode& electrode : sensor.electrodes)
        if (electrode.name == name)
            return &electrode;
    return nullptr;
}

// A drawing as dxflib reads it: a header (group pairs, one a line) and the
// entities. With the units header the first entity starts on line 15.
std::string Dxf(const std::string& entities, const std::string& header = "9\n$INSUNITS\n70\n4\n")
{
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities
        + "0\nENDSEC\n0\nEOF\n";
}

std::string Polyline(const std::string& layer, const std::vector<Point>& points, bool closed)
{
    std::ostringstream text;
    text << "0\nLWPOLYLINE\n8\n"
         << layer << "\n90\n"
         << points.size() << "\n70\n"
         << (closed ? 1 : 0) << "\n";
    for (const Point p : points)
        text << "10\n" << p.x << "\n20\n" << p.y << "\n";
    return text.str();
}

std::string Circle(const std::string& layer, Point centre, double radius)
{
    std::ostringstream text;
    text << "0\nCIRCLE\n8\n"
         << layer << "\n10\n"
         << centre.x << "\n20\n"
         << centre.y << "\n40\n"
         << radius << "\n";
    return text.str();
}

} // namespace

// Every kind of outline a CAD program draws, written by ezdxf, imports to the
// area of its closed form (arcs flattened within ChordErrorMm: 1e-4 relative
// is far above what flattening leaves).
TEST(DxfImport, DrawingsOfACadProgramImportToTheirClosedForms)
{
    const auto dir = ScratchDir("dxf_ezdxf");
    const ShellRun run = RunShell(Drawings + " write '" + dir.string() + "'", dir);
    ASSERT_EQ(run.status, 0) << "ezdxf (python3-ezdxf, scripts/install-deps) wrote nothing:\n"
                             << run.err;

    struct Case {
        const char* file;
        const char* layer;
        double area;
    };
    const Case cases[] = {
        { "shapes.dxf", "BTN", 25.0 * Pi }, // a circle
        { "shapes.dxf", "RING", 13.0 * Pi }, // a circle inside another: a hole
        { "shapes.dxf", "SLIDER", 80.0 + 4.0 * Pi }, // a polyline with bulges
        { "shapes.dxf", "D", 100.0 + 12.5 * Pi }, // loose lines and an arc
        { "shapes.dxf", "GND", 300.0 - 40.0 }, // a hatch with a hole
        { "shapes.dxf", "HALF", 50.0 * Pi }, // a hatch of a line and an arc
        { "shapes.dxf", "CW", 25.0 * Pi }, // a hatch's clockwise arc
        { "shapes.dxf", "TRI", 24.0 }, // an old-style POLYLINE
        { "inch.dxf", "PAD", 12.7 * 12.7 * Pi }, // inches
    };
    std::map<std::string, Sensor> sensors;
    for (const char* file : { "shapes.dxf", "inch.dxf" }) {
        auto sensor = ImportPcbFiles({ dir / file });
        ASSERT_TRUE(sensor) << sensor.Error().message;
        sensors[file] = *sensor;
    }
    for (const Case& c : cases) {
        const Electrode* electrode = Named(sensors[c.file], c.layer);
        ASSERT_NE(electrode, nullptr) << c.layer;
        EXPECT_NEAR(ElectrodeArea(*electrode), c.area, 1e-4 * c.area) << c.layer;
        EXPECT_EQ(electrode->layer, CopperLayer::Top) << c.layer;
    }
    EXPECT_EQ(sensors["shapes.dxf"].electrodes.size(), 8u) << "the text is no electrode";
    EXPECT_EQ(Named(sensors["shapes.dxf"], "GND")->role, Role::Ground);
}

// What we export ezdxf reads as the sensor: a layer per electrode, closed
// straight polylines, outlines and holes of the islands' areas; and it
// imports back to the same electrodes.
TEST(DxfExport, EzdxfReadsTheSensorBack)
{
    const auto sensor = ParseSensor(R"(
[[electrode]]
name = "BTN"
role = "sense"
shapes = [ { disc = { centre = [0, 0], diameter = 10 } } ]
[[electrode]]
name = "TX"
role = "drive"
shapes = [ { ring = { centre = [0, 0], inner_diameter = 11, outer_diameter = 13 } } ]
[[electrode]]
name = "GND"
role = "ground"
layer = "bottom"
shapes = [ { rect = { from = [-12, -12], to = [12, 12] } }, { rect = { from = [14, -2], to = [18, 2] } } ]
subtract = [ { disc = { centre = [0, 0], diameter = 15 } } ]
)",
        "pour.toml");
    ASSERT_TRUE(sensor) << sensor.Error().message;
    const auto text = DxfText(*sensor);
    ASSERT_TRUE(text) << text.Error().message;
    const auto dir = ScratchDir("dxf_export");
    const auto file = dir / "pour.dxf";
    std::ofstream(file) << *text;
    const ShellRun run = RunShell(Drawings + " read '" + file.string() + "'", dir);
    ASSERT_EQ(run.status, 0) << "ezdxf cannot read the drawing:\n" << run.err;

    std::map<std::string, std::vector<double>> theirs;
    std::istringstream lines(run.out);
    std::string type;
    int units = -1;
    while (lines >> type) {
        if (type == "units") {
            lines >> units;
            continue;
        }
        std::string layer;
        int closed = 0;
        double area = 0.0;
        int bulged = 0;
        lines >> layer >> closed >> area >> bulged;
        EXPECT_EQ(type, "LWPOLYLINE") << layer;
        EXPECT_EQ(closed, 1) << layer;
        EXPECT_EQ(bulged, 0) << layer;
        theirs[layer].push_back(area);
    }
    EXPECT_EQ(units, 4) << "mm";
    ASSERT_EQ(theirs.size(), sensor->electrodes.size()) << run.out;
    for (const Electrode& electrode : sensor->electrodes) {
        std::vector<double> ours;
        for (const Island& island : ElectrodeIslands(electrode)) {
            ours.push_back(std::abs(SignedArea(island.outline)) / 2.0);
            for (const Polygon& hole : island.holes)
                ours.push_back(std::abs(SignedArea(hole)) / 2.0);
        }
        std::vector<double>& read = theirs[electrode.name];
        std::sort(ours.begin(), ours.end());
        std::sort(read.begin(), read.end());
        ASSERT_EQ(read.size(), ours.size()) << electrode.name;
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(read[i], ours[i], 1e-4 * ours[i]) << electrode.name;
    }

    const auto back = ImportDxf(file);
    ASSERT_TRUE(back) << back.Error().message;
    ASSERT_EQ(back->electrodes.size(), sensor->electrodes.size());
    for (const Electrode& electrode : sensor->electrodes) {
        const Electrode* again = Named(*back, electrode.name);
        ASSERT_NE(again, nullptr) << electrode.name;
        EXPECT_NEAR(
            ElectrodeArea(*again), ElectrodeArea(electrode), 1e-6 * ElectrodeArea(electrode))
            << electrode.name;
        EXPECT_EQ(again->role, electrode.role) << electrode.name;
    }
}

TEST(DxfReader, MalformedDrawingsAreRefusedAtTheirLine)
{
    const std::string square
        = Polyline("BTN", { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }, true);
    std::string farCircles;
    for (int i = 0; i < 20; ++i)
        farCircles += Circle("BIG", { 0, 0 }, 1e5 - i);
    struct Case {
        const char* what;
        std::string text;
        std::string units;
        std::string message;
    };
    const Case cases[] = {
        { "empty", "", "", "d.dxf: the file has no SECTION; it is no DXF drawing." },
        { "no units", Dxf(square, ""), "",
            "d.dxf: the drawing names no units ($INSUNITS); say what it is drawn in with "
            "--dxf-units" },
        { "units of no length", Dxf(square, "9\n$INSUNITS\n70\n3\n"), "",
            "$INSUNITS 3 names units" },
        { "units against the file's", Dxf(square), "inch", "not in inch as --dxf-units says" },
        { "units unknown", Dxf(square, ""), "furlong", "--dxf-units: \"furlong\" is none of" },
        { "open polyline",
            Dxf(square + Polyline("BTN", { { 20, 0 }, { 30, 0 }, { 30, 10 } }, false)), "",
            "d.dxf:39: the LWPOLYLINE on layer \"BTN\" is part of an outline that does not close" },
        { "self-intersecting",
            Dxf(Polyline("X", { { 0, 0 }, { 10, 10 }, { 10, 0 }, { 0, 10 } }, true)), "",
            "d.dxf:15: the LWPOLYLINE crosses itself or encloses no area" },
        { "group code no number", Dxf("0\nCIRCLE\nlayer\nBTN\n"), "",
            "d.dxf:17: a group code must be a whole number" },
        { "count out of bounds", Dxf("0\nLWPOLYLINE\n8\nBTN\n90\n2000000000\n"), "",
            "d.dxf:20: a count of 2000000000 is out of bounds" },
        { "count with a sign and more", Dxf("0\nLWPOLYLINE\n8\nBTN\n90\n+99999999999999999999x\n"),
            "", "d.dxf:20: a count of +99999999999999999999x is out of bounds" },
        { "negative count", Dxf("0\nLWPOLYLINE\n8\nBTN\n90\n-4\n"), "",
            "d.dxf:20: a count of -4 is out of bounds" },
        { "block reference", Dxf("0\nINSERT\n8\nBTN\n2\nPAD\n10\n0\n20\n0\n"), "",
            "d.dxf:15: the INSERT on layer \"BTN\" is a block reference" },
        { "nothing closed", Dxf("0\nTEXT\n8\nBTN\n10\n0\n20\n0\n40\n1\n1\nhello\n"), "",
            "d.dxf: the drawing has no closed outlines" },
        { "arcs of a billion points", Dxf(farCircles), "", "flatten to more than 1000000 points" },
        { "a bulge of nearly a whole turn",
            Dxf("0\nLWPOLYLINE\n8\nB\n90\n3\n70\n1\n10\n0\n20\n0\n42\n1e8\n10\n1\n20\n0\n10\n0\n20"
                "\n1\n"),
            "", "d.dxf:15: the LWPOLYLINE has an arc that reaches more than 1 km" },
        { "far away", Dxf(Circle("FAR", { 2e6, 0 }, 1)), "",
            "d.dxf:15: the CIRCLE has a point more than 1 km" },
    };
    for (const Case& c : cases) {
        const auto drawing = ParseDxf(c.text, "d.dxf", c.units);
        ASSERT_FALSE(drawing) << c.what;
        EXPECT_NE(drawing.Error().message.find(c.message), std::string::npos)
            << c.what << ": " << drawing.Error().message;
    }
}

// A drawing without units is read in the units --dxf-units gives; an
// outline inside another on one layer is its hole, as even-odd filling has
// it, and one inside that hole is copper again; an outline drawn twice over
// counts once.
TEST(DxfReader, UnitsGivenAndOutlinesNestedEvenOdd)
{
    const std::string nested = Circle("BTN", { 0, 0 }, 3) + Circle("BTN", { 0, 0 }, 2)
        + Circle("BTN", { 0, 0 }, 3) + Circle("BTN", { 0, 0 }, 1)
        + Polyline("SQ", { { 10, 0 }, { 11, 0 }, { 11, 1 }, { 10, 1 } }, true);
    const auto drawing = ParseDxf(Dxf(nested, ""), "d.dxf", "inch");
    ASSERT_TRUE(drawing) << drawing.Error().message;
    ASSERT_EQ(drawing->layers.size(), 2u);
    EXPECT_EQ(drawing->layers[0].name, "BTN");
    EXPECT_EQ(drawing->layers[1].name, "SQ");
    double area = 0.0;
    for (const Island& island : RegionIslands(drawing->layers[0].fills))
        area += IslandArea(island);
    const double inch = 25.4;
    EXPECT_NEAR(area, Pi * (9.0 - 4.0 + 1.0) * inch * inch, 1e-4 * area);
    EXPECT_EQ(RegionIslands(drawing->layers[0].fills).size(), 2u)
        << "a ring and the disc in its hole";
    double square = 0.0;
    for (const Island& island : RegionIslands(drawing->layers[1].fills))
        square += IslandArea(island);
    EXPECT_NEAR(square, inch * inch, 1e-9);
}
