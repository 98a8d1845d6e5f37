#!/bin/sh
# Folder = layer. Fails when a folder of Rovudova/ uses a folder above it: a C++ #include, a QML
# `import Rovudova.…` of a module that lives there, or a CMake link to a Rovudova:: target defined
# there. Run by `make test` (CTest's check_layers); HACKING.md's map holds the same order.
#
# The layers, bottom to top. A folder uses itself and the folders listed before it; never one
# listed after it.
LAYERS="
Support
Platform
Cloud
Core
Model
Detection
Vault
DesignSystem
Sync
Suggestions
Watchers
Agent
Scanner
App
Screens
Application
"
# Uses that a landing step still has to remove, one "file -> folder" a line. Empty once the
# layers hold.
PENDING="
"

set -eu
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
LAYERS="$LAYERS" PENDING="$PENDING" exec python3 - "$root" <<'EOF'
import os, re, sys

root = sys.argv[1]
src = os.path.join(root, 'Rovudova')
layers = os.environ['LAYERS'].split()
rank = {name: i for i, name in enumerate(layers)}
pending = {tuple(p.strip() for p in line.split('->')) for line in os.environ['PENDING'].splitlines()
           if '->' in line}

def layer_of(path):
    """The layer of a path relative to Rovudova/, or None."""
    return path.split('/')[0] if path.split('/')[0] in rank else None

problems = []
folders = {d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))}
for d in sorted(folders - set(rank)):
    problems.append('Rovudova/%s/: a folder the layer order does not name' % d)

files = []
for dirpath, dirnames, filenames in os.walk(src):
    dirnames.sort()
    for n in sorted(filenames):
        files.append(os.path.relpath(os.path.join(dirpath, n), src))

# QML modules: URI -> folder, from the CMake files that declare them.
uris = {}
# Rovudova:: targets -> folder.
aliases = {}
for f in files:
    if os.path.basename(f) != 'CMakeLists.txt':
        continue
    text = open(os.path.join(src, f), encoding='utf-8').read()
    for m in re.finditer(r'\bURI\s+(Rovudova(?:\.\w+)+)', text):
        uris[m.group(1)] = os.path.dirname(f)
    for m in re.finditer(r'add_library\(\s*(Rovudova::\w+)\s+ALIAS', text):
        aliases[m.group(1)] = os.path.dirname(f)

def check(f, line, what, used, name=None):
    mine, theirs = layer_of(f), layer_of(used)
    if mine is None or theirs is None or mine == theirs:
        return
    if rank[theirs] > rank[mine] and (f, theirs) not in pending:
        problems.append('Rovudova/%s:%d: %s %s reaches up from %s to %s'
                        % (f, line, what, name or used, mine, theirs))

include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
qml_import = re.compile(r'^\s*import\s+(Rovudova(?:\.\w+)+)')
for f in files:
    path = os.path.join(src, f)
    if f.endswith(('.h', '.hpp', '.cpp', '.cc', '.inc')):
        for n, text in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
            m = include.match(text)
            if not m:
                continue
            inc = m.group(1)
            local = os.path.normpath(os.path.join(os.path.dirname(f), inc))
            if os.path.exists(os.path.join(src, local)):
                check(f, n, 'includes', local)
            elif os.path.exists(os.path.join(src, inc)):
                check(f, n, 'includes', inc)
    elif f.endswith('.qml'):
        for n, text in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
            m = qml_import.match(text)
            if m and m.group(1) in uris:
                check(f, n, 'imports', uris[m.group(1)], m.group(1))
    elif os.path.basename(f) == 'CMakeLists.txt':
        for n, text in enumerate(open(path, encoding='utf-8'), 1):
            if re.search(r'add_library\(\s*Rovudova::\w+\s+ALIAS', text):
                continue
            for m in re.finditer(r'Rovudova::\w+', text.split('#')[0]):
                if m.group(0) in aliases:
                    check(f, n, 'links', aliases[m.group(0)], m.group(0))

if problems:
    print('\n'.join(problems))
    print('check-layers: %d use(s) against the order of the layers (scripts/check-layers.sh, HACKING.md)'
          % len(problems))
    sys.exit(1)
print('check-layers: %d folders in %d layers, no use reaches up' % (len(folders), len(layers)))
EOF
