#!/usr/bin/env bash
# The real program under a virtual X server: the window's title, place and
# client size, the white drawing area with its grid, and a clean exit.
# Usage: window_starts.sh QUORVANE-BINARY CLOSE-WINDOW-HELPER
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
E2E_CLOSE_WINDOW=$2

e2e_start_xvfb
e2e_start_app "$1"

geometry=$(xdotool getwindowgeometry "$E2E_WINDOW")
grep -q "Position: 0,0" <<<"$geometry" || fail "window not at the top-left corner: $geometry"
grep -q "Geometry: 940x666" <<<"$geometry" || fail "client area is not 940 x 666: $geometry"

# The drawing area starts at (112, 16): white cells, silver grid lines (the
# 100-px line at 0 is two pixels wide, the 10-px line at 790 is dotted).
expect_pixels \
    117 21 '#FFFFFF' \
    112 21 '#C0C0C0' 113 21 '#C0C0C0' \
    902 20 '#C0C0C0' 902 21 '#FFFFFF' \
    117 656 '#C0C0C0' 911 655 '#FFFFFF'

e2e_close_app_expect_exit_0
echo "PASS"
