#!/usr/bin/env python3
"""Plays every quest level with both bots over many seeds and says how the campaign's curve holds.

    scripts/level-sweep.py                          # all 40 levels: tuning and check seeds, both stores
    scripts/level-sweep.py 2-3 2-4                  # a few levels (or level files) after an edit
    scripts/level-sweep.py --sets check --stores reached --shapes 720x1280
    scripts/level-sweep.py --write-star-lines       # fit ScoreScale= on the tuning seeds into the files

Two disjoint seed sets: the TUNING seeds (--tune-seeds, default 1-100) are the ones star lines and shot
counts are fitted on; the CHECK seeds (--check-seeds, default 1001-1200) are never used for fitting, and
only they decide whether a band holds. A figure read on the seeds it was fitted on proves nothing.

Two stores: FRESH plays from an empty data folder; REACHED plays with what a player who reaches the level
owns: every level before it won once, and every item the first wins before it gave (the drum from 1-1, the
capsule's +8 shots from its level on, the aims). The reached store is the one a real player has at every
level (at 1-1 it is the fresh one; past it, a level opens only once the one before is won, and the drum,
the capsule and the super aim are kept for good), so star lines are fitted on it and the bands are held on
it; the fresh store's tables past 1-1 are there to compare.

Three shapes: 720x1280 (16:9) plays every level; the tall (1080x2400) and the short (480x800) shapes play
the levels of --shape-levels (default: 1-1, each stage's tenth and 4-1) on both seed sets with the
reached store, since the shape changes how many rows show and how far a shot flies, not the puzzle (a
level's star lines and shots are one for every shape: fit them on the tuning tables of all three).

A level's seeds are played by a few headless copies of the game (`--level-file FILE --autoplay --seeds A-B`,
25 seeds a copy, on a copy of the store's data folder), --jobs at a time (default 4: the machine is
shared). Games are remembered in build/level-sweep/games.json by the game
executable, the level's playing content, the store and the shape, so after an edit only that level is
played again, and changing only a ScoreScale= line replays nothing.

The bands (on the check seeds, every store and shape):
  - the perfect bot wins at least 88 % (22 of 25) of every level;
  - 3 stars in 10 to 40 % of the perfect bot's games; 3 stars in at least 3 % of the casual bot's;
  - the perfect bot needs a median of at least 6 shots to win every level after 1-3;
  - in a level whose grid holds specials that go off (thunder, power clear, pandora, chain thunder) or
    shields, at least half of the perfect bot's wins set one off (a trigger fired, a blast or a burst took
    one, a shield was hit) rather than only dropping them with what they hung from. Stones, coins and
    curses alone do not count: a coin pays by falling through the bumpers, a curse set off loses the level
    and a stone never goes off; they stand in the way by where they sit;
  - the casual bot wins at least 90 % of 1-1 and 40 to 60 % of 4-10; no level falls more than 12 points
    below the one before it; each stage's tenth is harder than its ninth and than the next stage's first.
  - the daily challenge (--challenge N runs per bot, played as the daily challenge on the first N check
    seeds): a perfect player's run ends within 30 game-minutes in at least 90 % of the runs, and the casual
    bot clears the first round in at least 30 %.
The report (printed and written to build/level-sweep/report.md) has a table per seed set and store, the
shape sample, and the levels that leave the bands. Exit status: 0 every band holds, 1 one does not, 2 games
could not be run.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STAGES, LEVELS = 4, 10

PERFECT_MIN_WINS = 0.88
THREE_STAR_MIN, THREE_STAR_MAX = 0.10, 0.40
CASUAL_THREE_STAR_MIN = 0.03
PERFECT_MIN_MEDIAN_SHOTS = 6
CASUAL_FIRST_MIN = 0.90
CASUAL_LAST_MIN, CASUAL_LAST_MAX = 0.40, 0.60
CASUAL_MAX_DROP = 0.12
# In a level with specials, at least this share of the perfect bot's wins set one off (not only drop it).
SPECIALS_SET_OFF_MIN = 0.5
# The fitted 3-star line gives about this share of the perfect bot's tuning games 3 stars.
THREE_STAR_AIM = 0.24
ONE_STAR_ROOM = 0.8
# ... unless that leaves the casual bot's best games short of it: then about this share of the casual
# bot's games, but never more than THREE_STAR_MOST of the perfect bot's.
CASUAL_THREE_STAR_AIM = 0.06
THREE_STAR_MOST = 0.27
CHALLENGE_PERFECT_ENDS = 0.90
CHALLENGE_CASUAL_ROUND_ONE = 0.30
BASE_SHAPE = "720x1280"
# Seeds one copy of the game plays one after another.
RUN_LENGTH = 25
TALL_SHAPE, SHORT_SHAPE = "1080x2400", "480x800"

SUMMARY = re.compile(r"^result=(\w+) .* score=(-?\d+) stars=(\d+) shots=(\d+) seed=(\d+)"
                     r"(?:.* specials=(\d+)/(\d+))?")


def quest_levels():
    return [f"{s}-{l}" for s in range(1, STAGES + 1) for l in range(1, LEVELS + 1)]


LEVEL_DIR = os.path.join(ROOT, "assets", "level")


def level_path(name):
    if os.path.exists(name):
        return os.path.abspath(name)
    if name == "challenge":
        return os.path.join(LEVEL_DIR, "ChallengeMode1-1.txt")
    return os.path.join(LEVEL_DIR, f"QuestMode{name}.txt")


def seed_range(text):
    # "A-B", or several such ranges joined by commas ("1-100,3001-3400").
    seeds = []
    for part in text.split(","):
        a, _, b = part.partition("-")
        try:
            a, b = int(a), int(b or a)
        except ValueError:
            a, b = 0, 0
        if a < 1 or b < a:
            raise argparse.ArgumentTypeError(f"a seed range is A-B with 1 <= A <= B, got {part}")
        seeds += range(a, b + 1)
    return sorted(set(seeds))


def describe_seeds(seeds):
    # The seeds as the ranges they were given in: "1-100, 3001-3400".
    parts, start = [], None
    for i, s in enumerate(seeds):
        if start is None:
            start = s
        if i + 1 == len(seeds) or seeds[i + 1] != s + 1:
            parts.append(f"{start}-{s}" if s != start else str(s))
            start = None
    return ", ".join(parts)


def playing_content(text):
    # What decides how a game goes: everything but comments and the star thresholds.
    lines = [l for l in text.split("\n") if not l.startswith("//") and not l.strip().startswith("ScoreScale=")]
    return "\n".join(lines)


def field(text, key):
    for line in text.split("\n"):
        line = line.strip()
        if line.startswith(key):
            return line[len(key):]
    return None


def thresholds(text):
    value = field(text, "ScoreScale=")
    try:
        return [int(float(p)) for p in value.split("|")[:3]] if value else None
    except ValueError:
        return None


def score_target(text):
    parts = (field(text, "Target=") or "0").split("|")
    return int(parts[1]) if parts[0].strip() == "1" and len(parts) > 1 else 0


def first_win_awards(text):
    # (item, count) of a first win: each count times the first-win factor, rounded; below 1 gives nothing.
    factor = float((field(text, "CompleteAwardRepeat=") or "1|0").split("|")[0] or 1)
    awards = []
    for pair in (field(text, "CompleteAwardFirstTime=") or "").split("|"):
        if "=" in pair:
            k, v = pair.split("=", 1)
            n = int(float(v) * factor + 0.5)
            if n >= 1:
                awards.append((int(k), n))
    return awards


def has_goes_off_specials(text):
    # Thunder, power clear, pandora and chain thunder in a group's layout, or a shielded bubble ("c|n").
    cells = []
    inside = False
    for line in text.split("\n"):
        line = line.strip()
        if line.startswith("GroupBubbles="):
            inside = True
            continue
        if inside and (not line or "=" in line):
            inside = False
        if inside and not line.startswith("//"):
            cells += line.split()
    for cell in cells:
        kind, _, shield = cell.partition("|")
        if kind in ("101", "104", "108", "109") or (shield and shield.strip() not in ("", "0")):
            return True
    return False


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()[:16]


def reached_save(name, campaign_texts):
    """The save of a player who reaches quest level `name`: every level before it won once, each first
    win's items in stock. None for a level file outside the campaign (it plays with a fresh store)."""
    quest = re.fullmatch(r"(\d)-(\d+)", name)
    if not quest:
        return None
    here = (int(quest.group(1)) - 1) * LEVELS + int(quest.group(2)) - 1
    items = {t: 0 for t in range(1, 10)}
    levels = []
    for i, lv in enumerate(quest_levels()):
        won = i < here
        levels.append({"level": lv, "status": 2 if won else 1 if i == here else 0, "bestScore": 0,
                       "bestRank": 0, "bestRemoveCount": 0, "completeCount": 1 if won else 0})
        if won:
            for item, n in first_win_awards(campaign_texts[lv]):
                items[item] += n
    # The revival items never carry over from one start to the next.
    items[5] = items[6] = 0
    return {"format": "fizzlark-save", "formatVersion": 1,
            "progress": {"versionCode": 1, "playCount": 1, "challengeCount": 0, "challengeGuideCount": 0,
                         "activeChallenge": here >= 2, "activeChallengeGuide": False,
                         "alreadyGotLoginAward": True},
            "settings": {"music": False, "sfx": False, "shootMode": 0},
            "levels": levels,
            "items": [{"type": t, "count": c, "status": 0} for t, c in sorted(items.items())],
            "calendar": {"day": 1, "year": 127, "continueDays": 0, "awards": [False] * 6}}


