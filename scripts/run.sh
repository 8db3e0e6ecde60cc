#!/usr/bin/env bash
# Installs what is missing, builds Voldex and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target voldex voldex-cli
exec "$root/build/app/voldex"
