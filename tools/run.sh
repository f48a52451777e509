#!/usr/bin/env bash
# Builds the program, creates the blank databases in the default folder when
# they are missing, and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRD_TESTS=OFF -DRD_BENCH=OFF >/dev/null
cmake --build "$build" --target reportdesk makedatabases
data="${XDG_DATA_HOME:-$HOME/.local/share}/Velmora"
"$build/bin/makedatabases" "$data/Database" "$data/Report Templates"
exec "$build/bin/reportdesk"
