#!/usr/bin/env bash
# Builds the Debian package of Voldex with CPack: a Release build in build-package/, installed
# under /usr, packaged as build-package/voldex_VERSION_ARCH.deb. Prints the package's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --package

build="$root/build-package"
{
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLDEX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
    cmake --build "$build"
    rm -f "$build"/voldex_*.deb
    (cd "$build" && cpack -G DEB)
} >&2
ls "$build"/voldex_*.deb
