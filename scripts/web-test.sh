#!/usr/bin/env bash
# The browser build's tests: builds the site (scripts/web.sh --no-serve), runs a few of the GoogleTest
# suites built for wasm32 under node, then drives the real page in the machine's chromium, headless, from
# 127.0.0.1 (tests/web, playwright-core from npm; no browser is downloaded).
#
#   FIZZLARK_WEB_HOST_BUILD  the machine's build whose assets the site packs (default build/)
#   FIZZLARK_EXE             the desktop game the page's picture is held to (default: the host build's)
# scripts/test.sh runs this last, with its own build.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
HOST_BUILD=${FIZZLARK_WEB_HOST_BUILD:-$ROOT/build}
export FIZZLARK_WEB_HOST_BUILD=$HOST_BUILD
export FIZZLARK_EXE=${FIZZLARK_EXE:-$HOST_BUILD/fizzlark}
WEB=$(realpath -m "${FIZZLARK_WEB_BUILD:-$ROOT/build-web}")
export FIZZLARK_WEB_BUILD=$WEB FIZZLARK_WEB_SITE=$WEB/site

bash scripts/setup.sh chromium
if ! command -v npm >/dev/null; then
  bash scripts/setup.sh nodejs npm
fi
FIZZLARK_WEB_TESTS=1 bash scripts/web.sh --no-serve

# The suites for wasm32, under node (a .wasm beside its .js loads only without node's own fetch).
echo "web-test: the GoogleTest suites built for wasm32, under node"
for suite in "$WEB"/game/host/web/tests/*_tests.js; do
  (cd "$WEB/game" && node --no-experimental-fetch "$suite" --gtest_brief=1)
done

# The page in chromium.
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "web-test: the page in headless chromium"
node --test --test-concurrency=1 tests/web/