class Stores:
    """Data folders to copy for each game: an empty one, or one holding a reached player's progress."""

    def __init__(self, exe, assets, scratch):
        self.exe, self.assets, self.scratch = exe, assets, scratch
        self.templates = {}
        self.lock = threading.Lock()

    def template(self, key, save):
        with self.lock:
            if key in self.templates:
                return self.templates[key]
            folder = os.path.join(self.scratch, "store-" + hashlib.sha256(key.encode()).hexdigest()[:12])
            os.makedirs(folder)
            if save is not None:
                path = folder + ".json"
                with open(path, "w") as f:
                    json.dump(save, f)
                args = [self.exe, "--data-dir", folder, "--log-level", "error", "--import-save", path]
                if self.assets:
                    args += ["--assets", self.assets]
                done = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True)
                if done.returncode != 0:
                    raise RuntimeError(f"could not build the store {key}: {done.stderr.strip()}")
                for stale in os.listdir(folder):
                    if "-before-import-" in stale or stale == "fizzlark.lock":
                        os.remove(os.path.join(folder, stale))
            self.templates[key] = folder
            return folder


def play(exe, assets, level_file, seed, bot, shape, store_folder, scratch, level_args=None, last=None):
    """Seeds seed..last (default: seed alone) in one copy of the game, on a copy of the store folder:
    {seed: result}; a seed without a result line is missing."""
    last = seed if last is None else last
    data = tempfile.mkdtemp(prefix="game", dir=scratch)
    shutil.rmtree(data)
    shutil.copytree(store_folder, data)
    args = [exe, "--headless", "--report-url", "", "--log-level", "error", "--data-dir", data,
            *(level_args or ["--level-file", level_file]), "--autoplay", "--bot", bot, "--size", shape]
    # One game a process where a run is asked for alone (the daily challenge), else a run of seeds.
    args += ["--seed", str(seed)] if last == seed else ["--seeds", f"{seed}-{last}"]
    if assets:
        args += ["--assets", assets]
    results = {}
    try:
        out = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=600 * (last - seed + 1)).stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        results = {s: {"result": "stuck", "score": 0, "shots": 0} for s in range(seed, last + 1)}
    finally:
        shutil.rmtree(data, ignore_errors=True)
    for line in out.splitlines():
        m = SUMMARY.match(line)
        if m:
            r = {"result": m.group(1), "score": int(m.group(2)), "shots": int(m.group(4))}
            if m.group(6) is not None:
                # Specials set off by play (a trigger fired, a blast or burst took one, a shield was hit)
                # and specials that only fell with what they hung from.
                r["setOff"], r["dropped"] = int(m.group(6)), int(m.group(7))
            results[int(m.group(5))] = r
    return results


