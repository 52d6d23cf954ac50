# SPDX-License-Identifier: Apache-2.0
# Copyright 2027 the Quorvane developers
"""The peer's cases: the same physical model as Quorvane's field solve,
written as true geometry for peer_fem.

  disc         an isolated thin disc, a = 5 mm, in grounded spheres of
               radius 50 and 100 mm (C = 8 eps0 a once the sphere is removed)
  button_ring  examples/button_ring.pat at the command line's defaults
               (pitch 0.5 mm, substrate 1.6 mm er 4.4, cover 1 mm er 3,
               margin 10 mm): every run of cells of one kind a rectangle,
               the layout's Finger cells a grounded column on the cover
  round_button the 10 mm button in an 11/13 mm drive ring under 0.1 mm er 3
               and 2 mm er 7 on 1.6 mm er 4.4, a 9 mm grounded finger on the
               cover (examples/sensors/round_button.toml)
  round_button_ground  the same over a 20 x 20 mm ground plane on the
               bottom copper, the finger hovering 1 mm above the cover
               (examples/sensors/round_button_ground.toml)
"""
import os
import re

from peer_fem import (
    EPS0_FF_PER_MM,
    Conductor,
    Disc,
    Finger,
    Model,
    Rect,
    Ring,
    solve_model,
)

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The .pat grid (src/pattern/pattern_grid.h): 80 columns, rows 0-63 visible.
COLUMNS, VISIBLE_ROWS, ROWS = 80, 64, 80
KIND_NAMES = {1: "Cin", 2: "Cdrv", 3: "GND"}
FINGER_KIND = 4


def read_pat(path):
    """Cell kinds by (column, row) of a pattern file's visible rows."""
    with open(path, encoding="ascii") as f:
        values = [int(v) for v in re.findall(r"-?\d+", f.read())]
    cells = {}
    for row in range(VISIBLE_ROWS):
        for column in range(COLUMNS):
            index = row * COLUMNS + column
            if index < len(values) and values[index] in (1, 2, 3, 4):
                cells[(column, row)] = values[index]
    return cells


def cell_rects(cells, kind, pitch):
    """The cells of one kind as few rectangles: runs along each row, runs of
    equal runs in neighbouring rows merged."""
    runs = {}
    for row in range(VISIBLE_ROWS):
        column = 0
        while column < COLUMNS:
            if cells.get((column, row)) == kind:
                start = column
                while cells.get((column, row)) == kind:
                    column += 1
                runs.setdefault((start, column), []).append(row)
            else:
                column += 1
    rects = []
    for (c0, c1), rows in sorted(runs.items()):
        first = rows[0]
        for a, b in zip(rows, rows[1:] + [None]):
            if b != a + 1:
                rects.append(Rect(c0 * pitch, first * pitch, c1 * pitch, (a + 1) * pitch))
                first = b
    return rects


def pat_case(path, pitch=0.5, substrate=(1.6, 4.4), cover=(1.0, 3.0), margin=10.0):
    """A layout of cells in its box, as the field solve builds it
    (src/physics/layout_grid.h): the box stands the margin beyond the
    visible grid and beyond the stack-up."""
    cells = read_pat(path)
    conductors = [
        Conductor(name, {"Cin": "sense", "Cdrv": "drive", "GND": "ground"}[name], 0.0, rects)
        for kind, name in KIND_NAMES.items()
        if (rects := cell_rects(cells, kind, pitch))
    ]
    model = Model(
        box=(
            -margin,
            COLUMNS * pitch + margin,
            -margin,
            VISIBLE_ROWS * pitch + margin,
            -(substrate[0] + margin),
            cover[0] + margin,
        ),
        layers=[(-substrate[0], 0.0, substrate[1]), (0.0, cover[0], cover[1])],
        conductors=conductors,
    )
    finger_rects = cell_rects(cells, FINGER_KIND, pitch)
    finger = Finger(finger_rects, cover[0]) if finger_rects else None
    return model, finger


