#!/bin/bash
# compare-peer.sh [--goals]: Rovudova beside Debian's KeePassXC on one private Xvfb display,
# each over 1,000 entries, its window open and unlocked: the time from the start to a mapped
# window, then, after a rest, the memory each holds (PSS, RSS) and its threads. Rovudova runs
# once per Qt Quick renderer that stands here: its default (Qt Quick's software renderer),
# OpenGL (under Xvfb that is Mesa's llvmpipe), and Vulkan where a Vulkan driver is installed.
# Prints the figures and their ratios; with --goals the two goal rows go to the goals table of
# `make bench` (ROVUDOVA_BENCH_GOALS).
#
# Installs nothing. Without keepassxc or Xvfb it says which Debian package to install and, with
# --goals, reports the rows as not measured. Every program runs in a throwaway home with its
# own settings and no session bus: nothing of the user's is read or changed.
#
# BUILD (build), PEER_ENTRIES (1000), PEER_RUNS (3 starts of each, the median kept) and
# PEER_REST_SECONDS (10, the rest before the memory is read) change the run.
set -euo pipefail
cd "$(dirname "$0")/.."

goals=false
[ "${1:-}" = --goals ] && goals=true
BUILD=${BUILD:-build}
ENTRIES=${PEER_ENTRIES:-1000}
RUNS=${PEER_RUNS:-3}
REST=${PEER_REST_SECONDS:-10}
APP=$BUILD/bin/rovudova-app
UIHOST=$BUILD/tests/rovudova-uihost
SEED=$BUILD/bench/bench-seed

memoryRow="idle memory (PSS), $ENTRIES keys, window open and unlocked"
startRow="start to a mapped window, $ENTRIES keys"

# A goals-table row: what, measured, goal, ratio, verdict, note (bench/BenchGoals.h's columns).
row() {
    $goals && [ -n "${ROVUDOVA_BENCH_GOALS:-}" ] && printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >> "$ROVUDOVA_BENCH_GOALS"
    return 0
}

notMeasured() {
    echo "compare-peer: $1" >&2
    row "$memoryRow" - "≤ 1.00 × keepassxc" - "NOT MEASURED" "$1"
    row "$startRow" - "≤ 1.00 × keepassxc" - "NOT MEASURED" "$1"
    exit 0
}

command -v Xvfb > /dev/null || notMeasured "no Xvfb: install the Debian package xvfb"
command -v keepassxc > /dev/null && command -v keepassxc-cli > /dev/null \
    || notMeasured "no keepassxc: install the Debian package keepassxc (apt-get install keepassxc) to compare"
command -v xdotool > /dev/null || notMeasured "no xdotool: install the Debian package xdotool"
for program in "$APP" "$UIHOST" "$SEED"; do
    [ -x "$program" ] || notMeasured "$program is not built: run make first"
done

work=$(mktemp -d /tmp/compare-peer.XXXXXX)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2> /dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The display: Xvfb picks a free number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
started+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || notMeasured "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(cat "$work/display")

# The command words of a minimal environment in a home of its own, which is made.
environment() {
    local home=$1
    mkdir -p "$home/.config" "$home/.local/share" "$home/runtime"
    chmod 700 "$home/runtime"
    echo env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$display" LANG=C.UTF-8
}

# Rovudova's home: the benchmarks' vault of ENTRIES keys, sealed by the UI host with a key
# file, which the application then reads as its recorded key store; no unlock asked.
rovudovaHome=$work/rovudova
environment "$rovudovaHome" > /dev/null
data=$rovudovaHome/.local/share/Rovudova
config=$rovudovaHome/.config/Rovudova
mkdir -p "$data" "$config"
"$SEED" "$ENTRIES" > "$work/seed.json"
$(environment "$work/uihost") QT_QPA_PLATFORM=offscreen "$(realpath "$UIHOST")" --data-dir "$data" --config-dir "$work/uihost-config" --approve allow \
    --seed "$work/seed.json" < /dev/null > /dev/null 2> "$work/uihost.log" \
    || notMeasured "the UI host could not write the vault: $(tail -3 "$work/uihost.log")"
rm -f "$data/rovudova.lock" "$data/instance.sock"
mv "$data/vault.key" "$config/vault.key"
printf '{"values": {"vaultKeyBackend": {"type": "text", "value": "file"}, "requireUnlock": {"type": "bool", "value": false}, "quickGuideSeen": {"type": "bool", "value": true}}}\n' \
    > "$config/settings.json"

# KeePassXC's home: a database of ENTRIES entries imported from KeePass XML (titles, user
# names, passwords, notes and URLs like the vault's), opened with its password on stdin.
keepassHome=$work/keepassxc
environment "$keepassHome" > /dev/null
python3 - "$ENTRIES" > "$work/entries.xml" << 'EOF'
import base64, random, sys, uuid
from xml.sax.saxutils import escape
count = int(sys.argv[1])
rng = random.Random(42)
alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"
def uid():
    return base64.b64encode(uuid.UUID(int=rng.getrandbits(128)).bytes).decode()
def string(key, value, protect=False):
    attr = ' ProtectInMemory="True"' if protect else ""
    return f"<String><Key>{key}</Key><Value{attr}>{escape(value)}</Value></String>"
print('<?xml version="1.0" encoding="utf-8" standalone="yes"?>')
print("<KeePassFile><Meta><Generator>compare-peer</Generator></Meta><Root><Group>"
      f"<UUID>{uid()}</UUID><Name>Root</Name>")
