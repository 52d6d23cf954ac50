#!/usr/bin/env bash
# The real program under a virtual X server, used as a user would: paint
# with each palette kind, erase a rectangle with a right drag, save the
# pattern through the real dialog and check the file's bytes.
# Usage: mouse_editing.sh QUORVANE-BINARY CLOSE-WINDOW-HELPER
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
E2E_CLOSE_WINDOW=$2

# Screen point of the centre of cell (column, row): the drawing area lies at
# (112, 16) of the client area.
cell_x() { client_x $((112 + 10 * $1 + 5)); }
cell_y() { client_y $((16 + 10 * $1 + 5)); }
click_cell() { xdotool mousemove "$(cell_x "$1")" "$(cell_y "$2")" click 1; }
# The palette's items, one under the other.
choose_palette_item() { xdotool mousemove "$(client_x 26)" "$(client_y $((190 + 29 * $1)))" click 1; }

e2e_start_xvfb
e2e_start_app "$1"
expect_pixels "$(cell_x 10)" "$(cell_y 10)" '#FFFFFF'

# One cell of each kind in row 10, and a left drag in row 20 whose reported
# positions are columns 10, 12, 14 and 16.
colours=('#0000FF' '#FF0000' '#008000' '#808080')
for item in 0 1 2 3; do
    choose_palette_item "$item"
    click_cell $((10 + 2 * item)) 10
done
choose_palette_item 0
xdotool mousemove "$(cell_x 10)" "$(cell_y 20)" mousedown 1
for column in 12 14 16; do
    xdotool mousemove "$(cell_x "$column")" "$(cell_y 20)"
done
xdotool mouseup 1
expect_pixels \
    "$(cell_x 10)" "$(cell_y 10)" "${colours[0]}" "$(cell_x 12)" "$(cell_y 10)" "${colours[1]}" \
    "$(cell_x 14)" "$(cell_y 10)" "${colours[2]}" "$(cell_x 16)" "$(cell_y 10)" "${colours[3]}" \
    "$(cell_x 11)" "$(cell_y 10)" '#FFFFFF' \
    "$(cell_x 10)" "$(cell_y 20)" '#0000FF' "$(cell_x 16)" "$(cell_y 20)" '#0000FF' \
    "$(cell_x 13)" "$(cell_y 20)" '#FFFFFF'

# Right drag from cell (11, 21) up to cell (15, 19): the "Erase" frame shows
# between the press point and the pointer; the release empties columns
# 11-15 of rows 19-21.
xdotool mousemove "$(cell_x 11)" "$(cell_y 21)" mousedown 3
xdotool mousemove "$(cell_x 15)" "$(cell_y 19)"
# The overlay spans x from the anchor to the pointer and y from just below
# the pointer down to the anchor: its maroon frame's left edge stands on the
# anchor's column, its top edge one pixel below the pointer.
expect_pixels "$(cell_x 11)" "$(cell_y 20)" '#800000' \
    "$(cell_x 13)" "$(($(cell_y 19) + 1))" '#800000' \
    "$(cell_x 13)" "$(cell_y 20)" '#FFFFFF'
xdotool mouseup 3
expect_pixels \
    "$(cell_x 12)" "$(cell_y 20)" '#FFFFFF' "$(cell_x 14)" "$(cell_y 20)" '#FFFFFF' \
    "$(cell_x 10)" "$(cell_y 20)" '#0000FF' "$(cell_x 16)" "$(cell_y 20)" '#0000FF' \
    "$(cell_x 12)" "$(cell_y 10)" "${colours[1]}"

# Save through the real dialog: "Save Pat", type a name without extension.
xdotool mousemove "$(client_x 52)" "$(client_y 32)" click 1
find_dialog() {
    dialog=$(xdotool search --onlyvisible --name '^Save Pattern Data$' | head -n1)
    [ -n "$dialog" ]
}
wait_until 20 find_dialog || fail "the save dialog did not open"
xdotool type --delay 20 "$E2E_WORK/drawn"
xdotool key Return
wait_until 20 test -s "$E2E_WORK/drawn.pat" || fail "no pattern file was written"
dialog_gone() { ! find_dialog; }
wait_until 20 dialog_gone || fail "the save dialog stayed open"

# The expected file: every cell empty except those painted and kept.
expected() {
    awk 'BEGIN {
        v[10 "," 10] = 1; v[12 "," 10] = 2; v[14 "," 10] = 3; v[16 "," 10] = 4;
        v[10 "," 20] = 1; v[16 "," 20] = 1;
        for (r = 0; r < 80; r++) {
            line = "";
            for (c = 0; c < 80; c++) line = line ((c "," r) in v ? v[c "," r] : 0) ",";
            printf "%s\r\n", line;
        }
    }'
}
cmp <(expected) "$E2E_WORK/drawn.pat" || fail "the saved file differs from the drawn pattern"

e2e_close_app_expect_exit_0
echo "PASS"
