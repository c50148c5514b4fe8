// The browser build's tests: the real page (build-web/site) served from 127.0.0.1, in the machine's own
// chromium, headless, driven by playwright-core. Run by scripts/web-test.sh (and so by scripts/test.sh).
//   FIZZLARK_WEB_SITE  the site folder (default build-web/site)
//   FIZZLARK_EXE       the desktop game, whose picture of the same state the page's is held to
//   CHROMIUM           the browser (default: chromium on PATH)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const SITE = path.resolve(process.env.FIZZLARK_WEB_SITE || path.join(root, "build-web/site"));
const DESKTOP = process.env.FIZZLARK_EXE || path.join(root, "build/fizzlark");

const TAG_LOGIN_AWARD = 108; // the daily login gift
const TAG_LESSON = 105; // a level's lesson over the field
const TAG_MESSAGE_BOX = 10000;
const ALREADY_OPEN =
  "泡泡猪乐园已经在另一个标签页里打开了，\n它正在使用同一份存档。\n请回到已经打开的那个标签页。\n关掉那个标签页后，游戏会在这里开始。";

// Scripts for the game's own automation (design units, origin bottom left), served beside the site.
const SCRIPTS = {
  // The first day's gift: claimed, and what it gave acknowledged.
  "first-day.txt":
    "until popup=108 25\nwait 1\ndump /tmp/gift.json\ntap 345 160\nuntil popup=110 5\nwait 1\n" +
    "tap 240 293\nuntil nopopup=110 5\nwait 1\nquit\n",
  "menu.txt": "until screen=menu 25\nwait 2\ndump /tmp/menu.json\nquit\n",
  // 1-2 (no lesson) in play after its start notice: the picture held to the desktop's.
  "level-shot.txt":
    "until popup=109 15\nwait 2.2\ntap 240 400\nuntil status=play 10\nwait 1.5\nscreenshot /tmp/level.png\nquit\n",
  // 1-2 in play, then time for a finger.
  "into-play.txt": "until popup=109 15\nwait 2.2\ntap 240 400\nuntil status=play 10\nwait 120\nquit\n",
};

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".txt": "text/plain; charset=utf-8",
};

let server;
let base;
let browser;
// While set, the later stages' files are held back until it resolves (a slow network's last download).
let holdLater = null;

async function serve(req, res) {
  if (holdLater && req.url.startsWith("/assets-later.data")) await holdLater;
  const url = new URL(req.url, "http://127.0.0.1");
  let body = null;
  let type = "application/octet-stream";
  if (url.pathname.startsWith("/test-scripts/")) {
    body = SCRIPTS[url.pathname.slice("/test-scripts/".length)];
    type = TYPES[".txt"];
  } else {
    const rel = url.pathname === "/" ? "index.html" : decodeURIComponent(url.pathname.slice(1));
    const file = path.join(SITE, rel);
    if (file.startsWith(SITE + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile()) {
      body = fs.readFileSync(file);
      type = TYPES[path.extname(file)] || type;
    }
  }
  if (body === undefined || body === null) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { "Content-Type": type, "Cache-Control": "no-cache" }).end(body);
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error("no chromium on PATH (scripts/web-test.sh installs Debian's)");
}

