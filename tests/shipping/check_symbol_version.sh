#!/usr/bin/env bash
# Checks that the Linux library's one export carries the version node VELMORA_1.0 (src/velmora.map):
# readelf --dyn-syms must show it as NAME@@VELMORA_1.0 and define nothing else but the node.
#   check_symbol_version.sh LIBRARY
set -euo pipefail
library=$1
export_name=_ZN8QNCommon17GetLinkManagerObjEv
# Global and weak symbols the library defines (not UND), with their versions.
defined=$(readelf --dyn-syms -W "$library" |
    awk '$5 != "LOCAL" && $7 != "UND" && $8 != "" && NR > 3 { print $8 }' | LC_ALL=C sort)
expected=$(printf '%s\n' VELMORA_1.0 "$export_name@@VELMORA_1.0" | LC_ALL=C sort)
if [ "$defined" != "$expected" ]; then
    printf '%s defines:\n%s\nexpected:\n%s\n' "$library" "$defined" "$expected" >&2
    exit 1
fi
echo "$library: $export_name@@VELMORA_1.0, nothing else"
