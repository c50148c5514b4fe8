#!/usr/bin/env bash
# Builds the Release type (the game, its tools, every test and benchmark) with -Werror, and plays one level
# with the bot in it: what an optimised build can break that the sanitizer build of scripts/test.sh does not
# (warnings only the optimiser sees, code that behaves differently once optimised). The suite itself runs
# once, in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${FIZZLARK_JOBS:-$(nproc)}
BUILD=${FIZZLARK_RELEASE_BUILD:-build-release}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$jobs"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$BUILD/fizzlark" --headless --report-url '' --data-dir "$data" \
  --level 1-1 --autoplay --seed 5 | tail -1 | grep '^result=win level=1-1 ' ||
  { echo "build-release: the Release game did not win level 1-1 with the bot"; exit 1; }
