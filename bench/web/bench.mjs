// The web edition's figures, measured in headless Chromium (not timed tests):
//   - bytes downloaded before the main menu shows and before the first game starts, as sent by
//     the test server and as gzip would send them, and each category bundle's;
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

async function downloads() {
  const server = await servePage();
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720, hasTouch: true });
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: true });
  const urls = new Map();
  const fetched = [];
  session.on("Network.responseReceived", (e) => urls.set(e.requestId, e.response.url));
  session.on("Network.loadingFinished", (e) => fetched.push({ url: urls.get(e.requestId), bytes: e.encodedDataLength }));
  await page.goto(server.url);
  while ((await layer(page)) !== "MainMenuScene") await new Promise((r) => setTimeout(r, 20));
  const beforeMenu = fetched.slice();
  const total = (list) => {
    let raw = 0, gz = 0;
    for (const f of list) {
      raw += f.bytes;
      const rel = new URL(f.url).pathname.replace(/^\//, "") || "index.html";
      const file = path.join(pageDir, rel);
      gz += fs.existsSync(file) && fs.statSync(file).isFile() ? gzipped(file) : f.bytes;
    }
    return { raw, gz };
  };
  const menu = total(beforeMenu);
  console.log(`before the main menu: ${beforeMenu.length} files, ${mb(menu.raw)} as served, ${mb(menu.gz)} gzipped`);
  for (const f of beforeMenu) console.log(`  ${new URL(f.url).pathname}  ${mb(f.bytes)}`);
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
  await tap("mainMenu/bn_play.png");
  while ((await layer(page)) !== "SelectionScreen") await new Promise((r) => setTimeout(r, 20));
  await new Promise((r) => setTimeout(r, 1500));
  await tap("selection/bn_category_1.png");
  while (["SelectionScreen", ""].includes(await layer(page))) await new Promise((r) => setTimeout(r, 20));
  const game = total(fetched);
  console.log(`before the first game: ${fetched.length} files, ${mb(game.raw)} as served, ${mb(game.gz)} gzipped` +
              " (the background fetch of the pack runs meanwhile)");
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

async function firstFrame(url, read, runs = 5) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const browser = await launchBrowser();
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(url);
    await page.waitForFunction(read, { timeout: 60000, polling: 10 });
    times.push(await page.evaluate(read));
    await browser.close();
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function startup() {
  const game = await servePage();
  const minimal = await servePage(path.join(pageDir, "../bench"));
  const gameMs = await firstFrame(game.url, () => window.kinderwinkPage && window.kinderwinkPage.state.firstFrame);
  const minimalMs = await firstFrame(minimal.url, () => window.firstFrame);
  console.log(`first frame: the game ${gameMs.toFixed(0)} ms, the minimal SDL page ${minimalMs.toFixed(0)} ms ` +
              `(${(gameMs / minimalMs).toFixed(2)}x)`);
  game.stop();
  minimal.stop();
}

function playthrough(file) {
  if (!file || !fs.existsSync(file)) return;
  const { frames, heapBytes } = JSON.parse(fs.readFileSync(file));
  console.log(`frames over a category on the browser's clock: ${frames.frames} frames, longest ${frames.longest.toFixed(1)} ms, ` +
              `median ${frames.median.toFixed(1)} ms, 95th percentile ${frames.p95.toFixed(1)} ms, ${frames["over16.7"]} over 16.7 ms`);
  console.log(`WebAssembly heap peak: ${mb(heapBytes)}`);
}

await downloads();
await startup();
playthrough(process.argv[2]);
void checkout;
