#!/usr/bin/python3
"""DXF files as a CAD program writes them, and a CAD program's reading of
ours, through ezdxf (Debian's python3-ezdxf).

  ezdxf_drawings.py write DIR   writes DIR/shapes.dxf (mm) and DIR/inch.dxf
  ezdxf_drawings.py read FILE   prints, one line an entity of the model
                                space: type, layer, closed, |area| (mm^2),
                                then "units N" for $INSUNITS
"""
import math
import sys

import ezdxf


def write(folder):
    doc = ezdxf.new("R2010", units=4)  # mm
    msp = doc.modelspace()
    # A disc, and a ring: two circles, the inner one a hole.
    msp.add_circle((0, 0), 5, dxfattribs={"layer": "BTN"})
    msp.add_circle((30, 0), 7, dxfattribs={"layer": "RING"})
    msp.add_circle((30, 0), 6, dxfattribs={"layer": "RING"})
    # A slider: 20 x 4 with round ends, as a closed polyline with bulges.
    msp.add_lwpolyline([(0, 20, 0, 0, 0), (20, 20, 0, 0, 1), (20, 24, 0, 0, 0), (0, 24, 0, 0, 1)],
                       format="xyseb", close=True, dxfattribs={"layer": "SLIDER"})
    # A D of loose lines and an arc, not in drawing order nor one way round.
    msp.add_line((0, 40), (10, 40), dxfattribs={"layer": "D"})
    msp.add_line((0, 50), (0, 40), dxfattribs={"layer": "D"})
    msp.add_arc((10, 45), 5, -90, 90, dxfattribs={"layer": "D"})
    msp.add_line((0, 50), (10, 50), dxfattribs={"layer": "D"})
    # A ground: a solid hatch of a 30 x 10 polyline loop with a 10 x 4 hole
    # of line edges, and a half disc of a line and an arc.
    hatch = msp.add_hatch(dxfattribs={"layer": "GND"})
    hatch.paths.add_polyline_path([(40, 0), (70, 0), (70, 10), (40, 10)], is_closed=True)
    hole = hatch.paths.add_edge_path()
    for a, b in (((50, 3), (60, 3)), ((60, 3), (60, 7)), ((60, 7), (50, 7)), ((50, 7), (50, 3))):
        hole.add_line(a, b)
    half = msp.add_hatch(dxfattribs={"layer": "HALF"})
    edges = half.paths.add_edge_path()
    edges.add_line((80, 0), (100, 0))
    edges.add_arc((90, 0), 10, 0, 180, ccw=True)
    # A quarter disc whose arc edge runs clockwise (stored with its angles
    # measured the other way round).
    quarter = msp.add_hatch(dxfattribs={"layer": "CW"})
    edges = quarter.paths.add_edge_path()
    edges.add_line((130, 0), (140, 0))
    edges.add_arc((130, 0), 10, 0, 90, ccw=False)
    edges.add_line((130, 10), (130, 0))
    # An old-style POLYLINE: a right triangle of legs 6 and 8.
    msp.add_polyline2d([(0, 60), (6, 60), (0, 68)], close=True, dxfattribs={"layer": "TRI"})
    # Text is an annotation, not copper.
    msp.add_text("button", dxfattribs={"layer": "BTN"}).set_placement((0, 10))
    doc.saveas(f"{folder}/shapes.dxf")

    inch = ezdxf.new("R2000", units=1)
    inch.modelspace().add_circle((0, 0), 0.5, dxfattribs={"layer": "PAD"})
    inch.saveas(f"{folder}/inch.dxf")


def area(points):
    return abs(sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1)
                   in zip(points, points[1:] + points[:1]))) / 2.0


def read(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        if e.dxftype() == "LWPOLYLINE":
            bulged = any(abs(b) > 0 for (b,) in e.get_points("b"))
            points = [(x, y) for x, y in e.get_points("xy")]
            print(e.dxftype(), e.dxf.layer, int(e.closed), "%.12g" % area(points), int(bulged))
        else:
            print(e.dxftype(), e.dxf.layer, 0, 0, 0)
    print("units", doc.header.get("$INSUNITS", 0))


if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2])
