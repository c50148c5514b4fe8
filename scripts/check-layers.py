#!/usr/bin/env python3
"""Fails on an #include that runs against the layers of the code (the order is in docs/ARCHITECTURE.md).

Each file belongs to one part; a part may include only the parts listed for it below (itself always):

  engine/base                                   <- the bottom: nothing but itself
  engine/render, engine/resources               <- base
  engine/scene, engine/actions                  <- render/resources
  engine/runtime, engine/platform               <- scene/actions (the whole engine)
  Classes/rules                                 <- nothing: the standard library and itself only
  Classes/* (app, anim, data, game, ...)        <- the engine, rules, each other
  jni (GameApp, the native entry points)        <- the engine, Classes
  host/automation                               <- the engine, Classes, jni
  host/desktop, jni/jvm                         <- the engine, Classes, jni, host/automation
  host/web                                      <- those and host/desktop (its SDL loop, input and store)

A broken rule is printed as FILE:LINE: PART -> PART (#include "...") and the exit status is 1.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENGINE = ["engine/base", "engine/render", "engine/resources", "engine/scene", "engine/actions",
          "engine/runtime", "engine/platform"]
GAME = "Classes/*"

# What each part may include besides itself.
ALLOWED = {
    "engine/base": [],
    "engine/render": ["engine/base", "engine/resources"],
    "engine/resources": ["engine/base", "engine/render"],
    "engine/scene": ["engine/base", "engine/render", "engine/resources", "engine/actions"],
    "engine/actions": ["engine/base", "engine/render", "engine/resources", "engine/scene"],
    "engine/runtime": ENGINE,
    "engine/platform": ENGINE,
    "Classes/rules": [],
    GAME: ENGINE + ["Classes/rules", GAME],
    "jni": ENGINE + ["Classes/rules", GAME],
    "host/automation": ENGINE + ["Classes/rules", GAME, "jni"],
    "host/desktop": ENGINE + ["Classes/rules", GAME, "jni", "host/automation"],
    # The page runs the desktop's SDL app frame by frame, with its store: one copy of that code.
    "host/web": ENGINE + ["Classes/rules", GAME, "jni", "host/automation", "host/desktop"],
    "jni/jvm": ENGINE + ["Classes/rules", GAME, "jni", "host/automation"],
}
CHECKED = ["engine", "Classes", "jni", "host"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def part_of(rel):
    """The part a repository path belongs to, or None for a path outside the layers."""
    for p in ("jni/jvm", "Classes/rules", "host/automation", "host/desktop", "host/web") + tuple(ENGINE):
        if rel == p or rel.startswith(p + "/"):
            return p
    if rel.startswith("Classes/"):
        return GAME
    if rel.startswith("jni/"):
        return "jni"
    return None


def resolve(src_rel, name):
    """The repository path a quoted include names (as the build's include folders find it), or None."""
    for base in (os.path.dirname(src_rel), "", "Classes"):
        cand = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(ROOT, cand)):
            return cand
    return None


def is_standard(name):
    # The standard library's headers have no extension and no folder (<vector>, <cstdint>).
    return "." not in name and "/" not in name


def main():
    broken = []
    for top in CHECKED:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp")):
                    continue
                rel = os.path.relpath(os.path.join(dirpath, f), ROOT)
                src = part_of(rel)
                if src is None:
                    continue
                with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as fh:
                    for n, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, name = m.groups()
                        if kind == "<":
                            if src == "Classes/rules" and not is_standard(name):
                                broken.append(f"{rel}:{n}: Classes/rules -> <{name}> (the rules use the "
                                              "standard library only)")
                            continue
                        target = resolve(rel, name)
                        dst = part_of(target) if target else None
                        if dst is None or dst == src or dst in ALLOWED[src]:
                            continue
                        broken.append(f'{rel}:{n}: {src} -> {dst} (#include "{name}")')
    if broken:
        print("These includes run against the layers (a part may include only the parts below it):")
        print("\n".join(broken))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
