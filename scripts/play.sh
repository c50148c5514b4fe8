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
rm -f build/demo/demo_*.png
echo "No display found: running the headless demo (the bot plays level 1-1)."
# The demo plays on its own data folder, so it never touches the player's progress.
# It prints where its screenshots are.
status=0
build/fizzlark --headless --demo build/demo --data-dir build/demo/data --level 1-1 --autoplay "$@" || status=$?
# Exit 3 is a lost game: still a finished demo.
if [ "$status" -eq 3 ]; then
  status=0
fi
exit "$status"
