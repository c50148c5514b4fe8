#!/usr/bin/env bash
# Screenshots the opening of every quest level (the grid in place, before the first shot) and tiles them
# into one picture, a stage to a row: build/level-contact-sheet.png. A designer's look at the campaign.
#   scripts/level-contact-sheet.sh [BUILD_DIR]      (default build; FIZZLARK_JOBS caps parallel games, 4)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
jobs=${FIZZLARK_JOBS:-4}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" -j"$jobs" --target fizzlark assets level_contact_sheet >/dev/null

shots="$BUILD/level-openings"
rm -rf "$shots"
mkdir -p "$shots"
levels=()
for s in 1 2 3 4; do
  for l in 1 2 3 4 5 6 7 8 9 10; do
    levels+=("$s-$l")
  done
done

opening() {
  local level=$1 build=$2 dir=$3
  local work="$dir/$level"
  mkdir -p "$work"
  # The level notice waits for a tap; the picture is taken the moment play begins, before any lesson.
  printf 'until popup=109 10\nwait 2.2\ntap 240 400\nuntil status=play 10\nscreenshot %s\nquit\n' \
    "$dir/$level.png" >"$work/script.txt"
  if ! "$build/fizzlark" --headless --size 480x800 --report-url "" --data-dir "$work/data" --seed 1 \
    --level "$level" --script "$work/script.txt" >/dev/null 2>"$work/stderr.txt"; then
    echo "$level: the opening could not be taken (see $work/stderr.txt)" >&2
  fi
}
export -f opening
printf '%s\n' "${levels[@]}" | xargs -P "$jobs" -I{} bash -c 'opening "$@"' _ {} "$BUILD" "$shots"

pictures=()
for level in "${levels[@]}"; do
  pictures+=("$shots/$level.png")
done
"$BUILD/tools/levels/level_contact_sheet" "$BUILD/level-contact-sheet.png" 10 2 "${pictures[@]}"
