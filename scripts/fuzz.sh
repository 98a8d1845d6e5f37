#!/bin/sh
# `make fuzz`: builds every fuzz target with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own, then runs each for FUZZ_SECONDS
# (default 60) from its committed corpus. New inputs go to <build>/fuzz-corpus/<target>/ (merge
# the useful ones into fuzz/corpus/ with -merge=1); a finding stops the run, its input saved in
# <build>/fuzz-findings/. FUZZ_TARGETS picks targets (names without "fuzz_"), FUZZ_JOBS runs
# that many at once. An input that takes longer than FUZZ_TIMEOUT seconds (default 1) is a
# finding; on a busy machine raise it, and time a timeout's input alone before believing it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$here/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
# clang 14 cannot emit the function-type check of UBSan together with the fuzzer's coverage in
# coroutines ("Cannot represent a difference across sections"); `make sanitize` leaves it out too.
flags="-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer"
launcher=$(command -v ccache || true)

targets=${FUZZ_TARGETS:-$(ls "$here/fuzz/targets" | sed -n 's/\.cpp$//p')}
mkdir -p "$build/fuzz-findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# Targets that write files (the settings, the agent bridge's access log) flush them to disk at
# every input; in memory they run a hundred times faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

run_one() {
    name=$1
    work="$build/fuzz-corpus/$name"
    mkdir -p "$work"
    log="$build/fuzz-findings/$name.log"
    # Every run in a throwaway home, as the tests: a target never sees the developer's files.
    if "$here/tests/isolated.sh" "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-1}" -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$name-" \
        "$work" "$here/fuzz/corpus/$name" > "$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
        added=$(sed -n 's/^stat::new_units_added: *//p' "$log")
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
        printf '%-16s ok: %s runs, %s exec/s, %s new inputs, %s\n' "$name" "$runs" "$speed" "$added" "$cov"
    else
        printf '%-16s FINDING: see %s and %s/fuzz-findings/%s-*\n' "$name" "$log" "$build" "$name"
        return 1
    fi
}

# A single target, for the parallel runs below.
if [ "${1:-}" = "--one" ]; then
    run_one "$2"
    exit $?
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DROVUDOVA_FUZZ=ON \
    ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher -DCMAKE_C_COMPILER_LAUNCHER=$launcher} \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target fuzzers -j "${JOBS:-$(nproc)}"

status=0
if [ "$jobs" -le 1 ]; then
    for name in $targets; do run_one "$name" || status=1; done
else
    # One process per target, at most $jobs at once (a shell's own job list cannot be counted
    # from a command substitution, which runs in a subshell).
    printf '%s\n' $targets | xargs -P "$jobs" -n 1 "$here/scripts/fuzz.sh" --one || status=1
fi
exit $status
