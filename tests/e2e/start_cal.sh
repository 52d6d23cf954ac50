#!/usr/bin/env bash
# The real program under a virtual X server: load an example through the
# real dialog, press "Start Cal", wait for the run to end, and find pass 0's
# red and pass 1's blue field lines on the screen.
# Usage: start_cal.sh QUORVANE-BINARY CLOSE-WINDOW-HELPER EXAMPLE.pat
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
E2E_CLOSE_WINDOW=$2
example=$3

# colour_count COLOUR: pixels of that colour in the drawing area of the last
# screenshot.
colour_count() {
    convert "$E2E_WORK/shot.png" -crop "800x641+$(client_x 112)+$(client_y 16)" +repage \
        -fill black +opaque "$1" -fill white -opaque "$1" \
        -format '%[fx:round(mean*w*h)]' info:
}

e2e_start_xvfb
e2e_start_app "$1"

# "Load Pat", then type the example's path into the dialog.
xdotool mousemove "$(client_x 52)" "$(client_y 72)" click 1
find_dialog() {
    dialog=$(xdotool search --onlyvisible --name '^Load Pattern Data$' | head -n1)
    [ -n "$dialog" ]
}
wait_until 20 find_dialog || fail "the load dialog did not open"
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool type --delay 10 "$example"
xdotool key Return
dialog_gone() { ! find_dialog; }
wait_until 20 dialog_gone || fail "the load dialog stayed open"

# drawing_settled: true once two screenshots a second apart show the same
# pixels (the window has finished loading or calculating).
last_signature=
drawing_settled() {
    sleep 1
    e2e_screenshot
    local now
    now=$(identify -format '%#' "$E2E_WORK/shot.png")
    [ "$now" = "$last_signature" ] && return 0
    last_signature=$now
    return 1
}

# The loaded layout.
wait_until 30 drawing_settled || fail "the example did not settle"
loaded_blue=$(colour_count '#0000FF')
loaded_red=$(colour_count '#FF0000')
[ "$loaded_blue" -gt 0 ] || fail "the example did not appear"

# "Start Cal"; the run is over when the drawing has settled with new lines.
xdotool mousemove "$(client_x 52)" "$(client_y 404)" click 1
run_ended() { drawing_settled && [ "$(colour_count '#0000FF')" -gt "$loaded_blue" ]; }
last_signature=
wait_until 90 run_ended || fail "no blue field lines appeared"
red=$(colour_count '#FF0000')
[ "$red" -gt "$loaded_red" ] || fail "no red field lines: $red red pixels, $loaded_red before"

e2e_close_app_expect_exit_0
echo "PASS"
