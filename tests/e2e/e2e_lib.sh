# Shared steps of the end-to-end tests: a private X server, the real binary,
# screenshots and pixel checks, a proper close. Every wait is a bounded loop.
# Source it, then call e2e_start_xvfb; cleanup runs on every exit path.

E2E_WORK=$(mktemp -d)
E2E_XVFB_PID=
E2E_APP_PID=

e2e_cleanup() {
    [ -n "$E2E_APP_PID" ] && kill "$E2E_APP_PID" 2>/dev/null
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null
    [ -n "$E2E_XVFB_PID" ] && wait "$E2E_XVFB_PID" 2>/dev/null
    rm -rf "$E2E_WORK"
}
trap e2e_cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_until SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds,
# giving up once SECONDS of wall-clock time have passed.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    while ! "$@" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Starts Xvfb on a display number it picks itself (free, so tests can run
# side by side) and exports DISPLAY.
e2e_start_xvfb() {
    local fifo="$E2E_WORK/displayfd"
    # -noreset: the server would otherwise reset when its last client (the
    # xdpyinfo probe below) leaves, refusing the program that connects then.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_WORK/xvfb.log" &
    E2E_XVFB_PID=$!
    wait_until 20 test -s "$fifo" || fail "Xvfb did not start: $(cat "$E2E_WORK/xvfb.log")"
    export DISPLAY=":$(head -n1 "$fifo")"
    wait_until 20 xdpyinfo >/dev/null || fail "Xvfb on $DISPLAY does not answer"
}

# Starts the program and waits for its window; sets E2E_WINDOW, and
# E2E_CLIENT_X and E2E_CLIENT_Y, where the 940 x 666 client area lies on the
# screen (below the menu bar). Settings (recent files) go to the scratch
# directory, never to the user's.
e2e_start_app() {
    XDG_CONFIG_HOME="$E2E_WORK/config" "$@" >"$E2E_WORK/app.log" 2>&1 &
    E2E_APP_PID=$!
    find_window() {
        E2E_WINDOW=$(xdotool search --onlyvisible --name '^Quorvane Ver2\.3( — .*)?$' | head -n1)
        [ -n "$E2E_WINDOW" ]
    }
    wait_until 30 find_window || fail "the window did not appear: $(cat "$E2E_WORK/app.log")"
    wait_until 15 e2e_find_client_area || fail "the drawing area did not show"
}

# The window sits at the screen's top-left corner, the client area at its
# left edge; its top is found from the drawing area's 2-pixel grid line at
# x = 112-113 of the client area, which starts at y = 16.
e2e_find_client_area() {
    e2e_screenshot || return 1
    local top
    top=$(convert "$E2E_WORK/shot.png" -crop 1x200+113+0 +repage -depth 8 txt:- \
        | awk -F'[,:]' '/#C0C0C0/ { print $2; exit }')
    [ -n "$top" ] || return 1
    E2E_CLIENT_X=0
    E2E_CLIENT_Y=$((top - 16))
}

# client_x X / client_y Y: screen coordinates of a point of the client area.
client_x() { echo $((E2E_CLIENT_X + $1)); }
client_y() { echo $((E2E_CLIENT_Y + $1)); }

e2e_screenshot() {
    import -window root "$E2E_WORK/shot.png"
}

# pixel X Y: the colour at screen (X, Y) of the last screenshot, as #RRGGBB.
pixel() {
    convert "$E2E_WORK/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- \
        | awk 'NR == 2 { print $3 }' | cut -c1-7
}

# expect_pixels X Y #RRGGBB [X Y #RRGGBB ...]: true when every pixel matches.
pixels_are() {
    while [ $# -ge 3 ]; do
        [ "$(pixel "$1" "$2")" = "$3" ] || return 1
        shift 3
    done
}

# Takes screenshots until the pixels match (the window may still be
# drawing), or fails showing the first mismatch.
expect_pixels() {
    screenshot_matches() { e2e_screenshot && pixels_are "$@"; }
    if ! wait_until 15 screenshot_matches "$@"; then
        while [ $# -ge 3 ]; do
            local got
            got=$(pixel "$1" "$2")
            [ "$got" = "$3" ] || fail "pixel ($1, $2) is $got, expected $3"
            shift 3
        done
    fi
}

# Closes the window as its close button does and checks the exit code.
e2e_close_app_expect_exit_0() {
    "$E2E_CLOSE_WINDOW" "$E2E_WINDOW" || fail "could not send the close request"
    exited() { ! kill -0 "$E2E_APP_PID"; }
    wait_until 20 exited || fail "the program did not end after the close request"
    local code=0
    wait "$E2E_APP_PID" || code=$?
    E2E_APP_PID=
    [ "$code" -eq 0 ] || fail "exit code $code: $(cat "$E2E_WORK/app.log")"
}
