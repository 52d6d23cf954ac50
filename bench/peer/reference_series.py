#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2027 the Quorvane developers
"""Runs one of the peer's cases on a refinement series and writes its figures
with their provenance as JSON (tests/data/peer/CASE.json):

  reference_series.py CASE OUT.json [SCALE ...]   (default scales 1 0.7 0.5)

Every mesh size is the scale times the size function of peer_fem.Model, so
the meshes form one family. The converged figure is extrapolated from the
three finest as L + a*s^p (p observed from them; Richardson); its stated
uncertainty is the larger of the extrapolation's step (|L - finest|) times
0.25 and the distance to the fit L + b*s^2 through the two finest, which
takes the order the elements have on smooth fields.
"""
import datetime
import json
import math
import os
import platform
import sys

import dolfinx
import gmsh
from petsc4py import PETSc

import peer_cases
from peer_fem import peak_memory_mb


def richardson(scales, values):
    """The limit and the observed order through three meshes of one family."""
    (s0, s1, s2), (f0, f1, f2) = scales[-3:], values[-3:]
    d01, d12 = f0 - f1, f1 - f2
    ratio = s0 / s1  # the series' scales are in near-equal ratios
    if d01 == 0 or d12 == 0 or (d01 > 0) != (d12 > 0):
        return f2, None
    order = math.log(abs(d01 / d12)) / math.log(ratio)
    factor = (s1 / s2) ** order
    return f2 + (f2 - f1) / (factor - 1.0), order


def second_order_limit(scales, values):
    (s1, s2), (f1, f2) = scales[-2:], values[-2:]
    return f2 + (f2 - f1) * s2 * s2 / (s1 * s1 - s2 * s2)


def main():
    name, out = sys.argv[1], sys.argv[2]
    scales = [float(s) for s in sys.argv[3:]] or [1.0, 0.7, 0.5]
    figures, keys = peer_cases.case(name)
    runs = []
    for s in scales:
        r = figures(s)
        r["scale"] = s
        r["peak_memory_mb"] = peak_memory_mb()
        runs.append(r)
        print(f"{name} scale {s}: " + ", ".join(f"{k} {r[k]:.4f}" for k in keys),
              f"({r['cells']} cells, {r['seconds']:.1f} s)", flush=True)
    limits = {}
    for k in keys:
        values = [r[k] for r in runs]
        limit, order = richardson(scales, values)
        quadratic = second_order_limit(scales, values)
        uncertainty = max(0.25 * abs(limit - values[-1]), abs(limit - quadratic))
        limits[k] = {
            "value": limit,
            "observed_order": order,
            "second_order_limit": quadratic,
            "uncertainty": uncertainty,
            "relative_uncertainty": uncertainty / abs(limit),
        }
    if name == "disc":
        limits["c_ff"]["closed_form"] = peer_cases.DISC_CLOSED_FORM_FF
    document = {
        "case": name,
        "what": peer_cases.__doc__.strip(),
        "method": {
            "script": "bench/peer/reference_series.py (peer_fem.py, peer_cases.py)",
            "elements": "Lagrange P2 on linear tetrahedra (gmsh, Delaunay)",
            "charge": "the residual a(u_i, phi_j) of the discrete solution (the Maxwell matrix of its energy form)",
            "solver": "PETSc CG with hypre BoomerAMG, relative tolerance 1e-10",
            "mesh_size": "scale * min(0.5 (d + 0.01)^0.75, 4) mm, d the distance (mm) from the nearest electrode edge",
            "limit": "Richardson at the observed order through the three finest scales; the uncertainty is the larger of a quarter of its step and its distance to the second-order limit of the two finest",
        },
        "versions": {
            "gmsh": gmsh.__version__,
            "dolfinx": dolfinx.__version__,
            "petsc": ".".join(str(v) for v in PETSc.Sys.getVersion()),
            "python": platform.python_version(),
        },
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d"),
        "runs": runs,
        "limit": limits,
    }
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=1)
        f.write("\n")
    os.replace(tmp, out)
    for k in keys:
        L = limits[k]
        print(f"{name} {k}: limit {L['value']:.4f} ± {100 * L['relative_uncertainty']:.3f} %"
              f" (order {L['observed_order']})")


if __name__ == "__main__":
    main()
