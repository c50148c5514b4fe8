#!/usr/bin/env python3
"""Plays every quest level with both bots over many seeds and says how the campaign's curve holds.

    scripts/level-sweep.py                      # all 40 quest levels, 25 seeds, perfect and casual bot
    scripts/level-sweep.py 2-3 2-4 --seeds 50   # a few levels, more games
    scripts/level-sweep.py my-level.txt --bots perfect

Each level's seeds are played by one headless copy of the game (`--level-file FILE --autoplay --seeds A-B
[--bot casual]`), a few at a time (--jobs, default 4: the machine is shared). Games are remembered in build/level-sweep/games.json
by the game executable and the level's playing content, so a second run after changing a level replays
only that level, and changing only a level's ScoreScale= line replays nothing.

The report (printed and written to build/level-sweep/report.md) has, per level: the perfect bot's wins and
3-star games, the casual bot's wins, the perfect bot's score spread and the ScoreScale= that puts about a
quarter of its games at 3 stars. It ends with the levels that leave the campaign's bands:
  - the perfect bot wins at least 22 of 25 games (88 %) on every level;
  - 3 stars in 10 to 40 % of the perfect bot's games;
  - the casual bot wins at least 90 % of 1-1 and 40 to 60 % of 4-10, and no level falls more than 15 points
    below the one before it, except a stage's tenth level (its boss).
The exit status is 0 when every level holds, 1 when one does not, 2 when games could not be run.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES, LEVELS = 4, 10

PERFECT_MIN_WINS = 0.88
THREE_STAR_MIN, THREE_STAR_MAX = 0.10, 0.40
CASUAL_FIRST_MIN = 0.90
CASUAL_LAST_MIN, CASUAL_LAST_MAX = 0.40, 0.60
CASUAL_MAX_DROP = 0.15
# The suggested 3-star line gives about this share of the perfect bot's games 3 stars.
THREE_STAR_AIM = 0.24

SUMMARY = re.compile(r"^result=(\w+) .* score=(-?\d+) stars=(\d+) shots=(\d+) seed=(\d+)")


def quest_levels():
    return [f"{s}-{l}" for s in range(1, STAGES + 1) for l in range(1, LEVELS + 1)]


def level_path(name):
    if os.path.exists(name):
        return os.path.abspath(name)
    if name == "challenge":
        return os.path.join(ROOT, "assets", "level", "ChallengeMode1-1.txt")
    return os.path.join(ROOT, "assets", "level", f"QuestMode{name}.txt")


def playing_content(text):
    # What decides how a game goes: everything but comments and the star thresholds.
    lines = [l for l in text.split("\n") if not l.startswith("//") and not l.strip().startswith("ScoreScale=")]
    return "\n".join(lines)


def thresholds(text):
    for line in text.split("\n"):
        line = line.strip()
        if line.startswith("ScoreScale="):
            parts = line[len("ScoreScale="):].split("|")
            try:
                return [int(float(p)) for p in parts[:3]]
            except ValueError:
                return None
    return None


def score_target(text):
    for line in text.split("\n"):
        line = line.strip()
        if line.startswith("Target="):
            parts = line[len("Target="):].split("|")
            if parts[0].strip() == "1" and len(parts) > 1:
                return int(parts[1])
    return 0


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


def play(exe, assets, level_file, first, last, bot):
    """Seeds first..last in one copy of the game (--seeds): {seed: result}; a seed without a line is missing."""
    args = [exe, "--headless", "--report-url", "", "--log-level", "error",
            "--level-file", level_file, "--autoplay", "--seeds", f"{first}-{last}", "--bot", bot]
    if assets:
        args += ["--assets", assets]
    try:
        out = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=600 * (last - first + 1)).stdout
        stuck = {}
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        stuck = {s: {"result": "stuck", "score": 0, "shots": 0} for s in range(first, last + 1)}
    results = dict(stuck)
    for line in out.splitlines():
        m = SUMMARY.match(line)
        if m:
            results[int(m.group(5))] = {"result": m.group(1), "score": int(m.group(2)), "shots": int(m.group(4))}
    return results


def rank(score, t):
    return 3 if score >= t[2] else 2 if score >= t[1] else 1 if score >= t[0] else 0


def suggest(wins, target, games):
    # One star for every win (a score level: its target), two for about half the wins, three for about a
    # quarter of all games, in whole hundreds.
    if not wins:
        return None
    wins = sorted(wins)
    s1 = min(target, wins[0]) if target > 0 else wins[0] // 100 * 100
    s2 = wins[len(wins) // 2] // 100 * 100
    top = max(1, round(games * THREE_STAR_AIM))
    s3 = wins[max(0, len(wins) - top)] // 100 * 100
    s1 = max(s1, 1)
    s2 = max(s2, s1 + 100)
    s3 = max(s3, s2 + 100)
    return [s1, s2, s3]


def percentile(sorted_values, p):
    if not sorted_values:
        return 0
    k = max(1, -(-len(sorted_values) * p // 100))
    return sorted_values[min(len(sorted_values), k) - 1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("levels", nargs="*", help="S-L names, 'challenge' or level files (default: all quest levels)")
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "fizzlark"))
    ap.add_argument("--assets", default="", help="runtime asset folder (default: the game's own)")
    ap.add_argument("--seeds", type=int, default=25)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--bots", default="perfect,casual")
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "level-sweep"))
    ap.add_argument("--no-cache", action="store_true")
    o = ap.parse_args()

    if not os.access(o.exe, os.X_OK):
        print(f"error: no game executable at {o.exe} (build it first, or give --exe)", file=sys.stderr)
        return 2
    names = o.levels or quest_levels()
    bots = [b for b in o.bots.split(",") if b]
    os.makedirs(o.out, exist_ok=True)
    cache_path = os.path.join(o.out, "games.json")
    cache = {}
    if not o.no_cache and os.path.exists(cache_path):
        with open(cache_path) as f:
            cache = json.load(f)
    exe_id = file_digest(o.exe)

    levels = []
    for name in names:
        path = level_path(name)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            print(f"error: cannot read {path}", file=sys.stderr)
            return 2
        key = exe_id + ":" + hashlib.sha256(playing_content(text).encode()).hexdigest()[:16]
        levels.append({"name": name, "path": path, "text": text, "key": key})

    todo = []
    for lv in levels:
        for bot in bots:
            for seed in range(1, o.seeds + 1):
                k = f"{lv['key']}:{bot}:{seed}"
                if k not in cache:
                    # Runs of seeds next to each other are played by one copy of the game.
                    if todo and todo[-1][1:3] == (lv["path"], bot) and todo[-1][4] == seed - 1:
                        todo[-1] = (todo[-1][0], lv["path"], bot, todo[-1][3], seed)
                    else:
                        todo.append((f"{lv['key']}:{bot}:", lv["path"], bot, seed, seed))
    lock = threading.Lock()
    failed = []
    if todo:
        games = sum(last - first + 1 for _, _, _, first, last in todo)
        print(f"playing {games} games, {o.jobs} at a time ...", file=sys.stderr)
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
            futures = {pool.submit(play, o.exe, o.assets, p, first, last, b): (k, first, last)
                       for k, p, b, first, last in todo}
            done = 0
            for fut in concurrent.futures.as_completed(futures):
                k, first, last = futures[fut]
                r = fut.result()
                with lock:
                    for seed in range(first, last + 1):
                        done += 1
                        if seed not in r:
                            failed.append(f"{k}{seed}")
                        else:
                            cache[f"{k}{seed}"] = r[seed]
                        if done % 50 == 0:
                            print(f"  {done}/{games}", file=sys.stderr)
                            with open(cache_path, "w") as f:
                                json.dump(cache, f)
        with open(cache_path, "w") as f:
            json.dump(cache, f)
    if failed:
        print(f"error: {len(failed)} games gave no result, e.g. {failed[0]}", file=sys.stderr)

    rows, problems = [], []
    prev_casual = {}
    header = "| level | perfect wins | perfect 3★ | casual wins | perfect score p10/p50/p90 | ScoreScale | suggested |"
    lines = [header, "|---|---|---|---|---|---|---|"]
    for lv in levels:
        t = thresholds(lv["text"]) or [0, 0, 0]
        fig = {}
        for bot in bots:
            games = [cache.get(f"{lv['key']}:{bot}:{s}") for s in range(1, o.seeds + 1)]
            games = [g for g in games if g]
            wins = [g["score"] for g in games if g["result"] == "win"]
            three = sum(1 for w in wins if rank(w, t) >= 3)
            fig[bot] = {"n": len(games), "wins": len(wins), "three": three, "winScores": wins,
                        "scores": sorted(g["score"] for g in games),
                        "lost": [s for s in range(1, o.seeds + 1)
                                 if cache.get(f"{lv['key']}:{bot}:{s}", {}).get("result") != "win"]}
        p = fig.get("perfect")
        c = fig.get("casual")
        cells = [lv["name"]]
        if p:
            cells += [f"{p['wins']}/{p['n']}", f"{p['three']}/{p['n']}"]
        else:
            cells += ["", ""]
        cells.append(f"{c['wins']}/{c['n']} ({100 * c['wins'] // max(1, c['n'])} %)" if c else "")
        if p:
            sc = p["scores"]
            cells.append(f"{percentile(sc, 10)} / {percentile(sc, 50)} / {percentile(sc, 90)}")
            cells.append("|".join(map(str, t)).replace("|", "\\|"))
            s = suggest(p["winScores"], score_target(lv["text"]), p["n"])
            cells.append("\\|".join(map(str, s)) if s else "no win")
        else:
            cells += ["", "|".join(map(str, t)).replace("|", "\\|"), ""]
        lines.append("| " + " | ".join(cells) + " |")

        quest = re.fullmatch(r"(\d)-(\d+)", lv["name"])
        if p and p["n"]:
            if p["wins"] < PERFECT_MIN_WINS * p["n"]:
                problems.append(f"{lv['name']}: the perfect bot wins {p['wins']}/{p['n']} (lost {p['lost']})")
            if not THREE_STAR_MIN * p["n"] <= p["three"] <= THREE_STAR_MAX * p["n"]:
                problems.append(f"{lv['name']}: 3 stars in {p['three']}/{p['n']} perfect games")
        if c and c["n"] and quest:
            rate = c["wins"] / c["n"]
            if lv["name"] == "1-1" and rate < CASUAL_FIRST_MIN:
                problems.append(f"1-1: the casual bot wins {rate:.0%}, under {CASUAL_FIRST_MIN:.0%}")
            if lv["name"] == f"{STAGES}-{LEVELS}" and not CASUAL_LAST_MIN <= rate <= CASUAL_LAST_MAX:
                problems.append(f"{lv['name']}: the casual bot wins {rate:.0%}, outside "
                                f"{CASUAL_LAST_MIN:.0%}-{CASUAL_LAST_MAX:.0%}")
            stage, level = int(quest.group(1)), int(quest.group(2))
            before = f"{stage}-{level - 1}" if level > 1 else f"{stage - 1}-{LEVELS}"
            if before in prev_casual and level != LEVELS and prev_casual[before] - rate > CASUAL_MAX_DROP + 1e-9:
                problems.append(f"{lv['name']}: the casual bot falls from {prev_casual[before]:.0%} to {rate:.0%}")
            prev_casual[lv["name"]] = rate
    report = "\n".join(lines) + "\n"
    if problems:
        report += "\nOut of the bands:\n" + "".join(f"- {x}\n" for x in problems)
    else:
        report += "\nEvery level holds.\n"
    with open(os.path.join(o.out, "report.md"), "w") as f:
        f.write(report)
    print(report)
    if failed:
        return 2
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
