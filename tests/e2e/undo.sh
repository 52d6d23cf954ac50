#!/usr/bin/env bash
# The real program under a virtual X server: paint a stroke, press Ctrl+Z and
# see the cells go back to white; Ctrl+Shift+Z brings the stroke back.
# Usage: undo.sh QUORVANE-BINARY CLOSE-WINDOW-HELPER
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
E2E_CLOSE_WINDOW=$2

cell_x() { client_x $((112 + 10 * $1 + 5)); }
cell_y() { client_y $((16 + 10 * $1 + 5)); }

e2e_start_xvfb
e2e_start_app "$1"

# A left drag over columns 30, 32 and 34 of row 12 paints them Cin.
xdotool mousemove "$(cell_x 30)" "$(cell_y 12)" mousedown 1
for column in 32 34; do
    xdotool mousemove "$(cell_x "$column")" "$(cell_y 12)"
done
xdotool mouseup 1
stroke() {
    echo "$(cell_x 30) $(cell_y 12) $1 $(cell_x 32) $(cell_y 12) $1 $(cell_x 34) $(cell_y 12) $1"
}
# shellcheck disable=SC2046
expect_pixels $(stroke '#0000FF')

xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null || true
xdotool key ctrl+z
# shellcheck disable=SC2046
expect_pixels $(stroke '#FFFFFF')

xdotool key ctrl+shift+z
# shellcheck disable=SC2046
expect_pixels $(stroke '#0000FF')

# Undo once more, so the close finds nothing unsaved and ends at once.
xdotool key ctrl+z
# shellcheck disable=SC2046
expect_pixels $(stroke '#FFFFFF')
e2e_close_app_expect_exit_0
echo "PASS"
