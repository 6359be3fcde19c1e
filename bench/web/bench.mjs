// The web edition's figures, measured in headless Chromium (not timed tests):
//   - bytes downloaded before the main menu shows and before the first game starts, as the page's
//     server sends them (gzip where that makes a file smaller) and as gzip -9 would make each
//     file, and each category bundle's;
//   - time from navigation to the first frame, the game against a minimal SDL page built the
//     same way (the median of several fresh loads);
//   - frame times over a category played on the browser's clock, and the WebAssembly heap's
//     peak then (read from the file the web driver writes; see scripts/bench-web).
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { checkout, launchBrowser, pageDir, servePage } from "../../tests/web/browser.mjs";

const MB = 1024 * 1024;
const mb = (n) => (n / MB).toFixed(2) + " MB";
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

async function layer(page) {
  return page.evaluate(() => {
    if (!window.kinderwinkPage || !window.kinderwinkPage.ready()) return "";
    const t = window.kinderwinkTree().tree;
    return t && t.children && t.children[0] ? t.children[0].type : "";
  });
}

// What the page itself fetched by a moment (its resource timing), as served and as gzip -9
// would make every file.
async function fetchedBy(page, moment) {
  const entries = await page.evaluate((t) => performance.getEntriesByType("resource")
    .filter((e) => e.responseEnd > 0 && e.responseEnd <= t)
    .map((e) => ({ path: new URL(e.name).pathname, bytes: e.encodedBodySize })), moment);
  let raw = 0, gz = 0;
  for (const e of entries) {
    raw += e.bytes;
    const file = path.join(pageDir, e.path.replace(/^\//, "") || "index.html");
    gz += fs.existsSync(file) && fs.statSync(file).isFile() ? gzipped(file) : e.bytes;
  }
  return { entries, raw, gz };
}

// A tablet on a home connection: 10 Mbit/s down, 20 ms away. On the loopback the background
// fetch would be over before the splash is, and every figure would be the whole pack.
const NETWORK = { offline: false, latency: 20, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 };

async function downloads() {
  const server = await servePage();
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, hasTouch: true });
  await page.setBypassServiceWorker(true);  // the worker's fetches would not be slowed
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.emulateNetworkConditions", NETWORK);
  console.log(`downloads over ${NETWORK.downloadThroughput * 8 / 1e6} Mbit/s, ${NETWORK.latency} ms latency, ` +
              `touches made as soon as each screen is up:`);
  const navigated = Date.now();
  await page.goto(server.url);
  while ((await layer(page)) !== "MainMenuScene") await new Promise((r) => setTimeout(r, 20));
  const menuShown = await page.evaluate(() => performance.now());
  console.log(`the main menu shows ${((Date.now() - navigated) / 1000).toFixed(1)} s after navigation`);
  const first = await fetchedBy(page, await page.evaluate(() => window.kinderwinkPage.state.firstFrame));
  console.log(`needed before the first frame (the splash): ${first.entries.length} files, ${mb(first.raw)} as served, ${mb(first.gz)} gzipped`);
  for (const e of first.entries) console.log(`  ${e.path}  ${mb(e.bytes)}`);
  const menu = await fetchedBy(page, menuShown);
  console.log(`fetched when the main menu shows (the background fetch runs during the splash): ` +
              `${menu.entries.length} files, ${mb(menu.raw)} as served, ${mb(menu.gz)} gzipped`);
  // The first game: the play button, the first category on the strip.
  const tap = async (prefix) => {
    const point = await page.evaluate((p) => {
      const find = (n) => {
        if (!n) return null;
        if (typeof n.texture === "string" && n.texture.startsWith(p)) return n;
        for (const c of n.children || []) { const f = find(c); if (f) return f; }
        return null;
      };
      const n = find(window.kinderwinkTree().tree);
      return n ? window.kinderwinkPagePoint(n.box[0] + n.box[2] / 2, n.box[1] + n.box[3] / 2) : null;
    }, prefix);
    await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: point[0], y: point[1], id: 1 }] });
    await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  };
  // How long a touch waited for its files, the game's progress bar up or not.
  const waited = async (until) => {
    const start = Date.now();
    while (!(await until())) await new Promise((r) => setTimeout(r, 20));
    return ((Date.now() - start) / 1000).toFixed(1) + " s";
  };
  await tap("mainMenu/bn_play.png");
  console.log(`the play button's touch to the strip: ${await waited(async () => (await layer(page)) === "SelectionScreen")}`);
  await new Promise((r) => setTimeout(r, 1500));
  await tap("selection/bn_category_1.png");
  console.log(`the first category's touch to its game: ` +
              `${await waited(async () => !["SelectionScreen", ""].includes(await layer(page)))}`);
  const game = await fetchedBy(page, await page.evaluate(() => performance.now()));
  console.log(`fetched when the first game starts: ${game.entries.length} files, ${mb(game.raw)} as served, ${mb(game.gz)} gzipped`);
  await browser.close();
  server.stop();

  const index = JSON.parse(fs.readFileSync(path.join(pageDir, "pack/index.json")));
  let largest = { name: "", raw: 0, gz: 0 };
  for (const b of index.bundles) {
    const gz = gzipped(path.join(pageDir, b.url));
    console.log(`  bundle ${b.name}: ${mb(b.bytes)} (${mb(gz)} gzipped)`);
    if (b.name.startsWith("category_") && b.bytes > largest.raw) largest = { name: b.name, raw: b.bytes, gz };
  }
  console.log(`largest category bundle: ${largest.name}, ${mb(largest.raw)}`);
}

