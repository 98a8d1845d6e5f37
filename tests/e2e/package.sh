#!/bin/sh
# `make deb` on the build as it stands (nothing is built again): the package is made, lintian
# finds no error in it, and it holds what a user's machine needs, with nothing of the build
# tree in its files. Arguments: the source folder and the build folder.
set -eu
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make -s -C "$source" -o build deb BUILD="$build" DEB_DIR="$work" DEB_WORK="$work/cpack" > "$work/make.log" 2>&1 \
    || { cat "$work/make.log"; exit 1; }
package=$(ls "$work"/rovudova_*.deb)

fail() { echo "package.sh: $*" >&2; exit 1; }
depends=$(dpkg-deb -f "$package" Depends)
for needed in zsh qml6-module-qtquick-controls libqt6sql6-sqlite desktop-file-utils libqt6core6 libssl3 libpam0g; do
    printf '%s\n' "$depends" | tr ',' '\n' | grep -q "^ *$needed\( (.*)\)\? *$" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -I "$package" conffiles)" = "/etc/pam.d/rovudova" ] || fail "the PAM service is not a conffile"

dpkg-deb -x "$package" "$work/root"
for file in usr/bin/rovudova usr/bin/rovudova-cloud usr/libexec/rovudova/rovudova-app usr/libexec/rovudova/cy \
            usr/libexec/rovudova/cy-mcp usr/libexec/rovudova/rovudova-browser-relay usr/share/rovudova/browser-extension/manifest.json etc/pam.d/rovudova \
            usr/share/icons/hicolor/256x256/apps/com.zureriziv.rovudova.png usr/share/doc/rovudova/copyright; do
    [ -f "$work/root/$file" ] || fail "$file is missing"
done
version=$(dpkg-deb -f "$package" Version)
zcat "$work/root/usr/share/doc/rovudova/changelog.gz" | head -n 1 | grep -q "^rovudova ($version) " \
    || fail "packaging/changelog has no entry for $version at its top"
grep -qx 'Exec=/usr/bin/rovudova %u' "$work/root/usr/share/applications/com.zureriziv.rovudova.desktop" \
    || fail "the desktop entry does not start /usr/bin/rovudova"
for tree in "$build" "$source"; do
    if grep -rlF "$tree" "$work/root"; then fail "these files name $tree"; fi
done
echo "package.sh: $(basename "$package") is sound"