before(async () => {
  assert.ok(fs.existsSync(path.join(SITE, "files.json")), `no site in ${SITE}: run scripts/web.sh --no-serve`);
  server = http.createServer(serve);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    // No network but the loopback; WebGL on the CPU.
    args: [
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
    ],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Opens the page with the link's query; resolves once the game plays (or the page has said why not).
async function openGame(context, query, { page } = {}) {
  page = page || (await context.newPage());
  if (!page.fizzlarkLines) {
    page.fizzlarkLines = [];
    page.on("console", (m) => page.fizzlarkLines.push(m.text()));
    page.on("pageerror", (e) => page.fizzlarkLines.push("pageerror: " + e.message));
  }
  await page.goto(base + query);
  await page.waitForFunction(
    () => window.fizzlarkPage && ["playing", "ended", "refused", "failed"].includes(window.fizzlarkPage.state),
    null,
    { timeout: 60000 },
  );
  return page;
}

const state = (page) => page.evaluate(() => window.fizzlarkPage.state);
const dump = (page) => page.evaluate(() => window.fizzlarkPage.dump());
const readJson = (page, file) =>
  page.evaluate((f) => JSON.parse(new TextDecoder().decode(FS.readFile(f))), file);

async function waitEnded(page, timeout = 90000) {
  await page.waitForFunction(() => window.fizzlarkPage.state === "ended", null, { timeout });
  return page.evaluate(() => window.fizzlarkPage.status);
}

// The bot's games run as fast as the page's frames let them (four steps a frame); on two busy cores
// drawing WebGL on the CPU that can be slow, hence the long wait and the small window they play in.
async function waitResult(page, timeout = 600000) {
  await page.waitForFunction(() => window.fizzlarkPage.result !== null, null, { timeout, polling: 250 });
  return page.evaluate(() => window.fizzlarkPage.result);
}

const waitSynced = (page) =>
  page.waitForFunction(() => window.fizzlarkPage.syncs > 0 && window.fizzlarkPage.synced(), null, {
    timeout: 20000,
  });

function record(data, level) {
  const r = data.player.records.find((x) => x.level === level);
  assert.ok(r, `no record of ${level}`);
  return r;
}

// Where the bot plays: the page's own layout, a quarter of the pixels to draw.
const SMALL = { viewport: { width: 240, height: 400 } };

const visible = (data, tag) => data.popups.some((p) => p.tag === tag && p.visible);

// A phone held upright (a 390x844 screen at three pixels a point), touch only; turned, it is 844x390.
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const TAG_PAUSE = 100;
const TAG_SETTINGS = 104;
const TAG_NOTICE = 109;
const TAG_AWARD = 110;
const TAG_SHOP = 112;

// A finger on the page: real touch events through the browser's input (its gestures included), at
// places given in the game's design units (origin bottom left), mapped through the picture's place in
// the canvas as the game's dump reports it.
async function fingerOf(context, page) {
  const cdp = await context.newCDPSession(page);
  const toPage = async (x, y) => {
    const [w, ratio] = await page.evaluate(() => [window.fizzlarkPage.dump().window, devicePixelRatio]);
    const [px, py, pw, ph] = w.picture;
    const [dw, dh] = w.design;
    return { x: (px + (x / dw) * pw) / ratio, y: (w.frame[1] - (py + (y / dh) * ph)) / ratio };
  };
  const send = async (type, x, y) =>
    cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [await toPage(x, y)] });
  return {
    down: (x, y) => send("touchStart", x, y),
    move: (x, y) => send("touchMove", x, y),
    up: () => send("touchEnd"),
    async tap(x, y) {
      await send("touchStart", x, y);
      await page.waitForTimeout(60);
      await send("touchEnd");
    },
  };
}

const until = (page, test, arg, timeout = 30000) => page.waitForFunction(test, arg, { timeout, polling: 100 });
const untilPopup = (page, tag, shown = true) =>
  until(page, ([t, s]) => window.fizzlarkPage.dump().popups.some((p) => p.tag === t && p.visible) === s, [tag, shown]);
const untilScreen = (page, name) => until(page, (n) => window.fizzlarkPage.dump().screen === n, name);
const canvasPixels = (page) =>
  page.evaluate(() => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    return { width: c.width, height: c.height, css: [r.width, r.height], ratio: devicePixelRatio };
  });
// The canvas has a pixel for each of the screen's: the picture is drawn at the screen's own sharpness.
function assertSharp(px, label) {
  assert.equal(px.width, Math.round(px.css[0] * px.ratio), `${label}: canvas width ${JSON.stringify(px)}`);
  assert.equal(px.height, Math.round(px.css[1] * px.ratio), `${label}: canvas height ${JSON.stringify(px)}`);
}

