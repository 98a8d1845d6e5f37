#!/bin/sh
# Installs the Debian packages listed in scripts/packages.txt that are not installed yet.
# Quick and silent when everything is already there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
list="$here/packages.txt"

# Names that installed packages provide count as installed: a Node.js build that carries its
# own npm provides "npm", and installing Debian's npm over it would replace that Node.js.
provided=$(dpkg-query -W -f='${db:Status-Status} ${Provides}\n' 2>/dev/null \
    | sed -n 's/^installed //p' | tr ',' '\n' | sed -e 's/([^)]*)//g' -e 's/^ *//' -e 's/ *$//')

missing=""
for pkg in $(sed -e 's/#.*//' -e 's/(run)//' "$list"); do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = "installed" ] && continue
    printf '%s\n' "$provided" | grep -qx -- "$pkg" || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0

echo "install-deps: installing$missing"
if [ "$(id -u)" -eq 0 ]; then
    sudo=""
elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
else
    echo "install-deps: these packages are missing and neither root nor sudo is available:$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
