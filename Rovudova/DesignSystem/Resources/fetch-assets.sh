#!/bin/sh
# Fetches the fonts and symbols again from the npm registry, at the versions pinned in
# package-lock.json, and copies what the application carries into Fonts/ and Symbols/.
# Run it by hand after changing a version or adding a line to Symbols/symbols.txt, then
# commit the result; the build only reads the committed files and never reaches the network.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/rovudova-assets.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

cp "$here/package.json" "$here/package-lock.json" "$work/"
(cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
modules="$work/node_modules"

# Fonts, named after the PostScript name of their face.
fonts="$modules/@expo-google-fonts"
copy_font() { # package folder file PostScript-name
    cp "$fonts/$1/$2/$(echo "$1" | sed 's/-\([a-z]\)/\U\1/g; s/^\([a-z]\)/\U\1/')_$2.ttf" "$here/Fonts/$3.ttf"
}
rm -f "$here"/Fonts/*.ttf
copy_font be-vietnam-pro 400Regular BeVietnamPro-Regular
copy_font be-vietnam-pro 500Medium BeVietnamPro-Medium
copy_font be-vietnam-pro 600SemiBold BeVietnamPro-SemiBold
copy_font be-vietnam-pro 700Bold BeVietnamPro-Bold
copy_font unbounded 600SemiBold Unbounded-SemiBold
copy_font unbounded 700Bold Unbounded-Bold
cp "$fonts/be-vietnam-pro/LICENSE_FONT" "$here/Fonts/OFL-BeVietnamPro.txt"
cp "$fonts/unbounded/LICENSE_FONT" "$here/Fonts/OFL-Unbounded.txt"

# Symbols: exactly the files the table names.
symbols="$modules/@material-symbols/svg-400/rounded"
rm -f "$here"/Symbols/*.svg
sed -e 's/#.*//' "$here/Symbols/symbols.txt" | while read -r name file; do
    [ -n "$name" ] || continue
    if [ ! -f "$symbols/$file.svg" ]; then
        echo "fetch-assets: no Material Symbols file \"$file\" for \"$name\"" >&2
        exit 1
    fi
    cp "$symbols/$file.svg" "$here/Symbols/$file.svg"
done
cp "$modules/@material-symbols/svg-400/LICENSE" "$here/Symbols/LICENSE"

echo "fetch-assets: fonts and symbols updated in $here"
