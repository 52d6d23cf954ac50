#!/usr/bin/env bash
# The real program under a virtual X server: the window's title, place and
# size, the white drawing area with its grid, and a clean exit.
# Usage: window_starts.sh QUORVANE-BINARY CLOSE-WINDOW-HELPER
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
E2E_CLOSE_WINDOW=$2

e2e_start_xvfb
e2e_start_app "$1"

# The window is the client area with a menu bar above it and a status bar
# below it, as wide as the client area.
geometry=$(xdotool getwindowgeometry "$E2E_WINDOW")
grep -q "Position: 0,0" <<<"$geometry" || fail "window not at the top-left corner: $geometry"
size=$(sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$geometry")
read -r width height <<<"$size"
[ "$width" -eq 940 ] || fail "window is not 940 wide: $geometry"
[ "$E2E_CLIENT_Y" -gt 0 ] || fail "no menu bar above the client area"
[ "$height" -gt $((E2E_CLIENT_Y + 666)) ] || fail "no status bar below the client area: $geometry"

# The drawing area starts at (112, 16): white cells, silver grid lines (the
# 100-px line at 0 is two pixels wide, the 10-px line at 790 is dotted).
at() { echo "$(client_x "$1") $(client_y "$2") $3"; }
# shellcheck disable=SC2046
expect_pixels $(at 117 21 '#FFFFFF') \
    $(at 112 21 '#C0C0C0') $(at 113 21 '#C0C0C0') \
    $(at 902 20 '#C0C0C0') $(at 902 21 '#FFFFFF') \
    $(at 117 656 '#C0C0C0') $(at 911 655 '#FFFFFF')

e2e_close_app_expect_exit_0
echo "PASS"