providers = ["openai", "anthropic", "github", "aws", "stripe", "other"]
for i in range(count):
    provider = providers[i % len(providers)]
    value = "".join(rng.choice(alphabet) for _ in range(40 + i % 60))
    print(f"<Entry><UUID>{uid()}</UUID>" + string("Title", f"Key {provider} number {i}")
          + string("UserName", f"dev{i}@example.com") + string("Password", value, True)
          + string("URL", f"https://app{i}.example.com")
          + string("Notes", "Used for staging, rotated every quarter." if i % 4 == 0 else "") + "</Entry>")
print("</Group></Root></KeePassFile>")
EOF
printf 'compare-peer\ncompare-peer\n' | $(environment "$keepassHome") keepassxc-cli import -q -p -t 100 \
    "$work/entries.xml" "$keepassHome/entries.kdbx" > /dev/null 2> "$work/import.log" \
    || notMeasured "keepassxc-cli could not import the entries: $(tail -3 "$work/import.log")"

now() { echo "${EPOCHREALTIME/./}"; }

# One start: the milliseconds to a mapped window of the program, then its PSS and RSS in kB and
# its threads after the rest, as "ms pss rss threads". $1 is a label, the rest the command
# (env executes the program in its own place, so $! is the program); keepassxc reads its
# database's password on standard input.
startOnce() {
    local label=$1
    shift
    local begin pid
    begin=$(now)
    "$@" <<< compare-peer > "$work/$label.log" 2>&1 &
    pid=$!
    started+=("$pid")
    local mapped=""
    for _ in $(seq 3000); do
        if DISPLAY=$display xdotool search --onlyvisible --pid "$pid" > /dev/null 2>&1; then
            mapped=$(now)
            break
        fi
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.005
    done
    if [ -z "$mapped" ]; then
        echo "compare-peer: $label showed no window; its log:" >&2
        tail -5 "$work/$label.log" >&2
        return 1
    fi
    sleep "$REST"
    local pss rss threads
    pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup")
    rss=$(awk '/^Rss:/ { print $2 }' "/proc/$pid/smaps_rollup")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2> /dev/null || true
    echo "$(((mapped - begin) / 1000)) $pss $rss $threads"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# RUNS starts of one program; prints "ms pss rss threads", each the median.
measure() {
    local label=$1
    shift
    : > "$work/$label.runs"
    for _ in $(seq "$RUNS"); do
        startOnce "$label" "$@" >> "$work/$label.runs" || return 1
    done
    local column
    for column in 1 2 3 4; do awk -v c=$column '{ print $c }' "$work/$label.runs" | median; done | paste -sd ' '
}

keepassCommand=($(environment "$keepassHome") keepassxc --pw-stdin "$keepassHome/entries.kdbx")
rovudovaCommand=($(environment "$rovudovaHome") "$(realpath "$APP")")

renderers=("default (software)|" "OpenGL|QSG_RHI_BACKEND=opengl")
if ls /usr/share/vulkan/icd.d/*.json > /dev/null 2>&1; then
    renderers+=("Vulkan|QSG_RHI_BACKEND=vulkan")
fi

echo "display $display, $ENTRIES entries each, $RUNS starts each (medians), memory read after ${REST} s at rest"
read -r peerMs peerPss peerRss peerThreads < <(measure keepassxc "${keepassCommand[@]}") \
    || notMeasured "keepassxc did not start on Xvfb"
megabytes() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1000 }'; }
printf '%-36s start %5d ms  PSS %7s MB  RSS %7s MB  %3d threads\n' "keepassxc" "$peerMs" \
    "$(megabytes "$peerPss")" "$(megabytes "$peerRss")" "$peerThreads"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" 'BEGIN { print (r <= 1 ? "meets" : "MISSES") }'; }

for renderer in "${renderers[@]}"; do
    name=${renderer%%|*}
    setting=${renderer#*|}
    command=("${rovudovaCommand[@]}")
    [ -n "$setting" ] && command=("${command[@]:0:2}" "$setting" "${command[@]:2}")
    label="rovudova-${name%% *}"
    if ! read -r ms pss rss threads < <(measure "$label" "${command[@]}"); then
        echo "compare-peer: Rovudova did not start with the $name renderer" >&2
        [ -z "$setting" ] && notMeasured "Rovudova did not start on Xvfb"
        continue
    fi
    pssRatio=$(ratio "$pss" "$peerPss")
    rssRatio=$(ratio "$rss" "$peerRss")
    startRatio=$(ratio "$ms" "$peerMs")
    printf '%-36s start %5d ms  PSS %7s MB  RSS %7s MB  %3d threads   PSS %s×, RSS %s×, start %s× keepassxc\n' \
        "Rovudova, $name renderer" "$ms" "$(megabytes "$pss")" "$(megabytes "$rss")" "$threads" \
        "$pssRatio" "$rssRatio" "$startRatio"
    if [ -z "$setting" ]; then
        row "$memoryRow" "$pssRatio × keepassxc" "≤ 1.00 × keepassxc" "$pssRatio" "$(verdict "$pssRatio")" \
            "$((pss / 1000)) MB against $((peerPss / 1000)) MB, RSS ${rssRatio}×, $threads threads to $peerThreads, default renderer"
        row "$startRow" "$startRatio × keepassxc" "≤ 1.00 × keepassxc" "$startRatio" "$(verdict "$startRatio")" \
            "$ms ms against $peerMs ms on one Xvfb"
    else
        row "$memoryRow, $name renderer" "$pssRatio × keepassxc" "≤ 1.00 × keepassxc" "$pssRatio" "$(verdict "$pssRatio")" \
            "$((pss / 1000)) MB against $((peerPss / 1000)) MB, RSS ${rssRatio}×, $threads threads to $peerThreads"
    fi
done
