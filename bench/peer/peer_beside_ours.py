#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
# Copyright 2027 the Quorvane developers
"""Times the peer beside Quorvane's field solve on one case, one run each,
each in a process of its own: wall time and peak memory (the child's maximum
resident set, from wait4), and each one's figures against the peer's stored
converged ones.

  peer_beside_ours.py BUILD_DIR [CASE] [--scale S]

The peer runs at the scale where its stored series (tests/data/peer/
CASE.json) puts Cm0, Cm1 and Cp within 1 % of their converged values, unless
--scale names one. CASE is button_ring (the default).
"""
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
KEYS = ["cm0_ff", "cm1_ff", "delta_ff", "cp_ff"]
WITHIN = ["cm0_ff", "cm1_ff", "cp_ff"]


def run(command, out_path, environment=None):
    """(its JSON, wall seconds, peak resident MB of its largest process: the
    child's or a descendant's it waited for)."""
    start = time.monotonic()
    with open(out_path, "wb") as out:
        pid = os.fork()
        if pid == 0:
            os.dup2(out.fileno(), 1)
            try:
                os.execvpe(command[0], command, {**os.environ, **(environment or {})})
            finally:
                os._exit(127)
        _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(command)} failed with status {os.waitstatus_to_exitcode(status)}")
    with open(out_path, encoding="utf-8") as f:
        return json.load(f), wall, usage.ru_maxrss / 1024.0


def scale_for(stored, keys, aim):
    """The scale at which the stored series' fit L + a*s^p puts every figure
    of keys within aim of its limit (a from the finest run)."""
    finest = min(stored["runs"], key=lambda r: r["scale"])
    scales = []
    for k in keys:
        limit = stored["limit"][k]
        order = limit["observed_order"] or 2.0
        a = (finest[k] - limit["value"]) / finest["scale"] ** order
        scales.append((aim * abs(limit["value"]) / abs(a)) ** (1.0 / order))
    return min(scales)


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    build = args[0]
    scale = None
    if "--scale" in args:
        scale = float(args[args.index("--scale") + 1])
        del args[args.index("--scale"):args.index("--scale") + 2]
    name = args[1] if len(args) > 1 else "button_ring"
    with open(os.path.join(REPO, "tests", "data", "peer", name + ".json"), encoding="utf-8") as f:
        stored = json.load(f)
    limit = {k: stored["limit"][k]["value"] for k in KEYS}
    # The change within 1 % would take a scale finer than the stored series
    # reached (button_ring: about 0.27, some 6 million cells a solve): its
    # distance at this scale is printed beside.
    scales = [("1 % on Cm and Cp", scale_for(stored, WITHIN, 0.01))]
    if scale is not None:
        scales = [("--scale", scale)]
    scratch = os.path.join(build, "bench", "peer-beside-ours")
    os.makedirs(scratch, exist_ok=True)
    calc = os.path.join(build, "src", "cli", "quorvane-calc")
    pat = os.path.join(REPO, "examples", name + ".pat")
    rows = []
    for label, environment in (("quorvane-calc --capacitance, default (by itself)", None),
                               ("the same in one process", {"QUORVANE_SOLVE_RANKS": "1"})):
        ours, wall, mb = run([calc, "--capacitance", "--json", pat],
                             os.path.join(scratch, "ours.json"), environment)
        c = ours["capacitance"]
        rows.append((label, {"cm0_ff": c["cm_ff"][0], "cm1_ff": c["cm_ff"][1],
                             "delta_ff": c["delta_ff"], "cp_ff": c["cp_ff"]}, wall, mb))
    peers = []
    for aim, s in scales:
        peer, peer_wall, peer_mb = run(
            ["/usr/bin/python3", os.path.join(HERE, "peer_cases.py"), name, f"{s:.4f}", "--json"],
            os.path.join(scratch, "peer.json"))
        peers.append((f"peer at {aim}: scale {s:.3f} ({peer['cells'][0]} + {peer['cells'][1]}"
                      " cells, one process)", peer, peer_wall, peer_mb))
    print(f"{name}: against the peer's converged figures (tests/data/peer/{name}.json)")
    rows += peers
    print("| solve | wall (s) | peak memory (MB, largest process) | " + " | ".join(KEYS) + " |")
    print("|---|---|---|" + "---|" * len(KEYS))
    for label, figures, wall, mb in rows:
        cells = " | ".join(f"{figures[k]:.2f} ({100 * (figures[k] / limit[k] - 1):+.2f} %)"
                           for k in KEYS)
        print(f"| {label} | {wall:.1f} | {mb:.0f} | {cells} |")
    for peer_label, _, peer_wall, peer_mb in peers:
        for label, _, wall, mb in rows[:2]:
            print(f"{peer_label.split(':')[0]} / {label}: {peer_wall / wall:.1f}x the wall time,"
                  f" {peer_mb / mb:.1f}x the memory")


if __name__ == "__main__":
    main()
