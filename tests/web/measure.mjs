// The browser build's size and start figures (not a test; bench/README.md says what they were):
//   node tests/web/measure.mjs [SITE=build-web/site]
// prints the gzipped sizes (the wasm, what comes before the splash, the rest), the first frame after
// navigation with a cold cache, and the frame rate and the game's time per frame while the bot plays 4-10
// on phone shapes and at 720x1280, in the machine's headless chromium on loopback.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { chromium } from "playwright-core";

const site = path.resolve(process.argv[2] || "build-web/site");
const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(site, f)), { level: 9 }).length;
const mb = (n) => (n / 1e6).toFixed(2) + " MB";
const files = JSON.parse(fs.readFileSync(path.join(site, "files.json")));
const page = ["index.html", "fizzlark-page.js", "files.json", "fizzlark.js", files.boot.js, "icons/icon-256.png"];
const wasm = gz("fizzlark.wasm");
const first = wasm + gz(files.boot.data) + page.reduce((a, f) => a + gz(f), 0);
const rest = files.rest ? gz(files.rest.data) + gz(files.rest.js) : 0;
const later = files.later ? gz(files.later.data) + gz(files.later.js) : 0;
console.log(`wasm gzipped: ${mb(wasm)} (raw ${mb(fs.statSync(path.join(site, "fizzlark.wasm")).size)})`);
console.log(`before the splash, gzipped: ${mb(first)}`);
console.log(`the rest, gzipped: ${mb(rest)}`);
console.log(`the later stages' files, gzipped: ${mb(later)}`);

// Served gzipped, as a static host would.
const server = http.createServer((req, res) => {
  const rel = new URL(req.url, "http://x").pathname.slice(1) || "index.html";
  const file = path.join(site, rel);
  if (!file.startsWith(site) || !fs.existsSync(file)) return res.writeHead(404).end();
  const type = { ".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html" }[path.extname(file)];
  res.writeHead(200, { "Content-Encoding": "gzip", ...(type ? { "Content-Type": type } : {}) });
  res.end(zlib.gzipSync(fs.readFileSync(file), { level: 6 }));
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const base = `http://127.0.0.1:${server.address().port}/`;
const which = (n) => execFileSync("sh", ["-c", `command -v ${n}`]).toString().trim();
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || which("chromium"),
  headless: true,
  args: ["--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"],
});

// First frame after navigation, cold cache: a fresh context each time; the median of three.
const starts = [];
for (let i = 0; i < 3; i++) {
  const context = await browser.newContext({ viewport: { width: 480, height: 800 } });
  const p = await context.newPage();
  const shown = new Promise((resolve) =>
    p.on("console", (m) => m.text().includes("first frame on screen") && resolve(Date.now())));
  const t0 = Date.now();
  await p.goto(base);
  starts.push((await shown) - t0);
  await context.close();
}
starts.sort((a, b) => a - b);
console.log(`first frame after navigation (cold cache): ${starts[1]} ms (of ${starts.join(", ")})`);

// 4-10 played by the bot on a phone's screen shapes (upright and turned, two and three pixels a point)
// and at 720x1280: frames per second, the game's own time per frame (the browser frames it is called
// in, measured around its callback: its steps, drawing calls and anything they wait for), main-thread
// CPU and all of chromium's CPU, over 15 s of play each.
// All of chromium's processes (the page, the GPU process drawing WebGL on the CPU, the browser): CPU
// seconds from /proc.
const tree = () => {
  const all = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d)).map((pid) => {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      return { pid: +pid, ppid: +f[1], ticks: +f[11] + +f[12] };
    } catch {
      return null;
    }
  }).filter(Boolean);
  const mine = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const q of all) if (!mine.has(q.pid) && mine.has(q.ppid)) mine.add(q.pid), (grew = true);
  }
  return all.filter((q) => mine.has(q.pid) && q.pid !== process.pid).reduce((a, q) => a + q.ticks, 0) / 100;
};
const shapes = [[390, 844, 3], [390, 844, 2], [844, 390, 3], [360, 780, 3], [720, 1280, 1]];
for (const [w, h, ratio] of shapes) {
  const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: ratio,
    isMobile: ratio > 1, hasTouch: ratio > 1 });
  const p = await context.newPage();
  await p.addInitScript(() => {
    window.__game = [];
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => raf((t) => {
      const t0 = performance.now();
      cb(t);
      if (!cb.counter) window.__game.push(performance.now() - t0);
    });
  });
  await p.goto(base + "?level=4-10&autoplay=1&seed=1");
  await p.waitForFunction(() => window.fizzlarkPage.state === "playing", null, { timeout: 60000 });
  await p.waitForFunction(() => window.fizzlarkPage.dump().game?.status?.major === "play", null, { timeout: 30000 });
  const cdp = await context.newCDPSession(p);
  await cdp.send("Performance.enable");
  const metric = async () =>
    Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  await p.evaluate(() => {
    window.__frames = [];
    window.__game.length = 0;
    const tick = (t) => {
      window.__frames.push(t);
      requestAnimationFrame(tick);
    };
    tick.counter = true;
    requestAnimationFrame(tick);
  });
  const c0 = tree();
  const m0 = await metric();
  await p.waitForTimeout(15000);
  const m1 = await metric();
  const c1 = tree();
  const { frames, game } = await p.evaluate(() => ({ frames: window.__frames, game: window.__game }));
  const gaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const fps = (frames.length - 1) / ((frames[frames.length - 1] - frames[0]) / 1000);
  const own = game.slice().sort((a, b) => a - b);
  const wall = m1.Timestamp - m0.Timestamp;
  console.log(`4-10 at ${w}x${h}, ${ratio} px a point (canvas ${w * ratio}x${h * ratio}): ${fps.toFixed(1)} fps ` +
    `(frame gap median ${gaps[gaps.length >> 1].toFixed(1)} ms, 95th ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)}); ` +
    `the game's frame mean ${(own.reduce((a, b) => a + b, 0) / own.length).toFixed(2)} ms, ` +
    `median ${own[own.length >> 1].toFixed(2)}, 95th ${own[Math.floor(own.length * 0.95)].toFixed(2)}; ` +
    `main thread busy ${(((m1.TaskDuration - m0.TaskDuration) / wall) * 100).toFixed(0)} %; ` +
    `all of chromium ${(((c1 - c0) / wall) * 100).toFixed(0)} % of a core`);
  await context.close();
}
await browser.close();
server.close();
