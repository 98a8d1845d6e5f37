#!/bin/bash
# scripts/stress-tests.sh [ROUNDS]: runs the whole CTest suite ROUNDS times (default 5) in
# random order with twice as many jobs as cores, beside what a developer's machine holds while
# tests run: a process listening on 127.0.0.1:47811 (where the browser bridge once listened, as
# an older Rovudova still would), and a running Rovudova (its own private X server with a tray,
# session bus, keyring, HOME and XDG folders, so nothing of the user's session is touched). Prints every test that failed, round by round, with its
# output, and ends with status 1 when any did (or when the application ended meanwhile). The
# rounds' logs stay in BUILD/Testing/stress/.
#
# BUILD names the build folder (default: build, built beforehand with `make build`).
set -u

# Waits until FILE has a line, at most SECONDS; says what it waited for otherwise.
wait_for_line() {
    local file=$1 seconds=$2 what=$3 i
    for ((i = 0; i < seconds * 10; i++)); do
        grep -q . "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "stress: $what did not come within ${seconds}s" >&2
    return 1
}

# The output of test NAME in ctest's log LOG.
test_output() {
    awk -v name="$2" '
        $0 ~ "^[0-9]+/[0-9]+ Testing: " && substr($0, index($0, ": ") + 2) == name { on = 1 }
        on { print }
        on && index($0, "\"" name "\" time elapsed:") == 1 { exit }
    ' "$1"
}

# The old browser port, held as an older Rovudova (or anything else) would hold it. Taken
# already by another program is as good.
hold_port() {
    python3 - "$1" <<'EOF' &
import socket, sys, time
s = socket.socket()
try:
    s.bind(("127.0.0.1", 47811))
    s.listen(1)
    state = "held"
except OSError as error:
    state = "taken already: %s" % error
open(sys.argv[1], "w").write(state + "\n")
while True:
    time.sleep(3600)
EOF
    pids+=($!)
    wait_for_line "$1" 20 "the port holder" || return 1
    echo "stress: port 47811 $(cat "$1")"
}

# The application in a session of its own under SESSION: folders, an X server with a cookie of
# its own and a tray host on it, a session bus and a keyring. Sets app (its process).
start_application() {
    local session=$1 cookie display i
    mkdir -p "$session/home" "$session/config/Rovudova" "$session/data" "$session/cache" "$session/runtime" "$session/bus"
    chmod 700 "$session/runtime"
    echo '{"requireUnlock": false, "quickGuideSeen": true}' >"$session/config/Rovudova/settings.json"
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    : >"$session/server.auth"
    : >"$session/client.auth"
    xauth -q -f "$session/server.auth" add :0 . "$cookie"
    # Its abstract socket alone, and no reset: as tests/XvfbServer.h says why.
    Xvfb -displayfd 3 -auth "$session/server.auth" -nolisten tcp -nolisten unix -noreset -screen 0 1280x800x24 \
        3>"$session/display" 2>"$session/xvfb.log" &
    pids+=($!)
    wait_for_line "$session/display" 30 "the application's X server" || return 1
    display=:$(head -n1 "$session/display")
    xauth -q -f "$session/client.auth" add "$display" . "$cookie"
    cat >"$session/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$session/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*"/><allow own="*"/></policy>
</busconfig>
EOF
    dbus-daemon --config-file="$session/bus.conf" --nofork --print-address=3 3>"$session/bus.address" 2>"$session/bus.log" &
    pids+=($!)
    wait_for_line "$session/bus.address" 20 "the application's session bus" || return 1

    local environment=(env -u CY_SOCK -u ROVUDOVA_TEST_RUNNER -u ROVUDOVA_TEST_DISK -u WAYLAND_DISPLAY
        HOME="$session/home" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
        XDG_CACHE_HOME="$session/cache" XDG_RUNTIME_DIR="$session/runtime"
        DISPLAY="$display" XAUTHORITY="$session/client.auth" QT_QPA_PLATFORM=xcb
        DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$session/bus.address")")
    printf 'stress-password' | "${environment[@]}" gnome-keyring-daemon --foreground --unlock --components=secrets \
        >"$session/keyring.log" 2>&1 &
    pids+=($!)
    "${environment[@]}" trayer --edge top --align right --widthtype pixel --width 120 --height 32 >"$session/trayer.log" 2>&1 &
    pids+=($!)
    "${environment[@]}" "$app_program" >"$session/app.log" 2>&1 &
    app=$!
    pids+=($app)
    # Running once its agent socket is there.
    for ((i = 0; i < 600; i++)); do
        [ -S "$session/data/Rovudova/cy.sock" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    if ! [ -S "$session/data/Rovudova/cy.sock" ]; then
        echo "stress: the application did not open its agent socket within 60s; its log:" >&2
        tail -n 40 "$session/app.log" >&2
        return 1
    fi
    echo "stress: the application runs on display $display (pid $app)"
}

main() {
    local here build rounds jobs work logs status round log failed name summary
    here=$(cd "$(dirname "$0")/.." && pwd)
    build=$(cd "${BUILD:-$here/build}" 2>/dev/null && pwd) || { echo "stress: no build folder; run make build first" >&2; return 2; }
    rounds=${1:-5}
    case $rounds in '' | *[!0-9]* | 0) echo "usage: $0 [ROUNDS]" >&2; return 2 ;; esac
    jobs=$(($(nproc) * 2))
    app_program=$build/bin/rovudova
    [ -x "$app_program" ] || { echo "stress: $app_program is not built" >&2; return 2; }

    work=$(mktemp -d "${TMPDIR:-/tmp}/rovudova-stress.XXXXXX") || return 2
    trap 'for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; wait "${pids[i]}" 2>/dev/null; done; rm -rf "'"$work"'"' EXIT
    trap 'exit 130' INT TERM
    logs=$build/Testing/stress/$(date +%Y%m%d-%H%M%S)
    mkdir -p "$logs"

    hold_port "$work/port.ready" || return 2
    start_application "$work/session" || return 2

    status=0
    : >"$logs/report"
    for ((round = 1; round <= rounds; round++)); do
        log=$logs/round-$round.log
        ctest --test-dir "$build" -j "$jobs" --schedule-random >"$log" 2>&1
        cp "$build/Testing/Temporary/LastTest.log" "$logs/round-$round.tests.log"
        failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*$/\1/p')
        summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "ctest gave no summary")
        echo "stress: round $round of $rounds: $summary"
        for name in $failed; do
            status=1
            echo "  failed: $name ($(grep -E "Test +#[0-9]+: $name \." "$log" | sed 's/.*\*\*\*//; s/.*\.\.\. *//'))"
            {
                echo "======== round $round: $name"
                test_output "$logs/round-$round.tests.log" "$name"
            } >>"$logs/report"
        done
        if ! kill -0 "$app" 2>/dev/null; then
            wait "$app"
            echo "stress: the running application ended during round $round (status $?); its log:"
            tail -n 40 "$work/session/app.log"
            return 1
        fi
    done

    if [ "$status" -ne 0 ]; then
        echo
        echo "stress: the failed tests' output (also in $logs/report)"
        cat "$logs/report"
    else
        echo "stress: $rounds of $rounds rounds green"
    fi
    return "$status"
}

# All of it read before it runs: the script may change while a long run goes on.
pids=()
main "$@"
exit $?
