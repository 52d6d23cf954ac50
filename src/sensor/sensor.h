#pragma once
// A sensor as a designer describes it: named electrodes with roles, made of
// shapes in millimetres on the top or bottom copper layer, the dielectric
// stack they sit in, the grounded box's margin and an optional finger. Plain
// data; sensor_file.h reads it from a TOML file, electrode_area.h answers
// where its copper is.

#include "physics/finger_model.h"
#include "physics/stack_up.h"
#include "sensor/shapes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::sensor {

enum class Role { Sense, Drive, Ground, Floating };
enum class CopperLayer { Top, Bottom };

// Copper read from a PCB file in place of shapes (`from` in the file): the
// island of a Gerber layer under a point, a DXF layer, an SVG element, or a
// KiCad footprint's pad.
struct CopperSource {
    enum class Format { Gerber, Dxf, Svg, Kicad };
    Format format = Format::Gerber;
    std::string path; // as written, relative to the sensor file's folder
    Point at; // Gerber: the island under this point
    std::string pick; // DXF: the layer; SVG: the element's id; KiCad: the pad's number
    std::string units; // DXF: what a drawing without units is drawn in (empty: refuse it)
};

struct Electrode {
    std::string name;
    Role role = Role::Sense;
    CopperLayer layer = CopperLayer::Top;
    std::vector<Shape> shapes;
    std::vector<Shape> cutOuts; // `subtract` in the file
    int sourceLine = 0; // where the file describes it, for messages (0: not from a file)
    std::optional<CopperSource> from; // its copper's file, already read into `shapes`
};

struct Finger {
    double diameterMm = 9.0;
    Point at;
    FingerModel model;
    double hoverMm = 0.0; // air between the cover's top and the finger
    int sourceLine = 0;
};

// A .pat layout standing for the electrodes: its four conductors, or with
// `channels` each connected group of Cin cells a sense electrode of its own.
struct PatternLayout {
    std::string path; // as written in the file, relative to the file's folder
    double pitchMm = 0.5;
    bool channels = false;
};

struct Sensor {
    double marginMm = 10.0;
    DielectricLayer substrate { 1.6, 4.4 }; // between the bottom and top copper
    std::vector<DielectricLayer> cover { { 1.0, 3.0 } }; // from the top copper upward
    std::vector<Electrode> electrodes;
    std::optional<Finger> finger;
    std::optional<PatternLayout> layout;
    // The named parameters the file's numbers were read with, overrides
    // applied (sensor_file.h).
    std::map<std::string, double, std::less<>> parameters;
};

const char* RoleName(Role role);
const char* LayerName(CopperLayer layer);
const char* FormatName(CopperSource::Format format);

// The cover's whole thickness (mm).
double CoverThicknessMm(const Sensor& sensor);

// Whether any electrode has the role.
bool HasRole(const Sensor& sensor, Role role);

} // namespace quorvane::sensor
