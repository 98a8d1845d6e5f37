#!/bin/sh
# Prints the goals `make bench` measured (bench/BenchGoals.h writes one tab-separated row per
# goal: what, measured, goal, ratio, verdict, note) as one table, misses and rows not measured
# counted at its foot.
set -eu
goals=${1:?usage: bench-goals.sh GOALS.tsv}
[ -s "$goals" ] || { echo "bench-goals: no goal was measured" >&2; exit 0; }
echo
echo "== goals (ratio = measured / goal, or goal / measured for a rate: at most 1 meets)"
awk -F '\t' '
    # Characters, not bytes: the rows hold arrows and "≤".
    function width(text, copy) { copy = text; gsub(/[\200-\277]/, "", copy); return length(copy) }
    function pad(text, size) { while (width(text) < size) text = text " "; return text }
    { what[NR] = $1; measured[NR] = $2; goal[NR] = $3; ratio[NR] = $4; verdict[NR] = $5; note[NR] = $6
      if (width($1) > w1) w1 = width($1); if (width($2) > w2) w2 = width($2); if (width($3) > w3) w3 = width($3)
      if ($5 == "MISSES") missed++; else if ($5 != "meets") unmeasured++ }
    END {
        for (i = 1; i <= NR; i++)
            printf "%s  %s  %s  %6s  %-12s %s\n", pad(what[i], w1), pad(measured[i], w2), pad(goal[i], w3), ratio[i], verdict[i], note[i]
        printf "%d goals: %d met, %d missed, %d not measured\n", NR, NR - missed - unmeasured, missed + 0, unmeasured + 0
    }' "$goals"
