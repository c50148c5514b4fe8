#!/usr/bin/env bash
# Plays every quest level with the solver bot under many seeds, headless, in parallel, and prints the
# wall time of the whole sweep with the mean per run: the start-up and simulation cost of a headless game.
#
#   tools/perf/autoplay_sweep.sh [BINARY] [SEEDS] [JOBS] [BATCH]
#
# BINARY defaults to build/fizzlark, SEEDS to 25 (seeds 1..SEEDS), JOBS to 15. BATCH 1 (the default)
# starts a process a game; BATCH seeds plays all of a level's seeds in one process (--seeds 1-SEEDS),
# as the level checker does. Under /usr/bin/time the user+sys figure is the sweep's CPU.
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/fizzlark}
seeds=${2:-25}
jobs=${3:-15}
batch=${4:-1}
[ -x "$bin" ] || { echo "no game binary at $bin (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for stage in 1 2 3 4; do
  for level in $(seq 1 10); do
    for first in $(seq 1 "$batch" "$seeds"); do
      echo "$stage-$level $first $((first + batch - 1 < seeds ? first + batch - 1 : seeds))"
    done
  done
done >"$work/runs"
runs=$((40 * seeds))

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BIN=$bin WORK=$work
start=$(date +%s.%N)
# Each run gets its own data folder: a data folder is locked by one running copy.
# A batch gives each of its games a scratch data folder of its own.
if [ "$batch" -le 1 ]; then
  xargs -P "$jobs" -L 1 sh -c 'd=$(mktemp -d -p "$WORK"); "$BIN" --headless --level "$0" --autoplay --seed "$1" --data-dir "$d" --report-url "" >>"$WORK/results" 2>/dev/null; rm -rf "$d"; true' <"$work/runs"
else
  xargs -P "$jobs" -L 1 sh -c '"$BIN" --headless --level "$0" --autoplay --seeds "$1-$2" --report-url "" >"$WORK/results-$0-$1" 2>/dev/null; true' <"$work/runs"
  cat "$work"/results-* >"$work/results"
fi
end=$(date +%s.%N)

wins=$(grep -c '^result=win' "$work/results" || true)
done_runs=$(grep -c '^result=' "$work/results" || true)
awk -v s="$start" -v e="$end" -v n="$runs" -v d="$done_runs" -v w="$wins" -v j="$jobs" 'BEGIN {
  t = e - s
  printf "runs=%d finished=%d wins=%d jobs=%d wall=%.1f s (%.3f s of wall per run, %.2f s per run per job)\n", n, d, w, j, t, t / n, t * j / n
}'
