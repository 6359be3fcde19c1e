// The page around the game's module: its options from the address, the files of the content
// pack fetched in bundles into the module's file system, the store kept in the browser's
// storage, audio unlocked by the first touch, the back gesture, and the screens around the game.
//   ?driver&seed=N  the automation driver: window.kinderwinkDriver(line) returns the reply line
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const driverMode = params.has("driver");
  const args = driverMode ? ["--driver"] : [];
  const seed = params.get("seed");
  if (seed !== null && /^[0-9]+$/.test(seed)) args.push("--seed", seed);
  const frame = params.get("frame");
  if (driverMode && frame !== null && /^[0-9]+x[0-9]+$/.test(frame)) args.push("--frame", frame);
  if (params.has("sound-off")) args.push("--sound-off");

  const waiting = document.getElementById("waiting");
  const fill = waiting.querySelector(".fill");
  const state = {
    bundles: [],       // from pack/index.json
    queue: [],         // the bundles still to fetch, the next one first
    done: new Set(),   // the names of the bundles fetched (or failed: their files stay missing)
    awaited: [],       // the bundles a waiting touch needs
    pending: 0,        // bundles not yet in the file system
    syncs: 0,          // finished writes of the data folder to the browser's storage
    syncing: false,
    syncAgain: false,
    gameWaits: false,
    ended: false,
    backGestureAt: -Infinity,  // when the browser's back gesture last reached the game
    times: {},         // milliseconds since navigation: when each step of the start was done
  };
  const mark = (step) => { state.times[step] = performance.now(); };

  function fs() { return Module.FS || window.FS; }

  // The bar shows what the waiting touch needs, or (before the first frame) the whole first load.
  function showProgress() {
    const bundles = state.awaited.length ? state.awaited : state.bundles.filter((b) => state.queue.includes(b) || b.loading);
    const wanted = bundles.reduce((n, b) => n + b.bytes, 0);
    const had = bundles.reduce((n, b) => n + (b.had || 0), 0);
    fill.style.width = wanted ? Math.round(100 * had / wanted) + "%" : "0";
  }

  // One bundle: its bytes counted as they arrive, then its files written where the game reads them.
  async function fetchBundle(root, bundle) {
    const response = await fetch(bundle.url);
    if (!response.ok) throw new Error(bundle.url + ": " + response.status);
    const parts = [];
    let had = 0;
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      had += value.length;
      bundle.had = had;
      showProgress();
    }
    const blob = new Uint8Array(had);
    let at = 0;
    for (const p of parts) { blob.set(p, at); at += p.length; }
    const FS = fs();
    for (const [path, offset, size] of bundle.files) {
      const full = root + "/" + path;
      FS.mkdirTree(full.substring(0, full.lastIndexOf("/")));
      FS.writeFile(full, blob.subarray(offset, offset + size));
    }
  }

  // One bundle after another, the next one taken from the front of the queue (see want).
  async function fetchQueue(root) {
    while (state.queue.length) {
      const b = state.queue.shift();
      b.loading = true;
      try {
        await fetchBundle(root, b);
      } catch (e) {
        // The game shows its placeholder for each missing file and logs it once.
        console.warn("kinderwink: could not load " + b.url + " (" + e.message + ")");
      }
      b.loading = false;
      state.done.add(b.name);
      state.pending--;
    }
  }

  // A bundle needed now goes to the front of the queue.
  function want(name) {
    const at = state.queue.findIndex((b) => b.name === name);
    if (at > 0) state.queue.unshift(...state.queue.splice(at, 1));
  }

  // What a touch at a page point may lead the game to: the bundle every game shares (the strip,
  // the parents' corner) and, on the strip, the category of the button under the finger. Other
  // screens lead only where their files already are.
  function neededAt(x, y) {
    const needed = ["play"];
    const category = x >= 0 ? categoryUnder(x, y) : null;
    if (category !== null) needed.push("category_" + category);
    return needed.filter((name) => state.bundles.some((b) => b.name === name));
  }

  function categoryUnder(x, y) {
    const point = (px, py) => JSON.parse(Module.ccall("kinderwink_page_point", "string", ["number", "number"], [px, py]));
    const visit = (node) => {
      if (!node || node.visible === false) return null;
      const m = typeof node.texture === "string" && /^selection\/bn_category_(\d+)\.png$/.exec(node.texture);
      if (m && node.box) {
        const [bx, by, bw, bh] = node.box;
        const [x1, y1] = point(bx, by), [x2, y2] = point(bx + bw, by + bh);
        if (x >= Math.min(x1, x2) && x <= Math.max(x1, x2) && y >= Math.min(y1, y2) && y <= Math.max(y1, y2)) return Number(m[1]);
      }
      for (const child of node.children || []) {
        const found = visit(child);
        if (found !== null) return found;
      }
      return null;
    };
    return visit(JSON.parse(Module.ccall("kinderwink_tree", "string", [], [])).tree);
  }

  function filesPending(x, y) {
    if (!state.pending) return false;
    const needed = neededAt(x, y);
    for (const name of needed.slice().reverse()) want(name);
    state.awaited = state.bundles.filter((b) => needed.includes(b.name) && !state.done.has(b.name));
    return state.awaited.length > 0;
  }

  function loadPack() {
    const dependency = "kinderwink-pack";
    Module.addRunDependency(dependency);
    fetch("pack/index.json").then((r) => r.json()).then(async (index) => {
      state.bundles = index.bundles;
      state.pending = index.bundles.length;
      fs().mkdirTree(index.root);
      // The driver runs on its own clock with every file there; the game starts on the menus',
      // and the rest follows in the background: the bundle every game shares, then the
      // categories in the strip's order, a category a child reaches for first.
      state.queue = driverMode ? index.bundles.slice() : index.bundles.slice(0, 1);
      const slow = setTimeout(() => waiting.classList.add("shown"), 300);
      await fetchQueue(index.root);
      mark("menuFiles");
      clearTimeout(slow);
      waiting.classList.remove("shown");
      Module.removeRunDependency(dependency);
      state.queue = index.bundles.filter((b) => !state.done.has(b.name));
      fetchQueue(index.root);
    }).catch((e) => {
      console.warn("kinderwink: no content index (" + e.message + ")");
      Module.removeRunDependency(dependency);
    });
  }

  function mountStorage() {
    if (driverMode) return;  // the driver's store starts fresh, as `kinderwink --driver` does
    const FS = fs();
    FS.mkdir("/data");
    FS.mount(Module.IDBFS || window.IDBFS, {}, "/data");
    const dependency = "kinderwink-storage";
    Module.addRunDependency(dependency);
    FS.syncfs(true, (error) => {
      if (error) console.warn("kinderwink: the stored data could not be read (" + error + ")");
      mark("storage");
      Module.removeRunDependency(dependency);
    });
  }

  function syncStorage() {
    if (driverMode) return;
    if (state.syncing) { state.syncAgain = true; return; }
    state.syncing = true;
    fs().syncfs(false, (error) => {
      state.syncing = false;
      if (error) console.warn("kinderwink: the data could not be stored (" + error + ")");
      else state.syncs++;
      if (state.syncAgain) { state.syncAgain = false; syncStorage(); }
    });
  }

  // Browsers keep Web Audio suspended until a gesture; SDL resumes it on events Chromium does
  // not count as one, so the page does it on those it does. The touch itself still reaches the game.
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function unlockAudio() {
    const context = audioContext();
    if (context && context.state !== "running") context.resume().catch(() => {});
  }
  for (const type of ["touchend", "pointerup", "mousedown", "keydown", "click"]) {
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });
  }

  // The browser's back gesture is the game's back key. When it ends the game (on the main
  // menu) the page goes on back, as a web page does, once the store is in the browser's
  // storage; with nowhere to go back to, the goodbye screen stays.
  if (!driverMode) {
    history.pushState({ kinderwink: true }, "");
    window.addEventListener("popstate", () => {
      if (state.ended) return;
      history.pushState({ kinderwink: true }, "");
      state.backGestureAt = performance.now();
      if (Module.calledRun) Module.ccall("kinderwink_back", null, [], []);
    });
  }
  function leaveIfBackEnded() {
    if (performance.now() - state.backGestureAt > 1000) return;
    const leave = () => (state.syncing ? setTimeout(leave, 20) : history.go(-2));
    leave();
  }
  document.getElementById("again").addEventListener("click", () => location.reload());

  window.Module = {
    canvas: document.getElementById("canvas"),
    arguments: args,
    preRun: [() => mark("script"), mountStorage, loadPack],
    onRuntimeInitialized: () => mark("module"),
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    kinderwinkRecordEvents: params.has("inspect"),
    kinderwinkPage: {
      filesPending,
      showWaiting: (shown) => {
        state.gameWaits = shown;
        if (!shown) state.awaited = [];
        showProgress();
        waiting.classList.toggle("shown", shown);
      },
      syncStorage,
      firstFrameShown: () => { mark("firstFrame"); state.firstFrame = state.times.firstFrame; },
      gameEnded: () => {
        state.ended = true;
        document.getElementById("goodbye").classList.add("shown");
        leaveIfBackEnded();
      },
    },
  };
  // For tests and tools: what the page knows.
  window.kinderwinkPage = {
    state,
    audioState: () => { const c = audioContext(); return c ? c.state : "none"; },
    ready: () => !!Module.calledRun,
  };
  if (driverMode) {
    window.kinderwinkDriver = (line) => Module.ccall("kinderwink_driver", "string", ["string"], [String(line)]);
    window.kinderwinkDriverFinished = () => Module.ccall("kinderwink_driver_finished", "number", [], []) !== 0;
  } else {
    window.kinderwinkTree = () => JSON.parse(Module.ccall("kinderwink_tree", "string", [], []));
    window.kinderwinkEvents = () => JSON.parse(Module.ccall("kinderwink_events", "string", [], []));
    window.kinderwinkFrameTimes = () => JSON.parse(Module.ccall("kinderwink_frame_times", "string", [], []));
    window.kinderwinkStore = () => JSON.parse(Module.ccall("kinderwink_store", "string", [], []));
    window.kinderwinkPagePoint = (x, y) => JSON.parse(Module.ccall("kinderwink_page_point", "string", ["number", "number"], [x, y]));
  }

  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("kinderwink: no offline copy (" + e.message + ")"));
    // Installed on the home screen: the whole pack is kept, whatever has been played yet.
    const cachePack = () => navigator.serviceWorker.ready.then((r) => r.active && r.active.postMessage("cache-pack"));
    window.addEventListener("appinstalled", cachePack);
    if (matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches) cachePack();
  }
})();
