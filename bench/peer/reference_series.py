#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2027 the Quorvane developers
"""Runs one of the peer's cases on a refinement series and writes its figures
with their provenance as JSON (tests/data/peer/CASE.json):

  reference_series.py CASE OUT.json [SCALE ...]   (default scales 1 0.7 0.5)
  reference_series.py --again OUT.json            the limits anew from its runs

Every mesh size is the scale times the size function of peer_fem.Model, so
the meshes form one family. The converged figure is extrapolated from the
three finest as L + a*s^p (p observed from them; Richardson); its stated
uncertainty is the larger of the extrapolation's step (|L - finest|) times
0.25, the distance to the fit L + b*s^2 through the two finest (the order
the elements have on smooth fields) and, with four scales or more, the
distance to the same extrapolation through the three coarser ones. The
change's limit is the difference of Cm1's and Cm0's, its uncertainty the
sum of theirs.
"""
import datetime
import json
import os
import platform
import sys

import dolfinx
import gmsh
from petsc4py import PETSc

import peer_cases
from peer_fem import peak_memory_mb


def richardson(scales, values):
    """The limit L and order p of L + a*s^p through the three finest meshes
    of one family (p found by bisection, so the scales' ratios may differ)."""
    (s0, s1, s2), (f0, f1, f2) = scales[-3:], values[-3:]
    d01, d12 = f0 - f1, f1 - f2
    if d01 == 0 or d12 == 0 or (d01 > 0) != (d12 > 0):
        return f2, None
    target = d01 / d12

    def ratio(p):
        return (s0**p - s1**p) / (s1**p - s2**p)

    low, high = 0.05, 8.0
    if not ratio(low) <= target <= ratio(high):
        return f2, None
    for _ in range(200):
        mid = 0.5 * (low + high)
        low, high = (mid, high) if ratio(mid) < target else (low, mid)
    order = 0.5 * (low + high)
    a = d12 / (s1**order - s2**order)
    return f2 - a * s2**order, order


def second_order_limit(scales, values):
    (s1, s2), (f1, f2) = scales[-2:], values[-2:]
    return f2 + (f2 - f1) * s2 * s2 / (s1 * s1 - s2 * s2)


def limits_of(name, keys, runs):
    scales = [r["scale"] for r in runs]
    limits = {}
    for k in keys:
        values = [r[k] for r in runs]
        limit, order = richardson(scales, values)
        quadratic = second_order_limit(scales, values)
        spread = [0.25 * abs(limit - values[-1]), abs(limit - quadratic)]
        coarser = None
        if len(values) >= 4:
            coarser, _ = richardson(scales[:-1], values[:-1])
            spread.append(abs(limit - coarser))
        uncertainty = max(spread)
        limits[k] = {
            "value": limit,
            "observed_order": order,
            "second_order_limit": quadratic,
            "limit_of_the_coarser_three": coarser,
            "uncertainty": uncertainty,
            "relative_uncertainty": uncertainty / abs(limit),
        }
    if "delta_ff" in limits:
        # The change is a small difference of two figures whose own fits
        # may take different orders: its limit is the difference of theirs,
        # its uncertainty the sum of their uncertainties; its own fit is kept
        # beside.
        own = limits["delta_ff"]
        value = limits["cm1_ff"]["value"] - limits["cm0_ff"]["value"]
        uncertainty = limits["cm1_ff"]["uncertainty"] + limits["cm0_ff"]["uncertainty"]
        limits["delta_ff"] = {
            "value": value,
            "uncertainty": uncertainty,
            "relative_uncertainty": uncertainty / abs(value),
            "observed_order": None,
            "own_fit": own,
        }
    if name == "disc":
        limits["c_ff"]["closed_form"] = peer_cases.DISC_CLOSED_FORM_FF
    return limits


def main():
    if sys.argv[1] == "--again":
        # The limits anew from a stored series' runs (its provenance kept).
        out = sys.argv[2]
        with open(out, encoding="utf-8") as f:
            document = json.load(f)
        name = document["case"]
        _, keys = peer_cases.case(name)
        document["limit"] = limits_of(name, keys, document["runs"])
        write(document, out)
        report(name, keys, document["limit"])
        return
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
    limits = limits_of(name, keys, runs)
    document = {
        "case": name,
        "what": peer_cases.__doc__.strip(),
        "method": {
            "script": "bench/peer/reference_series.py (peer_fem.py, peer_cases.py)",
            "elements": "Lagrange P2 on linear tetrahedra (gmsh, Delaunay)",
            "charge": "the residual a(u_i, phi_j) of the discrete solution (the Maxwell matrix of its energy form)",
            "solver": "PETSc CG with hypre BoomerAMG (HMIS, ext+i), relative tolerance 1e-10",
            "mesh_size": "scale * min(0.5 (d + 0.01)^0.75, 4) mm, d the distance (mm) from the nearest electrode edge",
            "limit": "L + a s^p through the three finest scales, p observed; the uncertainty is the largest of a quarter of its step, its distance to the second-order limit of the two finest and to the same fit through the three coarser scales; the change's limit is the difference of Cm1's and Cm0's, its uncertainty the sum of theirs",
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
    write(document, out)
    report(name, keys, limits)


def write(document, out):
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=1)
        f.write("\n")
    os.replace(tmp, out)


def report(name, keys, limits):
    for k in keys:
        L = limits[k]
        print(f"{name} {k}: limit {L['value']:.4f} ± {100 * L['relative_uncertainty']:.3f} %"
              f" (order {L['observed_order']})")


if __name__ == "__main__":
    main()