// A phone browser's rule for sound, which headless chromium does not apply: a page's audio starts
// suspended and may start only from the player's gesture — the events the browser counts as one (a key,
// a mouse button, a finger lifted; a finger landing is not). The page's sound output is counted too.
function phoneSoundRule() {
  let activated = false;
  const mark = (e) => {
    if (e.isTrusted && (e.type !== "pointerup" || e.pointerType !== "mouse")) activated = true;
  };
  for (const t of ["keydown", "mousedown", "pointerup", "touchend"]) window.addEventListener(t, mark, true);
  const Real = window.AudioContext;
  window.AudioContext = window.webkitAudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      if (!activated) super.suspend();
    }
    resume() {
      return activated ? super.resume() : Promise.reject(new DOMException("no gesture yet", "NotAllowedError"));
    }
  };
  window.__sound = { blocks: 0, loud: 0 };
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, "onaudioprocess");
  Object.defineProperty(ScriptProcessorNode.prototype, "onaudioprocess", {
    configurable: true,
    get() {
      return handler.get.call(this);
    },
    set(fill) {
      handler.set.call(this, (e) => {
        fill(e);
        window.__sound.blocks++;
        const d = e.outputBuffer.getChannelData(0);
        if (d.some((v) => Math.abs(v) > 0.001)) window.__sound.loud++;
      });
    },
  });
}
const soundOut = (page) => page.evaluate(() => ({ ...window.__sound, state: window.fizzlarkPage.soundState() }));

test("a fresh start: the gift, 1-1 won by the bot, and a reload keeps both (1-2 open, no second gift)", async () => {
  const context = await browser.newContext(SMALL);
  try {
    const page = await openGame(context, "?script=test-scripts/first-day.txt");
    assert.equal(await waitEnded(page), 0, page.fizzlarkLines.join("\n"));
    assert.ok(visible(await readJson(page, "/tmp/gift.json"), TAG_LOGIN_AWARD), "the first day shows its gift");
    await waitSynced(page);

    await openGame(context, "?level=1-1&autoplay=1&seed=7&pace=4", { page });
    const result = await waitResult(page);
    assert.match(result.line, /^result=win level=1-1 /, page.fizzlarkLines.join("\n"));
    await waitSynced(page);
    const won = record(await dump(page), "1-1");

    await openGame(context, "?script=test-scripts/menu.txt", { page });
    assert.equal(await waitEnded(page), 0, page.fizzlarkLines.join("\n"));
    const again = await readJson(page, "/tmp/menu.json");
    assert.equal(again.screen, "menu");
    assert.ok(!visible(again, TAG_LOGIN_AWARD), "the gift is not given twice on one day");
    assert.equal(record(again, "1-1").bestScore, won.bestScore);
    assert.ok(record(again, "1-1").bestScore > 0);
    assert.notEqual(record(again, "1-2").status, record(again, "1-3").status, "1-2 is open, 1-3 still locked");
  } finally {
    await context.close();
  }
});

test("a tab closed the moment a level is won keeps the win", async () => {
  const context = await browser.newContext(SMALL);
  try {
    let page = await openGame(context, "?level=1-1&autoplay=1&seed=7&pace=4");
    // Closed as soon as the game holds the win, without waiting for anything.
    await page.waitForFunction(
      () => window.fizzlarkPage.dump().player.records.find((r) => r.level === "1-1")?.status === 2,
      null,
      { timeout: 600000, polling: "raf" },
    );
    const won = record(await dump(page), "1-1");
    await page.close();

    page = await openGame(context, "?script=test-scripts/menu.txt");
    assert.equal(await waitEnded(page), 0, page.fizzlarkLines.join("\n"));
    const after = await readJson(page, "/tmp/menu.json");
    assert.equal(record(after, "1-1").status, 2);
    assert.equal(record(after, "1-1").bestScore, won.bestScore);
  } finally {
    await context.close();
  }
});

