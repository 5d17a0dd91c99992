#!/usr/bin/env bash
# Checks the Debian packages scripts/release builds from debian/: lintian finds no error in
# them; dpkg installs them into an empty root; and a host (tests/consumer) builds against that
# root with pkg-config and with CMake's find_package, and runs on the installed library.
#   check_packages.sh DIRECTORY    (the directory that holds libvelmora1_*.deb,
#                                   libvelmora-dev_*.deb and velmora_*.deb)
set -euo pipefail
packages=$(cd "$1" && pwd)
consumer=$(cd "$(dirname "$0")/../consumer" && pwd)
debs=("$packages"/libvelmora1_*.deb "$packages"/libvelmora-dev_*.deb "$packages"/velmora_*.deb)
for deb in "${debs[@]}"; do
    [ -f "$deb" ] || { echo "no package $deb" >&2; exit 1; }
done

# lintian prints its findings; an error among them fails.
lintian --fail-on error "${debs[@]}"
echo "lintian: no error in $(basename -a "${debs[@]}" | tr '\n' ' ')"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The root holds only these packages: their own dependencies (libc6, libstdc++6) are the
# system's, which the host below runs on. dpkg insists on finding ldconfig and
# start-stop-daemon, which a user's PATH need not reach, and a user other than root runs it
# under fakeroot.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(fakeroot)
PATH="$PATH:/usr/sbin:/sbin" "${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-depends -i "${debs[@]}" \
    > "$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; exit 1; }
installed=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package} ${db:Status-Status}\n')
if [ "$(grep -c ' installed$' <<< "$installed")" -ne 3 ]; then
    printf 'dpkg did not install the three packages:\n%s\n' "$installed" >&2
    exit 1
fi
libdir=$(dirname "$(find "$root/usr/lib" -name 'libvelmora.so.1' | head -n 1)")
"$root/usr/bin/velmora" --version > /dev/null
echo "velmora: the installed tool runs"
# The rules page is where the tool's SARIF logs send a reader: uncompressed, at that address.
printf '{"Domain": 1}' > "$work/settings.json"
rules_uri=$("$root/usr/bin/velmora" check --format sarif "$work/settings.json" 2>/dev/null |
    grep -o '"helpUri": *"file://[^"#]*' | head -n 1 | sed 's/.*"file:\/\///') || true
[ -n "$rules_uri" ] && [ -f "$root$rules_uri" ] || {
    echo "velmora: the rules page its SARIF logs name (${rules_uri:-none}) is not in the package" >&2
    exit 1
}
echo "velmora: the rules page its SARIF logs name is installed at $rules_uri"

run_host() {
    local name=$1 host=$2 out
    if ! out=$(LD_LIBRARY_PATH=$libdir "$host" 2>&1) || [[ "$out" != *"all answers as expected"* ]]; then
        printf '%s: the host fails\n%s\n' "$name" "$out" >&2
        exit 1
    fi
    # The host found the installed library, not another one.
    if ! LD_LIBRARY_PATH=$libdir ldd "$host" | grep -qF "$libdir/libvelmora.so.1"; then
        echo "$name: the host does not load $libdir/libvelmora.so.1" >&2
        exit 1
    fi
    echo "$name: the host built against the installed packages runs"
}

# pkg-config, from the root's own pkgconfig directory only.
cp "$consumer/main.cpp" "$work/host.cpp"
flags=$(PKG_CONFIG_LIBDIR="$libdir/pkgconfig" pkg-config --cflags --libs velmora)
# shellcheck disable=SC2086  # pkg-config's flags are words
g++ -std=c++17 "$work/host.cpp" $flags -o "$work/host-pkgconfig"
run_host pkg-config "$work/host-pkgconfig"

# CMake, with the root's /usr as the prefix it searches.
cmake -S "$consumer" -B "$work/cmake" -G Ninja "-DCMAKE_PREFIX_PATH=$root/usr" > "$work/cmake.log" 2>&1 &&
    cmake --build "$work/cmake" >> "$work/cmake.log" 2>&1 || { cat "$work/cmake.log" >&2; exit 1; }
run_host cmake "$work/cmake/consumer"