def rank(score, t):
    return 3 if score >= t[2] else 2 if score >= t[1] else 1 if score >= t[0] else 0


def fit_star_lines(wins, target, games, casual_scores=(), casual_wins=()):
    # One star for every win (a score level: its target; other levels leave room under the lowest win on
    # the tuning seeds, since an unseen seed may win lower), two for about half the wins, three for about a
    # quarter of the perfect bot's games, but low enough that a casual player's best games reach it too
    # (and never so low that most perfect games do), in whole hundreds.
    if not wins:
        return None
    wins = sorted(wins)
    lowest = min([wins[0], *casual_wins])
    s1 = min(target, lowest) if target > 0 else int(lowest * ONE_STAR_ROOM) // 100 * 100
    s2 = wins[len(wins) // 2] // 100 * 100
    top = max(1, round(games * THREE_STAR_AIM))
    s3 = wins[max(0, len(wins) - top)]
    casual = sorted(casual_scores)
    if casual:
        s3 = min(s3, casual[max(0, len(casual) - max(1, round(len(casual) * CASUAL_THREE_STAR_AIM)))])
        most = max(1, round(games * THREE_STAR_MOST))
        s3 = max(s3, wins[max(0, len(wins) - most)])
    s3 = s3 // 100 * 100
    s1 = max(s1, 1)
    s2 = min(max(s2, s1 + 100), max(s1 + 100, s3 - 100))
    s3 = max(s3, s2 + 100)
    return [s1, s2, s3]


def percentile(sorted_values, p):
    if not sorted_values:
        return 0
    k = max(1, -(-len(sorted_values) * p // 100))
    return sorted_values[min(len(sorted_values), k) - 1]


def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else 0


def write_star_lines(path, text, lines):
    new = re.sub(r"(?m)^ScoreScale=.*$", "ScoreScale=" + "|".join(map(str, lines)), text, count=1)
    if new != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(new)
    return new


def challenge_report(o, exe_id, cache, cache_path):
    """The daily challenge, played as the daily challenge (rounds, rewards): how long a perfect player's run
    lasts and how often a casual one clears the first round."""
    with open(os.path.join(LEVEL_DIR, "ChallengeMode1-1.txt"), encoding="utf-8") as f:
        text = f.read()
    first_shots = int(field(text, "ShootBubbleCount=") or 0)
    content = hashlib.sha256(playing_content(text).encode()).hexdigest()[:16]
    seeds = o.check_seeds[:o.challenge]
    todo = [(bot, seed) for bot in ("perfect", "casual") for seed in seeds
            if f"{exe_id}:challenge:{content}:{bot}:{seed}" not in cache]
    if todo:
        print(f"playing {len(todo)} challenge runs, {o.jobs} at a time ...", file=sys.stderr)
        with tempfile.TemporaryDirectory(prefix="fizzlark-sweep-") as scratch:
            empty = os.path.join(scratch, "empty")
            os.makedirs(empty)
            with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
                futures = {pool.submit(play, o.exe, o.assets, None, seed, bot, BASE_SHAPE, empty, scratch,
                                       ["--level", "challenge"]): (bot, seed) for bot, seed in todo}
                for fut in concurrent.futures.as_completed(futures):
                    bot, seed = futures[fut]
                    r = fut.result().get(seed)
                    if r:
                        cache[f"{exe_id}:challenge:{content}:{bot}:{seed}"] = r
        with open(cache_path, "w") as f:
            json.dump(cache, f)
    games = {bot: [cache.get(f"{exe_id}:challenge:{content}:{bot}:{s}") for s in seeds] for bot in ("perfect", "casual")}
    games = {b: [g for g in v if g] for b, v in games.items()}
    ended = sum(1 for g in games["perfect"] if g["result"] != "stuck")
    cleared = sum(1 for g in games["casual"] if g["shots"] > first_shots)
    p_shots = sorted(g["shots"] for g in games["perfect"])
    lines = [f"\n### The daily challenge, check seeds {seeds[0]}-{seeds[-1]}\n",
             f"- a perfect player's run ends within 30 game-minutes in {ended}/{len(games['perfect'])} runs "
             f"(goal: 90 %); its shots p10/p50/p90 {percentile(p_shots, 10)} / {percentile(p_shots, 50)} / "
             f"{percentile(p_shots, 90)}",
             f"- the casual bot clears round 1 (fires more than its first {first_shots} shots) in "
             f"{cleared}/{len(games['casual'])} runs (goal: 30 %)"]
    problems = []
    if ended < CHALLENGE_PERFECT_ENDS * len(games["perfect"]):
        problems.append("the daily challenge: too many perfect runs last past 30 game-minutes")
    if cleared < CHALLENGE_CASUAL_ROUND_ONE * len(games["casual"]):
        problems.append("the daily challenge: the casual bot clears round 1 too rarely")
    return lines, problems


def main():
    global LEVEL_DIR
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("levels", nargs="*", help="S-L names, 'challenge' or level files (default: all quest levels)")
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "fizzlark"))
    ap.add_argument("--assets", default="", help="runtime asset folder (default: the game's own)")
    ap.add_argument("--tune-seeds", type=seed_range, default=seed_range("1-100"), metavar="A-B[,C-D]")
    ap.add_argument("--check-seeds", type=seed_range, default=seed_range("1001-1200"), metavar="A-B[,C-D]")
    ap.add_argument("--sets", default="tune,check", help="which seed sets to play: tune, check or both")
    ap.add_argument("--stores", default="fresh,reached", help="fresh, reached or both")
    ap.add_argument("--shapes", default=f"{BASE_SHAPE},{TALL_SHAPE},{SHORT_SHAPE}",
                    help=f"window shapes; every shape but {BASE_SHAPE} plays only --shape-levels")
    ap.add_argument("--shape-levels", default="1-1,1-10,2-10,3-10,4-1,4-10")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--bots", default="perfect,casual")
    ap.add_argument("--write-star-lines", action="store_true",
                    help="write the ScoreScale= fitted on the tuning seeds (reached store) into the files")
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "level-sweep"))
    ap.add_argument("--level-dir", default=LEVEL_DIR,
                    help="where S-L names are read from (a draft copy of the campaign's level files)")
    ap.add_argument("--challenge", type=int, default=50, metavar="N",
                    help="daily challenge runs per bot, on the first N check seeds (0: none)")
    ap.add_argument("--no-cache", action="store_true")
    o = ap.parse_args()
    LEVEL_DIR = os.path.abspath(o.level_dir)

    if not os.access(o.exe, os.X_OK):
        print(f"error: no game executable at {o.exe} (build it first, or give --exe)", file=sys.stderr)
        return 2
    if set(o.tune_seeds) & set(o.check_seeds):
        print("error: the tuning and check seeds overlap; a band checked on fitted seeds proves nothing",
              file=sys.stderr)
        return 2
    names = o.levels or quest_levels()
    bots = [b for b in o.bots.split(",") if b]
    sets = {"tune": o.tune_seeds, "check": o.check_seeds}
    sets = {k: v for k, v in sets.items() if k in o.sets.split(",")}
    stores = [s for s in o.stores.split(",") if s in ("fresh", "reached")]
    shapes = [s for s in o.shapes.split(",") if s]
    shape_levels = set(o.shape_levels.split(","))
    os.makedirs(o.out, exist_ok=True)
    cache_path = os.path.join(o.out, "games.json")
    cache = {}
    if not o.no_cache and os.path.exists(cache_path):
        with open(cache_path) as f:
            cache = json.load(f)
    exe_id = file_digest(o.exe)

    campaign = {}
    for lv in quest_levels():
        with open(level_path(lv), encoding="utf-8") as f:
            campaign[lv] = f.read()
    levels = []
    for name in names:
        path = level_path(name)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError:
            print(f"error: cannot read {path}", file=sys.stderr)
            return 2
        content = hashlib.sha256(playing_content(text).encode()).hexdigest()[:16]
        levels.append({"name": name, "path": path, "text": text, "content": content,
                       "goesOff": has_goes_off_specials(text)})

    def runs_of(lv):
        # (set, store, shape) combinations this level is played in.
        for set_name in sets:
            for store in stores:
                for shape in shapes:
                    if shape != BASE_SHAPE and (store != "reached" or lv["name"] not in shape_levels):
                        continue
                    yield set_name, store, shape

    def store_save(lv, store):
        return reached_save(lv["name"], campaign) if store == "reached" else None

    def key(lv, store, shape, bot, seed):
        save = store_save(lv, store)
        store_id = hashlib.sha256(json.dumps(save, sort_keys=True).encode()).hexdigest()[:12] if save else "fresh"
        return f"{exe_id}:{lv['content']}:{store_id}:{shape}:{bot}:{seed}"

    # Runs of seeds next to each other, of one level, store, shape and bot, are played by one copy of the
    # game (--seeds A-B), at most RUN_LENGTH a copy so the jobs stay busy to the end.
    runs = []
    for lv in levels:
        for set_name, store, shape in runs_of(lv):
            for bot in bots:
                for seed in sets[set_name]:
                    if key(lv, store, shape, bot, seed) in cache:
                        continue
                    last = runs[-1] if runs else None
                    if (last and last[0] is lv and last[1:4] == (store, shape, bot) and last[5] == seed - 1
                            and last[5] - last[4] + 1 < RUN_LENGTH):
                        runs[-1] = (*last[:5], seed)
                    else:
                        runs.append((lv, store, shape, bot, seed, seed))
    failed = []
    if runs:
        games = sum(last - first + 1 for *_, first, last in runs)
        print(f"playing {games} games, {o.jobs} at a time ...", file=sys.stderr)
        lock = threading.Lock()
        with tempfile.TemporaryDirectory(prefix="fizzlark-sweep-") as scratch:
            folders = Stores(o.exe, o.assets, scratch)

            def one(lv, store, shape, bot, first, last):
                folder = folders.template(key(lv, store, shape, bot, first).split(":")[2], store_save(lv, store))
                return play(o.exe, o.assets, lv["path"], first, bot, shape, folder, scratch, last=last)

            with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, o.jobs)) as pool:
                futures = {pool.submit(one, *run): run for run in runs}
                done = 0
                for fut in concurrent.futures.as_completed(futures):
                    lv, store, shape, bot, first, last = futures[fut]
                    r = fut.result()
                    with lock:
                        for seed in range(first, last + 1):
                            k = key(lv, store, shape, bot, seed)
                            done += 1
                            if seed in r:
                                cache[k] = r[seed]
                            else:
                                failed.append(k)
                            if done % 500 == 0:
                                print(f"  {done}/{games}", file=sys.stderr)
                                with open(cache_path, "w") as f:
                                    json.dump(cache, f)
        with open(cache_path, "w") as f:
            json.dump(cache, f)
    if failed:
        print(f"error: {len(failed)} games gave no result, e.g. {failed[0]}", file=sys.stderr)

    def figures(lv, set_name, store, shape, bot, t):
        games = [cache.get(key(lv, store, shape, bot, s)) for s in sets[set_name]]
        games = [g for g in games if g]
        wins = [g for g in games if g["result"] == "win"]
        return {"n": len(games), "wins": len(wins), "rate": len(wins) / max(1, len(games)),
                "three": sum(1 for g in wins if rank(g["score"], t) >= 3),
                "winScores": [g["score"] for g in wins], "medianShots": median(g["shots"] for g in wins),
                # Games that met a special at all, and wins that set one off.
                "specials": any(g.get("setOff", 0) + g.get("dropped", 0) > 0 for g in games),
                "setOffWins": sum(1 for g in wins if g.get("setOff", 0) > 0),
                "setOff": sum(g.get("setOff", 0) for g in wins), "dropped": sum(g.get("dropped", 0) for g in wins),
                "scores": sorted(g["score"] for g in games)}

    # Star lines are fitted on the tuning seeds with the store a real player has.
    fitted = {}
    if "tune" in sets:
        fit_store = "reached" if "reached" in stores else stores[0]
        for lv in levels:
            t = thresholds(lv["text"]) or [0, 0, 0]
            p = figures(lv, "tune", fit_store, BASE_SHAPE, "perfect", t) if "perfect" in bots else None
            c = figures(lv, "tune", fit_store, BASE_SHAPE, "casual", t) if "casual" in bots else None
            if p and p["n"]:
                fitted[lv["name"]] = fit_star_lines(p["winScores"], score_target(lv["text"]), p["n"],
                                                    c["scores"] if c else (), c["winScores"] if c else ())
        if o.write_star_lines:
            for lv in levels:
                if fitted.get(lv["name"]):
                    lv["text"] = write_star_lines(lv["path"], lv["text"], fitted[lv["name"]])

    out, problems = [], []
    out.append(f"Tuning seeds {describe_seeds(o.tune_seeds)} (star lines are fitted on these, reached "
               f"store), check seeds {describe_seeds(o.check_seeds)} (the bands are read on these). "
               "A * after the specials' share marks a level whose only specials are stones, coins or curses, "
               "which never go off for the player's good.\n")
    for set_name in sets:
        for store in stores:
            for shape in shapes:
                rows = [lv for lv in levels if (set_name, store, shape) in set(runs_of(lv))]
                if not rows:
                    continue
                title = f"{set_name} seeds, {store} store, {shape}"
                out.append(f"\n### {title}\n")
                out.append("| level | perfect wins | perfect 3★ | perfect median shots | casual wins | casual 3★ "
                           "| perfect wins setting a special off (set off / dropped a win) "
                           "| perfect score p10/p50/p90 | ScoreScale | fitted |")
                out.append("|---|---|---|---|---|---|---|---|---|---|")
                prev = {}
                for lv in rows:
                    t = thresholds(lv["text"]) or [0, 0, 0]
                    p = figures(lv, set_name, store, shape, "perfect", t) if "perfect" in bots else None
                    c = figures(lv, set_name, store, shape, "casual", t) if "casual" in bots else None
                    pct = lambda a, n: f"{100 * a / max(1, n):.1f} %"
                    cells = [lv["name"]]
                    cells += [f"{p['wins']}/{p['n']}", pct(p["three"], p["n"]), str(p["medianShots"])] if p else ["", "", ""]
                    cells += [f"{c['wins']}/{c['n']} ({pct(c['wins'], c['n'])})", pct(c["three"], c["n"])] if c else ["", ""]
                    if p and p["specials"]:
                        w = max(1, p["wins"])
                        # A star marks levels with no special that goes off (stones, coins, curses only).
                        cells.append(f"{pct(p['setOffWins'], w)} ({p['setOff'] / w:.1f} / {p['dropped'] / w:.1f})"
                                     + ("" if lv["goesOff"] else " *"))
                    else:
                        cells.append("no specials" if p else "")
                    if p:
                        sc = p["scores"]
                        cells.append(f"{percentile(sc, 10)} / {percentile(sc, 50)} / {percentile(sc, 90)}")
                    else:
                        cells.append("")
                    cells.append("\\|".join(map(str, t)))
                    f = fitted.get(lv["name"])
                    cells.append("\\|".join(map(str, f)) if f else "")
                    out.append("| " + " | ".join(cells) + " |")
                    if set_name != "check":
                        continue
                    where = f"{lv['name']} ({store}, {shape})"
                    quest = re.fullmatch(r"(\d)-(\d+)", lv["name"])
                    # Past 1-1 no player has a fresh store: 1-2 opens only once 1-1 is won, and the drum,
                    # the capsule and the super aim that first wins give are kept for good. Its table is
                    # there to compare; the bands are held on the store a player has.
                    if store == "fresh" and quest and lv["name"] != "1-1":
                        continue
                    if p and p["n"]:
                        if p["rate"] < PERFECT_MIN_WINS:
                            problems.append(f"{where}: the perfect bot wins {pct(p['wins'], p['n'])}")
                        if not THREE_STAR_MIN <= p["three"] / p["n"] <= THREE_STAR_MAX:
                            problems.append(f"{where}: 3 stars in {pct(p['three'], p['n'])} of perfect games")
                        if quest and lv["name"] not in ("1-1", "1-2", "1-3") and p["medianShots"] < PERFECT_MIN_MEDIAN_SHOTS:
                            problems.append(f"{where}: the perfect bot wins in a median {p['medianShots']} shots")
                        if lv["goesOff"] and p["wins"] and p["setOffWins"] < SPECIALS_SET_OFF_MIN * p["wins"]:
                            problems.append(f"{where}: only {pct(p['setOffWins'], p['wins'])} of perfect wins set "
                                            "a special off")
                    if c and c["n"]:
                        if c["three"] / c["n"] < CASUAL_THREE_STAR_MIN:
                            problems.append(f"{where}: 3 stars in {pct(c['three'], c['n'])} of casual games")
                    if not (c and c["n"] and quest):
                        continue
                    rate = c["rate"]
                    stage, level = int(quest.group(1)), int(quest.group(2))
                    if lv["name"] == "1-1" and rate < CASUAL_FIRST_MIN:
                        problems.append(f"{where}: the casual bot wins {rate:.0%}, under {CASUAL_FIRST_MIN:.0%}")
                    if lv["name"] == f"{STAGES}-{LEVELS}" and not CASUAL_LAST_MIN <= rate <= CASUAL_LAST_MAX:
                        problems.append(f"{where}: the casual bot wins {rate:.0%}, outside "
                                        f"{CASUAL_LAST_MIN:.0%}-{CASUAL_LAST_MAX:.0%}")
                    before = f"{stage}-{level - 1}" if level > 1 else f"{stage - 1}-{LEVELS}"
                    if before in prev:
                        if prev[before] - rate > CASUAL_MAX_DROP + 1e-9:
                            problems.append(f"{where}: the casual bot falls from {prev[before]:.0%} to {rate:.0%}")
                        if level == LEVELS and rate >= prev[before]:
                            problems.append(f"{where}: the boss is not harder than {before} "
                                            f"({rate:.0%} against {prev[before]:.0%})")
                        if level == 1 and rate <= prev[before]:
                            problems.append(f"{where}: not easier than the boss {before} "
                                            f"({rate:.0%} against {prev[before]:.0%})")
                    prev[lv["name"]] = rate
    if o.challenge > 0 and not o.levels:
        lines, trouble = challenge_report(o, exe_id, cache, cache_path)
        out += lines
        problems += trouble
    report = "\n".join(out) + "\n"
    if problems:
        report += "\nOut of the bands (check seeds):\n" + "".join(f"- {x}\n" for x in problems)
    else:
        report += "\nEvery level holds its bands on the check seeds.\n"
    with open(os.path.join(o.out, "report.md"), "w") as f:
        f.write(report)
    print(report)
    if failed:
        return 2
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
