#!/bin/sh
# Runs one test program with a throwaway home: HOME and the XDG folders point into a fresh
# temporary folder that is removed afterwards, whatever the test does.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/rovudova-test.XXXXXX") || exit 1
trap 'rm -rf "$sandbox"' EXIT INT TERM
mkdir -p "$sandbox/home" "$sandbox/config" "$sandbox/data" "$sandbox/cache" "$sandbox/runtime"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export TMPDIR="$sandbox"
unset CY_SOCK
# The application's own watchers that would act on the home (Downloads) stay still, and the
# programs a test starts see a disk of 60 GB free of 250 GB, however full the machine's is (a
# nearly full one would offer its card, a window of its own).
export ROVUDOVA_TEST_RUNNER=1
export ROVUDOVA_TEST_DISK="60000000000 250000000000"
# Tests that need a session bus start their own; none may reach the developer's.
unset DBUS_SESSION_BUS_ADDRESS
# Nor the developer's desktop: a test that draws or uses the clipboard starts an X server of its
# own (and a D-Bus library finds no display to start a bus on); xdg-open and xdg-mime take their
# generic way, whatever desktop runs; Qt's look and scale are its own, not the developer's
# preferences.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION BROWSER
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_QUICK_CONTROLS_STYLE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_FONT_DPI
# ROVUDOVA_TEST_PRELOAD goes into LD_PRELOAD of the test program alone, not of this script's
# helpers. pam_wrapper, preloaded so, copies its stacks into a folder /tmp/pam.X, X one letter
# that every process preloading it on the machine picks from the same few, and two picking at
# the same moment may take one folder (and the loser removes it): so the test programs that
# preload it run one at a time on the machine, whichever checkout they come from, under the
# lock that ROVUDOVA_TEST_MACHINE_LOCK names.
if [ -n "${ROVUDOVA_TEST_PRELOAD:-}" ]; then
    set -- env LD_PRELOAD="$ROVUDOVA_TEST_PRELOAD" "$@"
    unset ROVUDOVA_TEST_PRELOAD
fi
if [ -n "${ROVUDOVA_TEST_MACHINE_LOCK:-}" ]; then
    set -- flock "/tmp/rovudova-test-$ROVUDOVA_TEST_MACHINE_LOCK.lock" "$@"
fi
"$@"
exit $?
