#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UndefinedBehaviorSanitizer and runs every test.
# Fails when a source file is not clang-formatted, on any warning, sanitizer report or failing test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# FIZZLARK_JOBS caps the parallel jobs (several builds sharing one machine).
jobs=${FIZZLARK_JOBS:-$(nproc)}
BUILD=${FIZZLARK_TEST_BUILD:-build-test}

# Formatting first: it is the cheapest failure to report.
mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -v '^build' || true)
if [ ${#sources[@]} -gt 0 ]; then
  unformatted=$(clang-format --dry-run "${sources[@]}" 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
  if [ -n "$unformatted" ]; then
    echo "These files are not clang-formatted (run: clang-format -i FILE):"
    echo "$unformatted"
    exit 1
  fi
fi

# The layers next: an include that runs the wrong way is named with its file and line.
python3 scripts/check-layers.py

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZLARK_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j"$jobs"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ROOT=$PWD
cd "$BUILD"
# Each test run leaves its pictures and stores in per-process folders; start from none.
rm -rf test-tmp
ctest --output-on-failure -j"$jobs" --timeout 600

# Last, the browser build and its tests (the page in headless chromium), on this build's assets and with
# its desktop game to compare pictures with.
cd "$ROOT"
FIZZLARK_JOBS=$jobs FIZZLARK_WEB_HOST_BUILD=$(realpath "$BUILD") FIZZLARK_EXE=$(realpath "$BUILD")/fizzlark \
  bash scripts/web-test.sh
