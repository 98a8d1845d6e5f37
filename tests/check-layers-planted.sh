#!/bin/sh
# scripts/check-layers.sh against small trees of its own: each case plants one use between two
# folders and says whether the check must pass (a use downward or within a folder) or fail (a use
# upward), and with which line.
set -u
check=${1:?usage: check-layers-planted.sh PATH/TO/check-layers.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/check-layers.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM

failures=0
# case: name | file under Rovudova/ | its text | expected: "pass" or the line the check prints
while IFS='|' read -r name file text expected; do
    [ -n "$name" ] || continue
    tree="$work/$name"
    mkdir -p "$tree/Rovudova/Support" "$tree/Rovudova/Vault" "$tree/Rovudova/App"
    : > "$tree/Rovudova/Support/Text.h"
    : > "$tree/Rovudova/App/AppRouter.h"
    printf 'qt_add_qml_module(rovudova_app URI Rovudova.App)\nadd_library(Rovudova::App ALIAS rovudova_app)\n' \
        > "$tree/Rovudova/App/CMakeLists.txt"
    printf 'add_library(Rovudova::Support ALIAS rovudova_support)\n' > "$tree/Rovudova/Support/CMakeLists.txt"
    mkdir -p "$(dirname "$tree/Rovudova/$file")"
    printf '%s\n' "$text" >> "$tree/Rovudova/$file"
    output=$("$check" "$tree" 2>&1)
    status=$?
    if [ "$expected" = pass ]; then
        [ $status -eq 0 ] || { echo "FAIL $name: expected to pass, got: $output"; failures=$((failures + 1)); }
    else
        if [ $status -eq 0 ] || ! printf '%s\n' "$output" | grep -qF "$expected"; then
            echo "FAIL $name: expected \"$expected\", got (status $status): $output"
            failures=$((failures + 1))
        fi
    fi
done <<'CASES'
include-down|App/AppRouter.cpp|#include "Support/Text.h"|pass
include-within|App/AppRouter.cpp|#include "App/AppRouter.h"|pass
include-up|Vault/VaultStore.cpp|#include "App/AppRouter.h"|Rovudova/Vault/VaultStore.cpp:1: includes App/AppRouter.h reaches up from Vault to App
include-up-relative|Vault/VaultStore.h|#include "../App/AppRouter.h"|Rovudova/Vault/VaultStore.h:1: includes App/AppRouter.h reaches up from Vault to App
qml-import-up|Support/Probe.qml|import Rovudova.App|Rovudova/Support/Probe.qml:1: imports Rovudova.App reaches up from Support to App
link-down|App/Sub/CMakeLists.txt|target_link_libraries(x PRIVATE Rovudova::Support)|pass
link-up|Vault/CMakeLists.txt|target_link_libraries(rovudova_vault PRIVATE Rovudova::App)|Rovudova/Vault/CMakeLists.txt:1: links Rovudova::App reaches up from Vault to App
unknown-folder|Attic/Old.h||Rovudova/Attic/: a folder the layer order does not name
CASES

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "check-layers: every planted case answered as expected"
