#!/usr/bin/env bash
# Builds the Debian package of Voldex with CPack and prints the package's path.
#   scripts/package.sh         a Release build in build-package/, packaged as
#                              build-package/voldex_VERSION_ARCH.deb
#   scripts/package.sh BUILD   the tree BUILD as it is built (CI packages its normal tree: the
#                              same files and dependencies, with no build of its own)
# The package installs under /usr, CPack's prefix for a Debian package, whatever the tree's own.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --package

build="${1:-$root/build-package}"
{
    if (($# == 0)); then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOLDEX_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
        cmake --build "$build"
    fi
    rm -f "$build"/voldex_*.deb
    (cd "$build" && cpack -G DEB)
} >&2
ls "$build"/voldex_*.deb