test("a second tab is refused with its message while the first plays on, and starts on its saves once it is closed", async () => {
  const context = await browser.newContext(SMALL);
  try {
    const first = await openGame(context, "?level=1-1&autoplay=1&seed=7&pace=4");
    assert.equal(await state(first), "playing");
    const second = await openGame(context, "");
    assert.equal(await state(second), "refused");
    assert.equal(await second.evaluate(() => document.getElementById("message").textContent), ALREADY_OPEN);
    assert.equal(await state(first), "playing");
    // The first wins 1-1 (in front: headless chromium draws the tab behind at a trickle) and is closed:
    // the second starts by itself, with that win.
    await first.bringToFront();
    assert.match((await waitResult(first)).line, /^result=win level=1-1 /);
    const won = record(await dump(first), "1-1");
    await first.close();
    await second.waitForFunction(() => window.fizzlarkPage.state === "playing", null, { timeout: 60000 });
    await until(second, () => window.fizzlarkPage.dump().screen === "menu");
    assert.equal(record(await dump(second), "1-1").bestScore, won.bestScore);
  } finally {
    await context.close();
  }
});

test("\"在这里玩\" in a refused tab: the playing tab saves, says where the game went and stops (a frozen one has its hold taken); the new one plays on its saves", async () => {
  for (const frozen of [false, true]) {
    const context = await browser.newContext(SMALL);
    try {
      // A phone's frozen background tab hears nothing until it thaws (headless chromium freezes no
      // tab in front, so its messages from other tabs are held back here instead).
      const first = await context.newPage();
      await first.addInitScript(() => {
        const Real = window.BroadcastChannel;
        window.__held = [];
        window.BroadcastChannel = class extends Real {
          set onmessage(f) {
            super.onmessage = (e) => (window.__frozen ? window.__held.push(() => f(e)) : f(e));
          }
        };
      });
      await openGame(context, "?level=1-1&autoplay=1&seed=7&pace=4", { page: first });
      assert.match((await waitResult(first)).line, /^result=win level=1-1 /);
      await waitSynced(first);
      const won = record(await dump(first), "1-1");
      await first.evaluate((f) => (window.__frozen = f), frozen);
      const second = await openGame(context, "");
      assert.equal(await state(second), "refused");
      await second.click("#play-here");
      await second.waitForFunction(() => window.fizzlarkPage.state === "playing", null, { timeout: 30000 });
      await until(second, () => window.fizzlarkPage.dump().screen === "menu");
      assert.equal(record(await dump(second), "1-1").bestScore, won.bestScore, `frozen: ${frozen}`);
      await first.evaluate(() => {
        window.__frozen = false;
        window.__held.splice(0).forEach((deliver) => deliver());
      });
      await first.waitForFunction(() => window.fizzlarkPage.state === "elsewhere", null, { timeout: 10000 });
      assert.equal(await first.evaluate(() => window.fizzlarkPage.handedOver), frozen ? "taken" : "asked");
      assert.equal(
        await first.evaluate(() => document.getElementById("message").textContent),
        "游戏已经在另一个标签页里继续了，\n进度都保存好了。\n可以关掉这个标签页。",
      );
      // It stands still and copies nothing more.
      const [stoppedAt, syncs] = await first.evaluate(() => [window.fizzlarkPage.dump().time, window.fizzlarkPage.syncs]);
      await first.waitForTimeout(500);
      assert.deepEqual(await first.evaluate(() => [window.fizzlarkPage.dump().time, window.fizzlarkPage.syncs]), [stoppedAt, syncs]);
    } finally {
      await context.close();
    }
  }
});

