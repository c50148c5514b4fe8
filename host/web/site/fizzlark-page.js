// The page around the game: takes the tab's hold on the player's data, reads the data folder back from
// IndexedDB, downloads the game with a loading bar, starts it with the link's options, and copies the
// data folder back to IndexedDB after every save and when the tab is hidden.
"use strict";
(function () {
  const cover = document.getElementById("cover");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("fill");
  const percent = document.getElementById("percent");
  const message = document.getElementById("message");
  const canvas = document.getElementById("canvas");

  const DATA_DIR = "/data";
  const LOCK_NAME = "fizzlark-data-folder";
  const TEXTS = {
    alreadyOpen:
      "泡泡猪乐园已经在另一个标签页里打开了，\n它正在使用同一份存档。\n请回到已经打开的那个标签页。\n关掉那个标签页后，游戏会在这里开始。",
    downloadFailed: "游戏文件下载失败，请检查网络后刷新页面。",
    noStorage: "浏览器不让游戏保存进度（可能是隐私模式），\n游戏无法开始。",
    badLink: "链接里的参数有误，游戏无法开始。",
    playingElsewhere: "游戏已经在另一个标签页里继续了，\n进度都保存好了。\n可以关掉这个标签页。",
  };

  // Tests and players read how the page is doing here.
  const page = (window.fizzlarkPage = {
    state: "starting",
    status: null,
    result: null,
    syncs: 0,
    syncFailures: 0,
    syncing: false,
    // True when every write the game made has been copied (or its copy has failed).
    synced: () => !syncing && !syncTimer && !syncAgain,
    // The game's state as automation's dump has it (tests read it).
    dump: () => JSON.parse(UTF8ToString(Module._fizzlark_web_dump())),
  });

  function showMessage(text) {
    loading.hidden = true;
    message.hidden = false;
    message.textContent = text;
    cover.style.display = "flex";
    canvas.style.visibility = "hidden";
  }

  function setProgress(fraction) {
    const p = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
    fill.style.width = p + "%";
    percent.textContent = p + "%";
  }

  // ---- the link's options, as the desktop's command line ----------------------------------------
  // Only what a player or a test may link to; where data lives or reports go is the page's own.
  function argumentsFromQuery(query) {
    const args = [];
    let script = null;
    let pace = 1;
    const checks = {
      level: /^([0-9]{1,2}-[0-9]{1,2}|challenge)$/,
      seed: /^-?[0-9]{1,12}$/,
      bot: /^(perfect|casual)$/,
      story: /^[1-4]$/,
      "log-level": /^(debug|info|warn|error|none)$/,
    };
    for (const [key, value] of query) {
      if (key === "autoplay") {
        if (value !== "0") args.push("--autoplay");
      } else if (key === "pace") {
        // Tests: steps per display frame, up to the loop's four.
        if (!/^[1-4]$/.test(value)) return null;
        pace = Number(value);
      } else if (key === "script") {
        // A script from this site only (tests): a plain relative path.
        if (!/^[A-Za-z0-9_./-]+$/.test(value) || value.includes("..") || value.startsWith("/")) return null;
        script = value;
      } else if (checks[key]) {
        if (!checks[key].test(value)) return null;
        args.push("--" + key, value);
      } else {
        return null;
      }
    }
    return { args, script, pace };
  }

  // ---- downloads with one loading bar ---------------------------------------------------------
  async function download(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok || !response.body) throw new Error(url + ": HTTP " + response.status);
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes.buffer;
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement("script");
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error(src + " did not load"));
      document.body.appendChild(s);
    });
  }

  // ---- the data folder on IndexedDB -------------------------------------------------------------
  let syncing = false;
  let syncAgain = false;
  let syncTimer = 0;
  let copiesAllowed = true; // false once another tab plays: IndexedDB is its to write

  function syncNow() {
    clearTimeout(syncTimer);
    syncTimer = 0;
    if (!copiesAllowed) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = page.syncing = true;
    FS.syncfs(false, (err) => {
      syncing = page.syncing = false;
      page.syncs++;
      const quota = !!err && /quota/i.test(String((err && (err.name || err.message)) || err));
      if (err) {
        page.syncFailures++;
        console.warn("fizzlark: the data folder could not be copied to IndexedDB:", err);
      } else {
        keepStorage();
      }
      if (Module._fizzlark_web_sync_done) Module._fizzlark_web_sync_done(err ? 0 : 1, quota ? 1 : 0);
      if (syncAgain) {
        syncAgain = false;
        syncNow();
      }
    });
  }

  // A browser short of room may clear a site's storage unless it was asked to keep it: asked once the
  // player has played (a browser that asks its user then asks after a gesture, not at the first screen).
  let keepAsked = false;
  function keepStorage() {
    if (keepAsked || !page.soundUnlocked || !(navigator.storage && navigator.storage.persist)) return;
    keepAsked = true;
    navigator.storage
      .persisted()
      .then((kept) => kept || navigator.storage.persist())
      .then((kept) => (page.storageKept = kept))
      .catch(() => {});
  }

  // Each committed save writes the store's files; the copy starts once the frame that wrote them is over.
  function noteDataWrite() {
    if (!syncTimer) syncTimer = setTimeout(syncNow, 0);
  }

  function watchDataFolder() {
    const inData = (p) => typeof p === "string" && (p === DATA_DIR || p.startsWith(DATA_DIR + "/"));
    const wrap = (name, pathOf) => {
      const original = FS[name];
      FS[name] = function () {
        const result = original.apply(FS, arguments);
        if (inData(pathOf.apply(null, arguments))) noteDataWrite();
        return result;
      };
    };
    wrap("write", (stream) => stream && stream.path);
    wrap("truncate", (p) => p);
    wrap("ftruncate", (fd) => {
      const s = FS.getStream(fd);
      return s && s.path;
    });
    wrap("unlink", (p) => p);
    wrap("rename", (from) => from);
  }

  function mountDataFolder() {
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    Module.addRunDependency("fizzlark-data");
    FS.syncfs(true, (err) => {
      if (err) {
        console.error("fizzlark: the data folder could not be read back from IndexedDB:", err);
        page.state = "refused";
        showMessage(TEXTS.noStorage);
        return; // the game never starts on a data folder it could not read
      }
      watchDataFolder();
      Module.removeRunDependency("fizzlark-data");
    });
  }

  // ---- start --------------------------------------------------------------------------------------
  async function start() {
    const parsed = argumentsFromQuery(new URLSearchParams(location.search));
    if (!parsed) {
      page.state = "refused";
      showMessage(TEXTS.badLink);
      return;
    }
    const files = await (await fetch("files.json", { cache: "no-cache" })).json();
    // A plain visit starts with the first screen's files and fetches the rest while the splash shows; a
    // link into a level (or a test's script) needs everything at once.
    const restLater = !!files.rest && parsed.args.length === 0 && !parsed.script && parsed.pace === 1;
    const now = [files.rest, files.later].filter((p) => p && !restLater);
    const first = [files.wasm.size, files.boot.size].concat(now.map((p) => p.size));
    const total = first.reduce((a, b) => a + b, 0);
    let received = 0;
    const onBytes = (n) => {
      received += n;
      setProgress(received / total);
    };
    const [wasm, boot, scriptText, ...early] = await Promise.all([
      download(files.wasm.name, onBytes),
      download(files.boot.data, onBytes),
      parsed.script ? fetch(parsed.script).then((r) => (r.ok ? r.text() : Promise.reject(new Error(parsed.script)))) : null,
      ...now.map((p) => download(p.data, onBytes)),
    ]);
    setProgress(1);
    const packages = { [files.boot.data]: boot };
    now.forEach((p, i) => (packages[p.data] = early[i]));
    const args = parsed.args.slice();
    if (scriptText !== null) args.push("--script", "/tmp/fizzlark-script.txt");
    const reportUrl = (window.fizzlarkConfig || {}).reportUrl || "";

    window.Module = {
      canvas,
      arguments: args,
      wasmBinary: wasm,
      fizzlarkConfig: Object.assign({ reportUrl }, window.fizzlarkConfig || {}),
      // The pictures and sounds are the game's to decode.
      noImageDecoding: true,
      noAudioDecoding: true,
      getPreloadedPackage: (name) => {
        const key = Object.keys(packages).find((k) => name.endsWith(k));
        const buffer = key ? packages[key] : null;
        if (key) delete packages[key];
        return buffer;
      },
      preRun: [
        () => {
          mountDataFolder();
          if (scriptText !== null) FS.writeFile("/tmp/fizzlark-script.txt", scriptText);
        },
      ],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      fizzlarkShowMessage: (text) => {
        page.state = "refused";
        showMessage(text);
      },
      fizzlarkRestPending: restLater,
      fizzlarkLaterFiles: restLater && files.later ? files.later.files : [],
      fizzlarkPace: parsed.pace,
      fizzlarkStarted: () => {
        page.state = "playing";
        cover.style.display = "none";
        canvas.style.visibility = "visible";
        canvas.focus();
        if (restLater) fetchRest(files.rest, files.later, packages);
      },
      fizzlarkResult: (status, line) => {
        page.result = { status, line };
      },
      fizzlarkEnded: (status) => {
        page.state = "ended";
        page.status = status;
        syncNow();
      },
    };
    await loadScript(files.boot.js);
    for (const p of now) await loadScript(p.js);
    await loadScript("fizzlark.js");
  }

  // The files after the first screen, while the game runs: the rest (the loading screen after the
  // splash shows its progress and waits for it), then the later stages' (only a screen of theirs waits).
  async function fetchRest(rest, later, packages) {
    const fetchPackage = async (p, part) => {
      let received = 0;
      packages[p.data] = await download(p.data, (n) => {
        received += n;
        Module._fizzlark_web_assets_progress(part, Math.min(0.99, received / p.size));
      });
      await loadScript(p.js);
      Module._fizzlark_web_assets_progress(part, 1);
    };
    try {
      await fetchPackage(rest, 0);
      page.assetsIn = true;
    } catch (err) {
      console.error("fizzlark:", err);
      page.state = "failed";
      showMessage(TEXTS.downloadFailed);
      return;
    }
    // The first stage plays on without the later files: a failed try is tried again, less often each
    // time, and only a screen of theirs waits (with its bar) meanwhile.
    for (let wait = 5000; later; wait = Math.min(wait * 2, 60000)) {
      try {
        await fetchPackage(later, 1);
        break;
      } catch (err) {
        console.warn("fizzlark: the later stages' files did not download; trying again in", wait / 1000, "s:", err);
        await new Promise((resolve) => setTimeout(resolve, wait));
      }
    }
    page.laterIn = true;
  }

  // ---- sound ------------------------------------------------------------------------------------
  // Browsers start sound only from the player's own gesture, and a finger's gesture is its lifting
  // (touchend, pointerup), not its landing: every kind is listened to, so the first tap already counts.
  const soundContext = () => {
    const sdl = window.Module && window.Module.SDL2;
    return sdl && sdl.audioContext;
  };
  let soundWanted = true; // false while the tab is hidden
  function resumeSound() {
    const context = soundContext();
    if (!context || !soundWanted || context.state !== "suspended") return;
    context.resume().then(
      () => (page.soundUnlocked = true),
      () => {}, // not allowed yet: the next gesture tries again
    );
  }
  for (const type of ["touchend", "pointerup", "mousedown", "keydown", "touchstart", "pointerdown"]) {
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  }
  // Whether the page's sound is running (tests read it).
  page.soundState = () => (soundContext() ? soundContext().state : "none");

  // A hidden tab is the game's background: no frames come, so it hears of it here (a level in play
  // pauses, as when the window loses the player), its sound stops altogether, and its data goes to
  // IndexedDB at once (a hidden tab may be closed without another word).
  document.addEventListener("visibilitychange", () => {
    const M = window.Module;
    if (!M || page.state !== "playing") return;
    soundWanted = !document.hidden;
    const context = soundContext();
    if (context && document.hidden && context.state === "running") context.suspend();
    if (M._fizzlark_web_visibility) M._fizzlark_web_visibility(document.hidden ? 1 : 0);
    if (document.hidden) {
      syncNow();
    } else {
      resumeSound(); // allowed again once the player has touched the page before
    }
  });
  window.addEventListener("pagehide", () => {
    if (page.state === "playing") syncNow();
  });

  let running = false;
  function run() {
    if (running) return;
    running = true;
    start().catch((err) => {
      console.error("fizzlark:", err);
      page.state = "failed";
      showMessage(TEXTS.downloadFailed);
    });
  }

  // One tab per player's data, as one running copy per data folder on the desktop. A reload gives the
  // old page a moment to let go of it.
  let letGo = null; // lets go of the tab's hold once its data is safe in IndexedDB
  const held = () => new Promise((resolve) => (letGo = resolve)); // as long as this page plays
  function holdWith(request) {
    request.catch((err) => {
      // Taken by another tab (it asked, and this one did not answer in time): this one writes nothing more.
      if (err && err.name === "AbortError") stepAside(false);
    });
  }
  function starting() {
    message.hidden = true;
    playHere.hidden = true;
    loading.hidden = false;
    page.state = "starting";
    run();
    return held();
  }
  function takeLock(triesLeft) {
    holdWith(
      navigator.locks.request(LOCK_NAME, { ifAvailable: true }, (lock) => {
        if (!lock) {
          if (triesLeft > 0) {
            setTimeout(() => takeLock(triesLeft - 1), 300);
          } else {
            page.state = "refused";
            showMessage(TEXTS.alreadyOpen);
            playHere.hidden = false;
            waitForLock();
          }
          return undefined;
        }
        return starting();
      }),
    );
  }
  // Refused, the page waits its turn: once the other tab is closed or has handed the game over (and its
  // last copy of the data is done), this one starts on what that one saved.
  function waitForLock() {
    holdWith(navigator.locks.request(LOCK_NAME, starting));
  }

  // "Play here": the other tab is asked to save, stop and let go, and says it will; one that does not
  // answer in time (a phone's frozen background tab, whose data went to IndexedDB when it was hidden)
  // has its hold taken, and once it thaws it neither answers a question that old nor copies anything.
  const tabs = "BroadcastChannel" in window ? new BroadcastChannel(LOCK_NAME) : null;
  const playHere = document.getElementById("play-here");
  const ANSWER_WITHIN_MS = 2000;
  const TAKE_AFTER_MS = 3000;
  let takeTimer = 0;
  playHere.addEventListener("click", () => {
    playHere.disabled = true;
    if (tabs) tabs.postMessage({ ask: "hand-over", at: Date.now() });
    takeTimer = setTimeout(() => {
      if (page.state === "refused") holdWith(navigator.locks.request(LOCK_NAME, { steal: true }, starting));
    }, TAKE_AFTER_MS);
  });
  if (tabs) {
    tabs.onmessage = (e) => {
      const m = e.data || {};
      if (m.ask === "hand-over" && (page.state === "playing" || page.state === "ended")) {
        if (Date.now() - m.at > ANSWER_WITHIN_MS) return; // too late: the asker takes the hold instead
        tabs.postMessage({ answer: "handing-over" });
        stepAside(true);
      } else if (m.answer === "handing-over" && page.state === "refused") {
        clearTimeout(takeTimer); // the hold comes to the waiting request once the other has copied its data
      }
    };
  }
  // This tab gives the game to another: it stops for good (its last changes saved), says where the game
  // went, and — when it may still copy — lets go once its data is in IndexedDB.
  function stepAside(mayCopy) {
    if (page.state === "elsewhere") return;
    const wasRunning = page.state === "playing" || page.state === "ended";
    page.state = "elsewhere";
    page.handedOver = mayCopy ? "asked" : "taken";
    showMessage(TEXTS.playingElsewhere);
    const context = soundContext();
    if (context && context.state === "running") context.suspend();
    if (wasRunning && window.Module && Module._fizzlark_web_stop) Module._fizzlark_web_stop();
    if (!mayCopy) {
      copiesAllowed = false;
      return;
    }
    syncNow();
    const wait = () => {
      if (page.synced()) {
        copiesAllowed = false;
        if (letGo) letGo();
      } else {
        setTimeout(wait, 20);
      }
    };
    wait();
  }
  if (navigator.locks) {
    takeLock(3);
  } else {
    run(); // an old browser without locks: no second-tab check
  }
})();
