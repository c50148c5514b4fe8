#!/usr/bin/env bash
# Measures Fizzlark and Frozen Bubble 2 (Debian package frozen-bubble, an open bubble shooter) side by
# side in windows on one virtual X display, the way a player would run them, in interleaved rounds:
#
#   exec → first frame   from exec until the window first shows anything but black (polled with xwd)
#   CPU while playing    all threads' CPU time over a stretch of play, as a share of one core
#                        (Fizzlark: its bot on 4-10 in a 720x1280 window; Frozen Bubble: a solo game at
#                        640x480 whose shooter fires by itself when its timer runs out)
#   CPU idle             Fizzlark's main menu at rest (Frozen Bubble has no such screen)
#   peak RSS             VmHWM of the process at the end of the play stretch
#
#   tools/perf/compare_frozen_bubble.sh [DISPLAY_NUMBER] [ROUNDS] [SECONDS]
#
# Defaults: display 63, 3 rounds, 20 s of play a round; FIZZLARK_SIZE=WxH sets Fizzlark's window (720x1280
# by default; 480x640 holds exactly Frozen Bubble's pixel count, for a like-for-like fill). Needs Xvfb, xwininfo and xwd (x11-utils) and
# frozen-bubble; build Fizzlark first (build/fizzlark). Both run silent (--no-sound / SDL's dummy driver).
set -euo pipefail
cd "$(dirname "$0")/../.."
display=${1:-63}
rounds=${2:-3}
seconds=${3:-20}
fizzlark=${FIZZLARK_BIN:-build/fizzlark}
size=${FIZZLARK_SIZE:-720x1280}
frozen=${FROZEN_BUBBLE_BIN:-/usr/games/frozen-bubble}
for tool in Xvfb xwininfo xwd python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install xvfb x11-utils python3)" >&2; exit 2; }
done
[ -x "$fizzlark" ] || { echo "no game binary at $fizzlark (build it first)" >&2; exit 2; }
fizzlark=$(realpath "$fizzlark")
[ -x "$frozen" ] || { echo "no Frozen Bubble at $frozen (apt-get install frozen-bubble)" >&2; exit 2; }

work=$(mktemp -d)
Xvfb ":$display" -screen 0 1600x1400x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# One run: NAME WINDOW MODE(first|play|idle) COMMAND... → prints "first=S cpu=PCT rss=KB" for the run.
# WINDOW is how the window shows in `xwininfo -tree`: its title or its class in quotes.
measure() {
  python3 - "$work" "$seconds" "$@" <<'PY'
import os, signal, struct, subprocess, sys, time

work, seconds, name, window, mode, *cmd = sys.argv[1:]
seconds = float(seconds)

def window_id():
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if window in line:
            return line.split()[0]
    return None

def shows_something(win):
    # XWD: a header of 25 big-endian words (its size first), the window name, the colour map, pixels.
    data = subprocess.run(["xwd", "-silent", "-id", win], capture_output=True).stdout
    if len(data) < 100:
        return False
    words = struct.unpack(">25I", data[:100])
    header, ncolors = words[0], words[19]
    pixels = data[header + 12 * ncolors:]
    return len(pixels.strip(b"\0")) > 0

def cpu_ticks(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        fields = open(f"/proc/{pid}/task/{task}/stat").read().rsplit(")", 1)[1].split()
        total += int(fields[11]) + int(fields[12])
    return total

def vm_hwm(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0

start = time.monotonic()
proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
first = None
win = None
while time.monotonic() - start < 30 and proc.poll() is None:
    win = win or window_id()
    if win and shows_something(win):
        first = time.monotonic() - start
        break
    time.sleep(0.005)
result = {"first": first}
if mode in ("play", "idle") and proc.poll() is None:
    # Play (or rest) a while before the stretch that is measured: past the splash and the menu's entrance.
    time.sleep(8 if mode == "idle" else 5)
    hz = os.sysconf("SC_CLK_TCK")
    a, t0 = cpu_ticks(proc.pid), time.monotonic()
    time.sleep(seconds)
    b, t1 = cpu_ticks(proc.pid), time.monotonic()
    result["cpu"] = 100.0 * (b - a) / hz / (t1 - t0)
    result["rss"] = vm_hwm(proc.pid)
proc.send_signal(signal.SIGTERM)
try:
    proc.wait(5)
except subprocess.TimeoutExpired:
    proc.kill()
    proc.wait()
print(" ".join(f"{k}={'' if v is None else (f'{v:.3f}' if isinstance(v, float) else v)}" for k, v in result.items()))
PY
}

results="$work/results"
: >"$results"
for round in $(seq "$rounds"); do
  # Interleaved, so that whatever else the machine does weighs on both alike.
  echo "fizzlark first $(measure fizzlark '("fizzlark' first "$fizzlark" --size "$size" --data-dir "$work/fa-$round" --report-url "")" >>"$results"
  echo "frozen first $(measure frozen '"Frozen-Bubble 2"' first "$frozen" --no-sound --solo)" >>"$results"
  echo "fizzlark play $(measure fizzlark '("fizzlark' play "$fizzlark" --size "$size" --level 4-10 --autoplay --seed "$round" --data-dir "$work/fp-$round" --report-url "")" >>"$results"
  echo "frozen play $(measure frozen '"Frozen-Bubble 2"' play "$frozen" --no-sound --solo)" >>"$results"
  echo "fizzlark idle $(measure fizzlark '("fizzlark' idle "$fizzlark" --size "$size" --data-dir "$work/fi-$round" --report-url "")" >>"$results"
done

python3 - "$results" "$rounds" "$size" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    prog, mode, *pairs = line.split()
    for p in pairs:
        k, v = p.split("=")
        if v:
            rows.setdefault((prog, mode, k), []).append(float(v))
def med(prog, mode, key):
    v = rows.get((prog, mode, key))
    return statistics.median(v) if v else None
def cell(v, fmt):
    return "—" if v is None else fmt.format(v)
def ratio(a, b):
    return "—" if a is None or b is None or b == 0 else f"{a / b:.2f}x"
w, h = (int(n) for n in sys.argv[3].split("x"))
print(f"Medians of {sys.argv[2]} interleaved rounds (Fizzlark {w}x{h} = {w * h:,} px, Frozen Bubble 640x480 = 307,200 px):\n")
print("| figure | Fizzlark | Frozen Bubble | Fizzlark / Frozen Bubble |")
print("|---|---|---|---|")
f, b = med("fizzlark", "first", "first"), med("frozen", "first", "first")
print(f"| exec → first frame | {cell(f, '{:.2f} s')} | {cell(b, '{:.2f} s')} | {ratio(f, b)} |")
f, b = med("fizzlark", "play", "cpu"), med("frozen", "play", "cpu")
print(f"| CPU while playing (share of one core) | {cell(f, '{:.1f} %')} | {cell(b, '{:.1f} %')} | {ratio(f, b)} |")
f = med("fizzlark", "idle", "cpu")
print(f"| CPU idle on the main menu | {cell(f, '{:.1f} %')} | — | — |")
f, b = med("fizzlark", "play", "rss"), med("frozen", "play", "rss")
fm = None if f is None else f / 1024
bm = None if b is None else b / 1024
print(f"| peak RSS in a window (VmHWM) | {cell(fm, '{:.0f} MB')} | {cell(bm, '{:.0f} MB')} | {ratio(fm, bm)} |")
PY
