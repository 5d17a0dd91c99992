#!/usr/bin/env bash
# scripts/demo on a machine without a desktop that has xdg-utils: with no DISPLAY, no
# WAYLAND_DISPLAY and no BROWSER, the demo shows the address each page would open, and never
# starts the installed xdg-open (here one that records whether it ran).
#   check_demo.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s/started"\n' "$fake" > "$fake/xdg-open"
chmod +x "$fake/xdg-open"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u BROWSER PATH="$fake:$PATH" \
    "$source_dir/scripts/demo" 0x0409 3 2>&1) || { printf '%s\n' "$out" >&2; exit 1; }
expected='Handed to the browser: https://www.example.com/go?pid=1001&a=dp&v=2.5.14'
if ! grep -qxF "$expected" <<< "$out"; then
    printf 'the demo does not show the address:\n%s\n' "$out" >&2
    exit 1
fi
if [ -e "$fake/started" ]; then
    echo "the demo started the installed xdg-open without a desktop: $(cat "$fake/started")" >&2
    exit 1
fi
echo "without a desktop the demo shows: ${expected#Handed to the browser: }"
