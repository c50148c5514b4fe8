#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer: scripts/fuzz.sh TARGET [SECONDS] [extra libFuzzer flags...]
# TARGET is a fuzz/fuzz_<TARGET>.cpp (level_profile, level_preview, level_game, stored_records, text_utils, plist,
# bmfont, script, replay_file, save_document, window_file). Builds with clang into build-fuzz, fuzzes a
# scratch copy of fuzz/corpus/TARGET (plus the shipped level files for the level targets) for SECONDS
# (default 60), and leaves any crash, hang or sanitizer report as build-fuzz/findings/TARGET/crash-*
# (minimise one with -minimize_crash=1). A count instead of a time: scripts/fuzz.sh TARGET 3600 -runs=1000000.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || [ ! -f "fuzz/fuzz_$1.cpp" ]; then
    echo "usage: $0 TARGET [SECONDS] [libFuzzer flags...]; targets:" \
        $(ls fuzz/fuzz_*.cpp | sed 's|fuzz/fuzz_||; s|\.cpp$||')
    exit 2
fi
target=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))

# libFuzzer's runtime is only a recommendation of clang, so it is named here.
bash scripts/setup.sh clang libclang-rt-14-dev

BUILD=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZLARK_SANITIZE=ON \
    -DFIZZLARK_FUZZ=ON -DFIZZLARK_TESTS=OFF -DFIZZLARK_BENCH=OFF >/dev/null
build_targets=("fuzz_$target")
# The level preview and level game targets draw on the game's built art.
if [ "$target" = level_preview ] || [ "$target" = level_game ]; then build_targets+=(assets); fi
cmake --build "$BUILD" -j"${FIZZLARK_JOBS:-8}" --target "${build_targets[@]}"

scratch="$BUILD/scratch/$target"
findings="$BUILD/findings/$target"
rm -rf "$scratch"
mkdir -p "$scratch" "$findings"
cp -r "fuzz/corpus/$target/." "$scratch/"
seeds=()
case "$target" in
level_profile | level_preview | level_game) seeds+=(assets/level) ;;
esac

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Inputs up to 8 KB, except where a file only shows its faults larger: a replay's first line carries the
# player's whole progress, and a header nested past the reader's cap is longer than 8 KB of brackets
# would be with the rest of a real header around it. FUZZ_MAX_LEN overrides.
max_len=8192
case "$target" in
replay_file) max_len=65536 ;;
save_document) max_len=32768 ;;
esac
max_len=${FUZZ_MAX_LEN:-$max_len}
# The window file's target writes and syncs a file every run: on a memory-backed folder it runs 40 times
# faster.
if [ "$target" = window_file ] && [ -d /dev/shm ] && [ -z "${FUZZ_KEEP_TMPDIR:-}" ]; then export TMPDIR=/dev/shm; fi
"$BUILD/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$findings/" -print_final_stats=1 "$@" "$scratch" "${seeds[@]}"
