#!/usr/bin/env bash
# Checks that the shipped binaries carry the hardening of cmake/VelmoraHardening.cmake, read by
# tools that know nothing of how they were built.
#   check_hardening.sh linux LIBRARY TOOL    Debian's hardening-check on both (PIE, stack
#                                            protector, fortified calls, RELRO, BIND_NOW), and
#                                            readelf for a non-executable stack
#   check_hardening.sh win32|win64 DLL EXE   the PE headers' DllCharacteristics, by objdump -p
set -euo pipefail
platform=$1
shift
failed=0
case $platform in
    linux)
        for binary in "$@"; do
            # Control-flow protection (-fcf-protection) is not among what the build asks for.
            options=(--nocfprotection)
            if ! report=$(hardening-check "${options[@]}" "$binary"); then
                printf '%s\n' "$report" >&2
                failed=1
            fi
            if readelf -lW "$binary" | grep -E '^ *GNU_STACK' | grep -q 'RWE'; then
                echo "$binary: its stack is executable" >&2
                failed=1
            fi
        done
        ;;
    win32 | win64)
        tools=i686-w64-mingw32-
        wanted=(DYNAMIC_BASE NX_COMPAT)
        if [ "$platform" = win64 ]; then
            tools=x86_64-w64-mingw32-
            wanted+=(HIGH_ENTROPY_VA)
        fi
        for binary in "$@"; do
            flags=$("${tools}objdump" -p "$binary" |
                sed -n '/^DllCharacteristics/,/^[A-Z]/p' | sed -n 's/^[[:space:]]\+\([A-Z_]\+\)$/\1/p')
            for flag in "${wanted[@]}"; do
                if ! grep -qx "$flag" <<< "$flags"; then
                    echo "$binary: no $flag in its DllCharacteristics ($(echo $flags))" >&2
                    failed=1
                fi
            done
        done
        ;;
    *)
        echo "check_hardening.sh: unknown platform $platform" >&2
        exit 2
        ;;
esac
[ $failed -eq 0 ] || exit 1
echo "$platform: $* hardened"
