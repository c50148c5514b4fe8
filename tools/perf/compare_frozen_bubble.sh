#!/usr/bin/env bash
# Measures Fizzlark on every screen and Frozen Bubble 2 (Debian package frozen-bubble, an open bubble
# shooter) side by side, in windows on one virtual X display managed by jwm (as a player's desktop
# manages them), in interleaved rounds, and prints medians with the Fizzlark / Frozen Bubble ratios:
#
#   exec → first frame   from exec until the window first shows anything but black (polled with xwd)
#   CPU                  all threads' CPU time over a stretch, as a share of one core
#   peak RSS             VmHWM of the process at the end of the stretch
#
# Fizzlark's screens, each reached by a script of its own and measured once it is up: the main menu a
# new player sees (the daily gift popup over it), the bare main menu (the gift taken), 4-10 played by the
# bot (at the given size and at 480x640, Frozen Bubble's own pixel count), 4-10 paused, the shop over
# the paused level, the result popup after 1-1 is won, and the opening story. Frozen Bubble: its main
# menu, and a solo game whose shooter fires by itself when its timer runs out. Headless, Fizzlark's peak
# RSS on the menu and over a whole 4-10 played by the bot.
#
#   tools/perf/compare_frozen_bubble.sh [DISPLAY_NUMBER] [ROUNDS] [SECONDS]
#
# Defaults: display 63, 3 rounds, 20 s a stretch; FIZZLARK_SIZE=WxH sets Fizzlark's window (720x1280 by
# default). Needs Xvfb (xvfb), jwm (jwm), xwininfo (x11-utils), xwd (x11-apps), python3 (python3) and
# Frozen Bubble (frozen-bubble); build Fizzlark first (build/fizzlark). Both run silent (--no-sound /
# SDL's dummy audio driver), unless FIZZLARK_AUDIO=disk: Fizzlark then mixes on SDL's disk driver into
# /dev/null, its sounds decoded as with a sound card (the peak RSS of a player with sound). The machine
# may be shared: each round runs every program once, so a load that comes and goes weighs on both alike.
set -euo pipefail
cd "$(dirname "$0")/../.."
display=${1:-63}
rounds=${2:-3}
seconds=${3:-20}
fizzlark=${FIZZLARK_BIN:-build/fizzlark}
size=${FIZZLARK_SIZE:-720x1280}
frozen=${FROZEN_BUBBLE_BIN:-/usr/games/frozen-bubble}
for pair in Xvfb:xvfb jwm:jwm xwininfo:x11-utils xwd:x11-apps python3:python3; do
  tool=${pair%%:*}
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install ${pair#*:})" >&2; exit 2; }
done
[ -x "$fizzlark" ] || { echo "no game binary at $fizzlark (build it first)" >&2; exit 2; }
fizzlark=$(realpath "$fizzlark")
[ -x "$frozen" ] || { echo "no Frozen Bubble at $frozen (apt-get install frozen-bubble)" >&2; exit 2; }

work=$(mktemp -d)
Xvfb ":$display" -screen 0 1600x1400x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=":$display" SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
jwm >"$work/jwm.log" 2>&1 &
wm=$!
sleep 1

python3 - "$work" "$seconds" "$rounds" "$fizzlark" "$size" "$frozen" <<'PY'
import os, signal, statistics, struct, subprocess, sys, time

work, seconds, rounds, fizzlark, size, frozen = sys.argv[1:]
seconds, rounds = float(seconds), int(rounds)
hz = os.sysconf("SC_CLK_TCK")

def write(name, text):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write(text)
    return path

# Each Fizzlark screen: its arguments and the script that brings it up. The script writes READY (a dump)
# once the screen is up and then keeps the game running; the stretch is measured after that.
READY = "dump {ready}\nwait 100000\n"
claim = "wait 7\nkey Return\nwait 2\nkey Return\nwait 2\n"  # the gift taken, its award closed
into_level = "wait 3\ntap 240 300\nuntil status=play 60\nwait 2\n"  # past the level's notice
screens = {
    "menu+gift": ([], "wait 8\n"),
    "menu": ([], claim + "wait 2\n"),
    "play": (["--level", "4-10", "--autoplay"], "wait 5\n"),
    "play480x640": (["--level", "4-10", "--autoplay", "--size", "480x640"], "wait 5\n"),
    "pause": (["--level", "4-10"], into_level + "key p\nwait 3\n"),
    "shop": (["--level", "4-10"], into_level + "key p\nwait 1.5\ntap 240 473\nwait 3\n"),
    "result": (["--level", "1-1", "--autoplay"], "until popup=101 300\nwait 4\n"),
    "story": (["--story", "1"], "wait 3\n"),
}
peer = {"menu": [frozen, "--no-sound"], "play": [frozen, "--no-sound", "--solo"]}

def window_id(title):
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if title in line:
            return line.split()[0]
    return None

def shows_something(win):
    # XWD: a header of 25 big-endian words (its size first), the window name, the colour map, pixels.
    data = subprocess.run(["xwd", "-silent", "-id", win], capture_output=True).stdout
    if len(data) < 100:
        return False
    words = struct.unpack(">25I", data[:100])
    header, ncolors = words[0], words[19]
    return len(data[header + 12 * ncolors:].strip(b"\0")) > 0

def cpu_ticks(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            fields = open(f"/proc/{pid}/task/{task}/stat").read().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total

def vm_hwm(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0

def run(cmd, title, ready=None, settle=0.0, env=None):
    """Starts cmd, finds its first frame, waits for READY (or settle seconds), measures a stretch."""
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work, env=env)
    result = {}
    try:
        win = None
        while time.monotonic() - start < 30 and proc.poll() is None:
            win = win or window_id(title)
            if win and shows_something(win):
                result["first"] = time.monotonic() - start
                break
            time.sleep(0.005)
        deadline = time.monotonic() + 120
        while ready and not os.path.exists(ready) and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        if ready and not os.path.exists(ready):
            return result
        time.sleep(settle)
        if proc.poll() is None:
            a, t0 = cpu_ticks(proc.pid), time.monotonic()
            time.sleep(seconds)
            b, t1 = cpu_ticks(proc.pid), time.monotonic()
            result["cpu"] = 100.0 * (b - a) / hz / (t1 - t0)
            result["rss"] = vm_hwm(proc.pid) / 1024
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return result

def fizz(name, rnd):
    args, script = screens[name]
    ready = os.path.join(work, f"ready-{name}-{rnd}.json")
    path = write(f"script-{name}-{rnd}.txt", script + READY.format(ready=ready))
    own = args[args.index("--size") + 1] if "--size" in args else size
    args = [a for i, a in enumerate(args) if a != "--size" and (i == 0 or args[i - 1] != "--size")]
    cmd = [fizzlark, "--size", own, "--data-dir", os.path.join(work, f"data-{name}-{rnd}"),
           "--report-url", "", "--seed", str(rnd), "--script", path] + args
    env = None
    if os.environ.get("FIZZLARK_AUDIO") == "disk":
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
    # The window is found by its instance name, which X takes from the program's file name.
    return run(cmd, '("' + os.path.basename(fizzlark) + '"', ready=ready, settle=1.0, env=env)

def headless(args):
    cmd = [fizzlark, "--headless", "--size", size, "--data-dir", os.path.join(work, f"hd-{time.time()}"),
           "--report-url", ""] + args
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    _, _, usage = os.wait4(proc.pid, 0)
    return {"rss": usage.ru_maxrss / 1024}

rows = {}
def add(key, result):
    for k, v in result.items():
        rows.setdefault((key, k), []).append(v)

for rnd in range(1, rounds + 1):
    # Interleaved: each peer run sits between Fizzlark runs, so whatever else the machine does weighs
    # on both alike.
    for name in screens:
        add(("fizzlark", name), fizz(name, rnd))
        if name in ("menu", "play"):
            add(("frozen", name), run(peer[name], '"Frozen-Bubble 2"', settle=8.0 if name == "menu" else 5.0))
    add(("headless", "menu"), headless(["--script", write(f"h-{rnd}.txt", "wait 20\nquit\n")]))
    add(("headless", "play"), headless(["--level", "4-10", "--autoplay", "--seed", str(rnd)]))
    print(f"round {rnd} done", file=sys.stderr)

def med(prog, name, key):
    v = rows.get(((prog, name), key))
    return statistics.median(v) if v else None

def spread(prog, name, key):
    v = rows.get(((prog, name), key))
    return "" if not v or len(v) < 2 else f" ({min(v):.2f}–{max(v):.2f})"

def cell(v, fmt):
    return "—" if v is None else fmt.format(v)

def ratio(a, b):
    return "—" if a is None or b is None or b == 0 else f"{a / b:.2f}x"

w, h = (int(n) for n in size.split("x"))
print(f"Medians of {rounds} interleaved rounds, {seconds:.0f} s stretches (Fizzlark {w}x{h} = {w * h:,} px "
      f"unless named, Frozen Bubble 640x480 = 307,200 px); window manager jwm:\n")
print("| screen | Fizzlark CPU | Frozen Bubble CPU (its screen) | ratio | Fizzlark peak RSS | Frozen Bubble peak RSS |")
print("|---|---|---|---|---|---|")
for name in screens:
    peer_name = "play" if name.startswith("play") else "menu" if name.startswith("menu") else None
    f = med("fizzlark", name, "cpu")
    b = med("frozen", peer_name, "cpu") if peer_name else None
    fr = med("fizzlark", name, "rss")
    br = med("frozen", peer_name, "rss") if peer_name else None
    print(f"| {name} | {cell(f, '{:.2f} %')}{spread('fizzlark', name, 'cpu')} | "
          f"{cell(b, '{:.2f} %') + (' (' + peer_name + ')' if peer_name else '')} | {ratio(f, b)} | "
          f"{cell(fr, '{:.1f} MiB')} | {cell(br, '{:.1f} MiB')} |")
f, b = med("fizzlark", "menu+gift", "first"), med("frozen", "menu", "first")
print(f"\nexec → first frame: Fizzlark {cell(f, '{:.2f} s')}, Frozen Bubble {cell(b, '{:.2f} s')} ({ratio(f, b)})")
print(f"headless peak RSS: menu {cell(med('headless', 'menu', 'rss'), '{:.1f} MiB')}, "
      f"4-10 played by the bot {cell(med('headless', 'play', 'rss'), '{:.1f} MiB')}")
PY