async function firstFrameOnce(url, read) {
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(url);
  await page.waitForFunction(read, { timeout: 60000, polling: 10 });
  const ms = await page.evaluate(read);
  await browser.close();
  return ms;
}

// Fresh browsers, the two pages taken in turn so that the machine's other work weighs on both.
async function startup(runs = 7) {
  const game = await servePage();
  const minimal = await servePage(path.join(pageDir, "../bench"));
  const gameTimes = [], minimalTimes = [];
  for (let i = 0; i < runs; i++) {
    gameTimes.push(await firstFrameOnce(game.url, () => window.kinderwinkPage && window.kinderwinkPage.state.firstFrame));
    minimalTimes.push(await firstFrameOnce(minimal.url, () => window.firstFrame));
  }
  const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const gameMs = median(gameTimes), minimalMs = median(minimalTimes);
  console.log(`first frame (median of ${runs}): the game ${gameMs.toFixed(0)} ms, the minimal SDL page ${minimalMs.toFixed(0)} ms ` +
              `(${(gameMs / minimalMs).toFixed(2)}x)`);
  game.stop();
  minimal.stop();
}

function playthrough(file) {
  if (!file || !fs.existsSync(file)) return;
  const { frames, heapBytes } = JSON.parse(fs.readFileSync(file));
  console.log(`frames over a category on the browser's clock: ${frames.frames} frames, longest ${frames.longest.toFixed(1)} ms, ` +
              `median ${frames.median.toFixed(1)} ms, 95th percentile ${frames.p95.toFixed(1)} ms, ${frames["over16.7"]} over 16.7 ms`);
  // Where each long frame's time went: the events (a touch builds the next screen), the tick,
  // the drawing to the present; decoding pictures across those, and the pictures uploaded.
  for (const f of frames.longest10 || []) {
    console.log(`  ${f.ms.toFixed(1)} ms on ${f.screen}: events ${f.eventsMs.toFixed(1)}, tick ${f.tickMs.toFixed(1)}, ` +
                `draw ${f.drawMs.toFixed(1)}, decoding ahead ${f.aheadMs.toFixed(1)} ms; decoding in all ${f.decodeMs.toFixed(1)} ms, ` +
                `sounds ${(f.soundMs ?? 0).toFixed(1)} ms, text ${(f.textMs ?? 0).toFixed(1)} ms, ${f.uploads} uploads`);
  }
  console.log(`WebAssembly heap peak: ${mb(heapBytes)}`);
}

await downloads();
await startup();
playthrough(process.argv[2]);
void checkout;