test("a copy to IndexedDB that fails is told to the player, and what was stored before is kept", async () => {
  const context = await browser.newContext(SMALL);
  try {
    let page = await openGame(context, "?level=1-1&autoplay=1&seed=7&pace=4");
    assert.match((await waitResult(page)).line, /^result=win level=1-1 /);
    await waitSynced(page);
    const kept = record(await dump(page), "1-1");
    await page.close();

    // The browser's storage refuses every write from now on (a full disk, in its terms).
    page = await context.newPage();
    await page.addInitScript(() => {
      window.__realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function () {
        throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
      };
    });
    // The first save of the level (its start) already fails: the notice comes up over the game at once.
    page = await openGame(context, "?level=1-2&autoplay=1&seed=7&pace=4", { page });
    await page.waitForFunction(() => window.fizzlarkPage.syncFailures > 0, null, { timeout: 30000 });
    await page.waitForFunction(
      (tag) => window.fizzlarkPage.dump().popups.some((p) => p.tag === tag && p.visible),
      TAG_MESSAGE_BOX,
      { timeout: 20000 },
    );
    assert.ok(
      page.fizzlarkLines.some((l) => l.includes("player data could not be saved (the disk is full)")),
      page.fizzlarkLines.join("\n"),
    );
    await page.waitForFunction(() => window.fizzlarkPage.synced(), null, { timeout: 20000 });
    await page.close();

    page = await openGame(context, "?script=test-scripts/menu.txt");
    assert.equal(await waitEnded(page), 0, page.fizzlarkLines.join("\n"));
    const after = await readJson(page, "/tmp/menu.json");
    assert.equal(record(after, "1-1").bestScore, kept.bestScore, "the win stored before the failure is kept");
  } finally {
    await context.close();
  }
});

test("on a phone, by touch alone: a new game from the menu, aim and fire, the shop, the settings, and a turn mid-level", async () => {
  const context = await browser.newContext(PHONE);
  let letLaterIn;
  holdLater = new Promise((resolve) => (letLaterIn = resolve));
  try {
    // A plain visit, as a player's: the rest of the files come while the splash shows, the later stages'
    // only at the end of this (the first stage needs none of them).
    const page = await openGame(context, "");
    const finger = await fingerOf(context, page);
    assertSharp(await canvasPixels(page), "upright");
    // A tap, what must follow it, and a moment for what came to finish its entry.
    const step = async (x, y, follows, settle = 1500) => {
      await finger.tap(x, y);
      await follows();
      await page.waitForTimeout(settle);
    };
    // The first day's gift and what it gave.
    await untilPopup(page, TAG_LOGIN_AWARD);
    await page.waitForTimeout(1000);
    await step(345, 279, () => untilPopup(page, TAG_AWARD), 1000);
    await step(240, 412, () => untilPopup(page, TAG_AWARD, false));
    // Start: the first story, closed; the first stage; its first level and its notice.
    await step(240, 397, () => untilScreen(page, "story"), 2000);
    await step(445, 1007, () => untilScreen(page, "select"), 2500);
    await step(240, 376, () => until(page, () => window.fizzlarkPage.dump().selectMode === "levels"), 2000);
    await step(240, 211, () => untilPopup(page, TAG_NOTICE), 2500);
    await step(240, 519, () => until(page, () => window.fizzlarkPage.dump().game?.status?.major === "play"), 1000);
    // 1-1's lesson: a tap on its panel turns each page.
    for (let i = 0; i < 6 && visible(await dump(page), TAG_LESSON); i++) {
      await finger.tap(240, 641);
      await page.waitForTimeout(1000);
    }
    assert.ok(!visible(await dump(page), TAG_LESSON), "the lesson closed under a finger");

    // A finger held at the left, moved to the right: the barrel follows; lifting it shoots.
    const aimAndShoot = async (fromX, toX, label) => {
      const shots = (await dump(page)).game.shotsLeft;
      await finger.down(fromX, 600);
      await page.waitForTimeout(300);
      const left = (await dump(page)).game.cannon.target;
      await finger.move(toX, 600);
      await page.waitForTimeout(300);
      const right = (await dump(page)).game.cannon.target;
      // 90 degrees is straight up.
      assert.ok(left > 90 && right < 90, `${label}: the aim turned from one side to the other (${left}, ${right})`);
      await finger.up();
      await until(page, (n) => window.fizzlarkPage.dump().game.shotsLeft < n, shots, 10000);
      // The next bubble loaded: the shot has landed.
      await until(page, () => window.fizzlarkPage.dump().game.cannon.enabled, null, 15000);
    };
    await aimAndShoot(100, 380, "upright");
    await page.waitForTimeout(1500);

    // Paused: the shop, scrolled by a finger and closed; the settings, one volume step, closed.
    await step(445, 1012, () => untilPopup(page, TAG_PAUSE));
    await step(240, 615, () => untilPopup(page, TAG_SHOP));
    await finger.down(400, 480);
    for (let i = 1; i <= 8; i++) {
      await finger.move(400 - i * 40, 480);
      await page.waitForTimeout(30);
    }
    await finger.up();
    await page.waitForTimeout(1200);
    await step(448, 702, () => untilPopup(page, TAG_SHOP, false).then(() => untilPopup(page, TAG_PAUSE)), 1000);
    await step(240, 476, () => untilPopup(page, TAG_SETTINGS));
    const volume = (await dump(page)).player.settings.sfxVolume;
    const stepped = (v) => until(page, (w) => window.fizzlarkPage.dump().player.settings.sfxVolume === w - 10, v, 5000);
    await step(240, 629, () => stepped(volume), 300);
    await step(434, 730, () => untilPopup(page, TAG_SETTINGS, false).then(() => untilPopup(page, TAG_PAUSE)), 1000);
    await step(240, 325, () => untilPopup(page, TAG_PAUSE, false), 1000);

    // Turned to landscape mid-level: the same level goes on, drawn sharp, the portrait picture framed;
    // a finger still aims and shoots; turned back, the picture fills the screen again.
    const before = (await dump(page)).game;
    await page.setViewportSize({ width: 844, height: 390 });
    await until(page, () => window.fizzlarkPage.dump().window.frame[0] === 844 * 3, null, 10000);
    await page.waitForTimeout(500);
    const turned = await dump(page);
    assert.equal(turned.screen, "game");
    assert.equal(turned.game.score, before.score);
    assert.equal(turned.game.shotsLeft, before.shotsLeft);
    assert.deepEqual(turned.window.frame, [844 * 3, 390 * 3]);
    assert.equal(turned.window.picture[3], 390 * 3, "the picture takes the screen's whole height");
    assertSharp(await canvasPixels(page), "landscape");
    await aimAndShoot(150, 330, "landscape");
    await page.setViewportSize({ width: 390, height: 844 });
    await until(page, () => window.fizzlarkPage.dump().window.frame[0] === 390 * 3, null, 10000);
    const back = await dump(page);
    assert.deepEqual(back.window.picture, [0, 0, 390 * 3, 844 * 3]);
    assert.equal(back.game.shotsLeft, before.shotsLeft - 1);
    assertSharp(await canvasPixels(page), "upright again");
    letLaterIn();
    await until(page, () => window.fizzlarkPage.laterIn === true);
    assert.ok(
      !page.fizzlarkLines.some((l) => /pageerror|Invalid spriteFrameName|before it was downloaded/.test(l)),
      page.fizzlarkLines.join("\n"),
    );
  } finally {
    holdLater = null;
    letLaterIn();
    await context.close();
  }
});

