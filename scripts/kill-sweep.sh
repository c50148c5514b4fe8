#!/usr/bin/env bash
# Kills `fizzlark --import-save` at every one of its syncs in turn (strace's fault injection) and checks
# that the next start finds the whole old save or the whole new one, and nothing half made. CTest runs a
# handful of these points (SaveTransferE2E); this runs them all.
#   scripts/kill-sweep.sh [BUILD_DIR]      (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build-test}/fizzlark
[ -x "$exe" ] || { echo "kill-sweep: no $exe (build it first)"; exit 2; }
command -v strace >/dev/null || { echo "kill-sweep: strace is missing (scripts/setup.sh installs it)"; exit 2; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d "${TMPDIR:-/tmp}/fizzlark-kill-sweep.XXXXXX")
trap 'rm -rf "$work"' EXIT
run() { "$exe" --headless --report-url "" --data-dir "$@" >/dev/null 2>>"$work/log"; }

run "$work/played" --level 1-1 --autoplay --seed 1
run "$work/played" --export-save "$work/before.json"
python3 - "$work" <<'PY'
import json, sys
w = sys.argv[1]
a = json.load(open(w + "/before.json")); a.pop("exported")
json.dump(a, open(w + "/before.json", "w"))
a["progress"]["playCount"] = 77
a["levels"][1].update(status=2, bestScore=5000, bestRank=2, completeCount=1)
a["levels"][2]["status"] = 1
a["calendar"].update(day=50, continueDays=3, awards=[True, True, True, False, False, False])
json.dump(a, open(w + "/after.json", "w"))
PY
# Every sync of an import over this progress, counted on a copy; a few more in case a run makes more.
cp -r "$work/played" "$work/count"
strace -f -o "$work/syncs" -e trace=fdatasync,fsync "$exe" --headless --report-url "" --data-dir "$work/count" \
  --import-save "$work/after.json" >/dev/null 2>&1
syncs=$(($(grep -c -E 'f(data)?sync\(' "$work/syncs") + 3))
fail=0
for n in $(seq 1 "$syncs"); do
  d="$work/k$n"
  cp -r "$work/played" "$d"
  strace -f -o /dev/null -e "inject=fdatasync,fsync:signal=KILL:when=$n" "$exe" --headless --report-url "" \
    --data-dir "$d" --import-save "$work/after.json" >/dev/null 2>&1 || true
  run "$d" --export-save "$d.json"
  verdict=$(python3 - "$work" "$d" <<'PY'
import json, os, sys
w, d = sys.argv[1], sys.argv[2]
now = json.load(open(d + ".json")); now.pop("exported")
left = [f for f in os.listdir(d) if ".part" in f or f.startswith("import-pending")]
state = "old" if now == json.load(open(w + "/before.json")) else "new" if now == json.load(open(w + "/after.json")) else "MIXED"
print(state + (" LEFT " + " ".join(left) if left else ""))
PY
)
  echo "sync $n: $verdict"
  case "$verdict" in old | new) ;; *) fail=1 ;; esac
  rm -rf "$d" "$d.json"
done
[ "$fail" -eq 0 ] && echo "kill-sweep: every kill left the whole old or the whole new save" || echo "kill-sweep: FAILED"
exit "$fail"