def round_button_case(ground_plane):
    substrate = (1.6, 4.4)
    covers = [(0.1, 3.0), (2.0, 7.0)]
    margin = 10.0
    conductors = [
        Conductor("BTN", "sense", 0.0, [Disc(0, 0, 10)]),
        Conductor("TX", "drive", 0.0, [Ring(0, 0, 11, 13)]),
    ]
    half = 6.5  # the ring's outer radius bounds the electrodes and the 9 mm finger
    if ground_plane:
        conductors.append(Conductor("GND", "ground", -substrate[0], [Rect(-10, -10, 10, 10)]))
        half = 10.0
    cover_top = sum(t for t, _ in covers)
    hover = 1.0 if ground_plane else 0.0
    layers = [(-substrate[0], 0.0, substrate[1])]
    z = 0.0
    for t, er in covers:
        layers.append((z, z + t, er))
        z += t
    model = Model(
        box=(-half - margin, half + margin, -half - margin, half + margin,
             -substrate[0] - margin, cover_top + margin),
        layers=layers,
        conductors=conductors,
    )
    return model, Finger([Disc(0, 0, 9)], cover_top + hover)


def sense_drive(model):
    sense = next(c.name for c in model.conductors if c.role == "sense")
    drive = next((c.name for c in model.conductors if c.role == "drive"), None)
    return sense, drive


def layout_figures(model, finger, scale, degree=2):
    """Cm0, Cm1, the change and Cp (fF) as Quorvane reports them: Cm the
    charge on the drive electrode with the sense one at 1 V (reciprocity),
    with and without the grounded finger; Cp the sense electrode's own."""
    model.scale = scale
    sense, drive = sense_drive(model)
    bare = solve_model(model, [sense], degree=degree)
    touched = solve_model(model, [sense], with_finger=True, finger=finger, degree=degree)
    cm0 = -bare.charges[sense][drive]
    cm1 = -touched.charges[sense][drive]
    return {
        "cm0_ff": cm0,
        "cm1_ff": cm1,
        "delta_ff": cm1 - cm0,
        "cp_ff": bare.charges[sense][sense],
        "dofs": [bare.dofs, touched.dofs],
        "cells": [bare.cells, touched.cells],
        "seconds": bare.seconds + touched.seconds,
    }


DISC_RADIUS = 5.0
DISC_SPHERES = (50.0, 100.0)


def disc_figures(scale, degree=2):
    """The disc's capacitance in each sphere and with the sphere removed:
    1/C is linear in 1/R (the sphere's image of the disc's charge; the next
    term, of the disc's quadrupole, is (a/R)^5 ~ 1e-5 here)."""
    out = {"cells": [], "dofs": [], "seconds": 0.0}
    inverse = []
    for radius in DISC_SPHERES:
        m = Model(sphere_radius=radius,
                  conductors=[Conductor("disc", "sense", 0.0, [Disc(0, 0, 2 * DISC_RADIUS)])])
        m.scale = scale
        s = solve_model(m, ["disc"], degree=degree)
        c = s.charges["disc"]["disc"]
        out[f"c_sphere_{radius:g}_ff"] = c
        out["cells"].append(s.cells)
        out["dofs"].append(s.dofs)
        out["seconds"] += s.seconds
        inverse.append((1.0 / radius, 1.0 / c))
    (x0, y0), (x1, y1) = inverse
    out["c_ff"] = 1.0 / (y0 - x0 * (y1 - y0) / (x1 - x0))
    return out


DISC_CLOSED_FORM_FF = 8 * EPS0_FF_PER_MM * DISC_RADIUS


def case(name):
    """(figures(scale) -> dict, the figures to converge) of a named case."""
    if name == "disc":
        return disc_figures, ["c_ff"]
    if name == "button_ring":
        model, finger = pat_case(os.path.join(REPO, "examples", "button_ring.pat"))
    elif name == "round_button":
        model, finger = round_button_case(False)
    elif name == "round_button_ground":
        model, finger = round_button_case(True)
    else:
        raise KeyError(name)
    return (lambda scale, degree=2: layout_figures(model, finger, scale, degree)), [
        "cm0_ff", "cm1_ff", "delta_ff", "cp_ff"]


CASES = ["disc", "button_ring", "round_button", "round_button_ground"]

if __name__ == "__main__":
    import json
    import sys

    args = [a for a in sys.argv[1:] if a != "--json"]
    figures, keys = case(args[0])
    result = figures(float(args[1]) if len(args) > 1 else 1.0)
    if "--json" in sys.argv:
        json.dump(result, sys.stdout)
        print()
    else:
        print(", ".join(f"{k} {result[k]:.4f}" for k in keys),
              f"({result['cells']} cells, {result['seconds']:.1f} s)")
