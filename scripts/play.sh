#!/usr/bin/env bash
# Builds the game and plays it: a window when there is a display, else a headless demo run whose
# screenshots are written to build/demo/. Extra arguments go to the game (see: fizzlark --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target fizzlark

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/fizzlark "$@"
fi
mkdir -p build/demo
echo "No display found: running the headless demo."
build/fizzlark --headless --demo build/demo "$@"
echo "Demo screenshots are in $(pwd)/build/demo/"
