#!/bin/sh
# `make sanitize`: the unit tests of the pure-logic libraries (support, vault model, detection,
# agent files, the MCP and cy protocols, the leak scanner's file search) and of the cy and
# cy-mcp helpers, built with clang under AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of their own, and run. The tests are those added with SANITIZE
# (rovudova_add_test), which this build labels `sanitize`.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SANITIZE_BUILD:-$here/build-sanitize}
# clang 14 cannot emit UBSan's function-type check in coroutines ("Cannot represent a difference
# across sections"); the libraries these tests link hold coroutines (the dialogs, the agent files).
flags="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=$(command -v ccache || true)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DROVUDOVA_SANITIZE=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher -DCMAKE_C_COMPILER_LAUNCHER=$launcher} \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
# Each test is the program of its name.
tests=$(ctest --test-dir "$build" -N -L '^sanitize$' | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$tests" ] || { echo "sanitize: no test carries the label sanitize" >&2; exit 1; }
# shellcheck disable=SC2086
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target $tests

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" -L '^sanitize$'