test("on a phone the first tap starts the sound; a hidden tab goes quiet, pauses the level and saves at once", async () => {
  const context = await browser.newContext(PHONE);
  try {
    const page = await context.newPage();
    await page.addInitScript(phoneSoundRule);
    await openGame(context, "?level=1-2&seed=5", { page });
    const finger = await fingerOf(context, page);
    await untilPopup(page, TAG_NOTICE);
    await page.waitForTimeout(2500);
    // The game plays its music, but the browser holds the page's sound until the player's gesture.
    assert.equal((await dump(page)).sound.musicPlaying, true);
    assert.equal((await soundOut(page)).state, "suspended");
    // One tap, the one that starts the level: sound from then on, music heard.
    await finger.tap(240, 519);
    await until(page, () => window.fizzlarkPage.soundState() === "running", null, 5000);
    await until(page, () => window.__sound.loud > 10, null, 10000);
    await until(page, () => window.fizzlarkPage.dump().game?.status?.major === "play");
    await page.waitForTimeout(1000);
    await waitSynced(page);

    // What the browser does when the player switches tabs or goes to the home screen (a hidden tab here
    // still gets its frames, so the game itself must stop).
    const setHidden = (hidden) =>
      page.evaluate((h) => {
        Object.defineProperty(document, "hidden", { value: h, configurable: true });
        Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
    const syncs = await page.evaluate(() => window.fizzlarkPage.syncs);
    await setHidden(true);
    const hiddenAt = await dump(page);
    assert.ok(visible(hiddenAt, TAG_PAUSE), "the level paused as the player left");
    await until(page, () => window.fizzlarkPage.soundState() === "suspended", null, 5000);
    const quiet = await soundOut(page);
    await page.waitForTimeout(1000);
    assert.equal((await soundOut(page)).blocks, quiet.blocks, "no sound while hidden");
    assert.equal((await dump(page)).time, hiddenAt.time, "no steps while hidden");
    await waitSynced(page);
    assert.ok((await page.evaluate(() => window.fizzlarkPage.syncs)) > syncs, "hiding copied the data folder");

    // Back: sound and time go on (no new gesture needed); the level waits on its pause popup.
    await setHidden(false);
    await until(page, () => window.fizzlarkPage.soundState() === "running", null, 5000);
    await until(page, (t) => window.fizzlarkPage.dump().time > t + 0.3, hiddenAt.time, 5000);
    await until(page, (n) => window.__sound.loud > n + 5, quiet.loud, 10000);
    assert.ok(visible(await dump(page), TAG_PAUSE));
  } finally {
    await context.close();
  }
});

// The picture of one state, from the page and from the desktop build, compared at a grid of points.
test("the page's picture of 1-2 in play matches the desktop's", async (t) => {
  if (!fs.existsSync(DESKTOP)) {
    assert.fail(`no desktop game at ${DESKTOP} (set FIZZLARK_EXE)`);
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "fizzlark-web-probe-"));
  const script = path.join(dir, "script.txt");
  fs.writeFileSync(script, SCRIPTS["level-shot.txt"].replace("/tmp/level.png", path.join(dir, "desktop.png")));
  execFileSync(DESKTOP, ["--headless", "--size", "480x800", "--data-dir", path.join(dir, "data"), "--level", "1-2",
    "--seed", "5", "--script", script], { stdio: "pipe", env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" } });
  const desktop = fs.readFileSync(path.join(dir, "desktop.png"));

  const context = await browser.newContext({ viewport: { width: 480, height: 800 } });
  try {
    const page = await openGame(context, "?level=1-2&seed=5&script=test-scripts/level-shot.txt");
    assert.equal(await waitEnded(page), 0, page.fizzlarkLines.join("\n"));
    const web = Buffer.from(await page.evaluate(() => Array.from(FS.readFile("/tmp/level.png"))));
    fs.writeFileSync(path.join(dir, "web.png"), web);
    const probes = await page.evaluate(
      async ([a, b]) => {
        const pixels = async (bytes) => {
          const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: "image/png" }));
          const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
          const g = canvas.getContext("2d");
          g.drawImage(bitmap, 0, 0);
          return { w: bitmap.width, h: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
        };
        const [p, q] = [await pixels(a), await pixels(b)];
        const out = { size: [p.w, p.h, q.w, q.h], diffs: [] };
        for (let gy = 0; gy < 20; gy++) {
          for (let gx = 0; gx < 12; gx++) {
            const x = Math.floor(((gx + 0.5) * p.w) / 12);
            const y = Math.floor(((gy + 0.5) * p.h) / 20);
            const i = (y * p.w + x) * 4;
            let d = 0;
            for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(p.data[i + c] - q.data[i + c]));
            out.diffs.push(d);
          }
        }
        return out;
      },
      [Array.from(desktop), Array.from(web)],
    );
    t.diagnostic(`pictures in ${dir}`);
    assert.deepEqual(probes.size.slice(0, 2), probes.size.slice(2), "the same size");
    const close = probes.diffs.filter((d) => d <= 40).length;
    // The desktop's CPU renderer samples nearest, the browser's WebGL smooths edges: most points agree.
    assert.ok(close >= probes.diffs.length * 0.85, `${close} of ${probes.diffs.length} points agree`);
    // Nothing to look at once it holds; a failing run keeps both pictures where the diagnostic says.
    fs.rmSync(dir, { recursive: true, force: true });
  } finally {
    await context.close();
  }
});
