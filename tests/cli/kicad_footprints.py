#!/usr/bin/python3
# KiCad's own footprint code, through its pcbnew module (no display needed),
# for the tests of quorvane-calc's footprint import and export.
#
#   kicad_footprints.py write LIB.pretty NAME   a footprint of pads of every
#       shape, saved by KiCad's footprint writer as LIB.pretty/NAME.kicad_mod
#   kicad_footprints.py read LIB.pretty NAME    the footprint as KiCad loads
#       it: a line per pad, "NUMBER LAYER AREA XMIN YMIN XMAX YMAX" (mm,
#       KiCad's y-down frame), after a line "pads N"
import sys

import pcbnew


def mm(value):
    return pcbnew.FromMM(value)


def point(x, y):
    return pcbnew.wxPoint(mm(x), mm(y))


def pad(footprint, number, shape, at, size, layer, degrees=0):
    p = pcbnew.PAD(footprint)
    p.SetNumber(number)
    p.SetAttribute(pcbnew.PAD_ATTRIB_SMD)
    p.SetShape(shape)
    p.SetSize(pcbnew.wxSize(mm(size[0]), mm(size[1])))
    p.SetPos0(point(*at))
    p.SetPosition(point(*at))
    p.SetOrientation(degrees * 10)  # tenths of a degree
    p.SetLayerSet(pcbnew.LSET(layer))
    footprint.Add(p)
    return p


def write(library, name):
    footprint = pcbnew.FOOTPRINT(None)
    footprint.SetFPID(pcbnew.LIB_ID("", name))
    pad(footprint, "1", pcbnew.PAD_SHAPE_RECT, (2, 3), (4, 2), pcbnew.F_Cu, 30)
    pad(footprint, "2", pcbnew.PAD_SHAPE_CIRCLE, (10, -4), (6, 6), pcbnew.F_Cu)
    pad(footprint, "3", pcbnew.PAD_SHAPE_OVAL, (-10, 0), (3, 8), pcbnew.B_Cu, 90)
    rounded = pad(footprint, "4", pcbnew.PAD_SHAPE_ROUNDRECT, (0, 12), (8, 4), pcbnew.F_Cu)
    rounded.SetRoundRectRadiusRatio(0.25)
    custom = pad(footprint, "5", pcbnew.PAD_SHAPE_CUSTOM, (20, 10), (1, 1), pcbnew.F_Cu, 45)
    custom.SetAnchorPadShape(pcbnew.PAD_SHAPE_CIRCLE)
    outline = pcbnew.wxPoint_Vector()
    for x, y in [(0, 0), (6, 0), (6, 4), (0, 4)]:
        outline.append(point(x, y))
    custom.AddPrimitivePoly(outline, 0, True)
    custom.AddPrimitiveCircle(point(-4, 0), mm(1.5), mm(0.2), True)
    custom.AddPrimitiveSegment(point(0, 8), point(6, 8), mm(1))
    pcbnew.FootprintSave(library, footprint)


def read(library, name):
    footprint = pcbnew.FootprintLoad(library, name)
    if footprint is None:
        sys.exit("KiCad cannot load %s/%s.kicad_mod" % (library, name))
    pads = list(footprint.Pads())
    print("pads", len(pads))
    for p in pads:
        layer = "F.Cu" if p.IsOnLayer(pcbnew.F_Cu) else "B.Cu" if p.IsOnLayer(pcbnew.B_Cu) else "-"
        copper = p.GetEffectivePolygon()
        xs, ys = [], []
        for i in range(copper.OutlineCount()):
            chain = copper.Outline(i)
            for k in range(chain.PointCount()):
                xs.append(chain.CPoint(k).x / 1e6)
                ys.append(chain.CPoint(k).y / 1e6)
        print(p.GetNumber(), layer, "%.6f" % (copper.Area() / 1e12),
              " ".join("%.6f" % v for v in (min(xs), min(ys), max(xs), max(ys))))

if __name__ == "__main__":
    {"write": write, "read": read}[sys.argv[1]](sys.argv[2], sys.argv[3])
