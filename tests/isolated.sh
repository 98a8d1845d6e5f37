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
# The application's own watchers that would act on the home (Downloads) stay still.
export ROVUDOVA_TEST_RUNNER=1
# Tests that need a session bus start their own; none may reach the developer's.
unset DBUS_SESSION_BUS_ADDRESS
"$@"
exit $?
