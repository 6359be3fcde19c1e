// The web edition in Debian's Chromium, headless: the page as a child's tablet meets it.
// Run by scripts/test-web (node --test), against the page in build/web/page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { checkout, launchBrowser, servePage } from "./browser.mjs";

let server;
before(async () => { server = await servePage(); });
after(() => server.stop());

// A page with its console watched: errors, uncaught exceptions and failed requests are kept.
// `prepare` is given the page before it is opened.
async function openPage(browser, query = "", viewport = { width: 1280, height: 720 }, prepare = async () => {}) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, hasTouch: true });
  const prepared = await prepare(page);
  const problems = [];
  const log = [];
  page.on("console", (m) => {
    log.push(m.text());
    if (m.type() === "error") problems.push("console error: " + m.text());
  });
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("requestfailed", (r) => problems.push("request failed: " + r.url()));
  await page.goto(server.url + query);
  return { page, problems, log, prepared };
}

// Page state read through the DevTools protocol without a user gesture: page.evaluate and
// page.waitForFunction would grant one, and unlock the audio by themselves.
async function read(page, expression) {
  const session = await page.createCDPSession();
  try {
    const { result, exceptionDetails } = await session.send("Runtime.evaluate", { expression, returnByValue: true, userGesture: false });
    if (exceptionDetails) return undefined;
    return result.value;
  } finally {
    await session.detach();
  }
}

async function waitFor(page, expression, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await read(page, expression);
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${expression}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

const layerExpression = "window.kinderwinkPage && window.kinderwinkPage.ready() && window.kinderwinkTree().tree.children[0].type";
// The screen is up once its fade is over (touches are ignored until then).
const waitForLayer = (page, type, seconds = 30) =>
  waitFor(page, `(${layerExpression}) === ${JSON.stringify(type)} && !window.kinderwinkTree().transitioning`, seconds);
const tree = async (page) => (await read(page, "window.kinderwinkTree()")).tree;

// The node of the first picture whose path starts with the prefix, searched in drawing order.
function findTexture(node, prefix) {
  if (!node) return null;
  if (typeof node.texture === "string" && node.texture.startsWith(prefix) && node.visible !== false) return node;
  for (const child of node.children || []) {
    const found = findTexture(child, prefix);
    if (found) return found;
  }
  return null;
}

// A real touch of one finger on the node (at its centre, or that share of its width in),
// through the DevTools protocol.
async function tapNode(page, node, across = 0.5) {
  const [x, y] = await read(page, `window.kinderwinkPagePoint(${node.box[0] + node.box[2] * across}, ${node.box[1] + node.box[3] / 2})`);
  const session = await page.createCDPSession();
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await session.detach();
}

async function tapTexture(page, prefix, across = 0.5) {
  const node = findTexture(await tree(page), prefix);
  assert.ok(node, "the screen shows no " + prefix);
  await tapNode(page, node, across);
}

const allFetched = "!window.kinderwinkPage.state.pending";
const syncs = "window.kinderwinkPage.state.syncs";
const leftTheStrip = `(${layerExpression}) && (${layerExpression}) !== "SelectionScreen"`;

test("the page loads without a console error and shows the main menu", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems, log } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    await new Promise((r) => setTimeout(r, 1000));  // the menu's first second of animation
    assert.deepEqual(problems, []);
    assert.deepEqual(log.filter((l) => /missing|cannot|broken|no sound device|could not/i.test(l)), []);
  } finally {
    await browser.close();
  }
});

test("Chromium finds the page installable", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    await waitFor(page, "!!navigator.serviceWorker.controller", 10);
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = await session.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const fields = JSON.parse(manifest.data);
    assert.equal(fields.orientation, "landscape");
    assert.ok(["fullscreen", "standalone"].includes(fields.display));
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("the canvas follows the page's size and keeps the launch's design", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    const design = await read(page, "window.kinderwinkTree().tree.box");
    // A tablet turned to portrait and back to a landscape of another shape.
    for (const [width, height] of [[720, 1280], [1024, 768]]) {
      await page.setViewport({ width, height, hasTouch: true });
      await waitFor(page, `document.getElementById("canvas").width === ${width} && document.getElementById("canvas").height === ${height}`, 10);
      await new Promise((r) => setTimeout(r, 200));
      const corner = await read(page, `window.kinderwinkPagePoint(${design[2]}, ${design[3]})`);
      assert.ok(Math.abs(corner[0] - width) < 1 && Math.abs(corner[1]) < 1, `the design's corner is at ${corner} on a ${width}x${height} page`);
      assert.deepEqual(await read(page, "window.kinderwinkTree().tree.box"), design);
    }
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

// Escape is the back key as on the desktop: on the main menu a press only says how to quit, and
// holding it for two seconds ends the game, its store synced, with the goodbye screen.
test("Escape held on the main menu ends the game, a press does not", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems, log } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    await page.keyboard.press("Escape");
    await new Promise((r) => setTimeout(r, 2500));
    assert.equal(await read(page, layerExpression), "MainMenuScene");
    assert.ok(log.includes("Quit held back: hold Esc to quit"), log.join("\n"));
    const syncsBefore = await read(page, syncs);
    await page.keyboard.down("Escape");
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await read(page, 'document.getElementById("goodbye").classList.contains("shown")'), false);
    await waitFor(page, 'document.getElementById("goodbye").classList.contains("shown")', 5);
    await page.keyboard.up("Escape");
    await waitFor(page, `${syncs} > ${syncsBefore}`, 5);
    assert.equal(await read(page, "location.pathname"), "/");
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

// The browser's back gesture cannot be held: on the main menu it ends the game and the page goes
// on back to where it was opened from, once the store is in the browser's storage.
test("the browser's back on the main menu ends the game and leaves the page with the store kept", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    const values = (await read(page, "window.kinderwinkStore()")).values;
    await page.goBack({ timeout: 2000 }).catch(() => {});
    // Where the page is, asked of the browser rather than of the page, which is going away.
    for (const end = Date.now() + 10000; page.url() !== "about:blank";) {
      assert.ok(Date.now() < end, "the page stayed at " + page.url());
      await new Promise((r) => setTimeout(r, 100));
    }
    await page.goto(server.url);
    await waitForLayer(page, "MainMenuScene");
    const stored = await read(page, 'new TextDecoder().decode(Module.FS.readFile("/data/settings.json"))');
    for (const [key, value] of Object.entries(values)) assert.deepEqual(JSON.parse(stored).values[key], value, key);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

// A hidden tab gets no animation frames, and a phone may close it without another: the game goes
// to the background, and the data folder to the browser's storage, as the tab is hidden.
test("a hidden tab stops the game and syncs its data at once; shown again, the game goes on", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openPage(browser, "?inspect");
    await waitForLayer(page, "MainMenuScene");
    const syncsBefore = await read(page, syncs);
    const other = await browser.newPage();
    await other.bringToFront();
    await waitFor(page, 'document.visibilityState === "hidden"', 5);
    await waitFor(page, `${syncs} > ${syncsBefore}`, 2);
    const frames = await read(page, "window.kinderwinkFrameTimes().frames");
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(await read(page, "window.kinderwinkFrameTimes().frames"), frames);
    await page.bringToFront();
    await waitFor(page, `window.kinderwinkFrameTimes().frames > ${frames} + 30`, 10);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

// The browser sends a finger as touch events and, for pages that want them, as mouse events too:
// the game takes each once. The mouse is a touch of its own.
for (const [name, press] of [
  ["a finger", (page, node) => tapNode(page, node)],
  ["the mouse", async (page, node) => {
    const [x, y] = await read(page, `window.kinderwinkPagePoint(${node.box[0] + node.box[2] / 2}, ${node.box[1] + node.box[3] / 2})`);
    await page.mouse.click(x, y);
  }],
]) {
  test(`a tap of ${name} on the play button counts once`, async () => {
    const browser = await launchBrowser();
    try {
      const { page, problems } = await openPage(browser, "?inspect");
      await waitForLayer(page, "MainMenuScene");
      await waitFor(page, allFetched, 60);
      await read(page, "window.kinderwinkEvents()");  // what came before
      await press(page, findTexture(await tree(page), "mainMenu/bn_play.png"));
      await waitForLayer(page, "SelectionScreen", 10);
      const events = (await read(page, "window.kinderwinkEvents()")).events;
      assert.equal(events.filter((e) => e.label === "PLAY BUTTON tapped").length, 1, JSON.stringify(events));
      assert.equal(events.filter((e) => e.path === "audio/others/sound_button.mp3").length, 1);
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
  });
}

test("the first touch unlocks the audio and still reaches the game", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    assert.equal(await read(page, "window.kinderwinkPage.audioState()"), "suspended");
    await waitFor(page, allFetched, 60);
    await tapTexture(page, "mainMenu/bn_play.png");
    await waitFor(page, 'window.kinderwinkPage.audioState() === "running"', 5);
    await waitForLayer(page, "SelectionScreen", 10);  // the touch was the play button's too
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

// Holds back the pack's bundles whose names match until release(); the rest goes through.
async function holdBundles(page, pattern) {
  const held = [];
  let holding = true;
  await page.setBypassServiceWorker(true);  // the worker's own fetches are not intercepted
  await page.setRequestInterception(true);
  page.on("request", (request) => {
    if (holding && pattern.test(new URL(request.url()).pathname)) held.push(request);
    else request.continue();
  });
  return () => {
    holding = false;
    for (const request of held) request.continue();
  };
}

test("a touch made before the files it may lead to are in waits for them, with a progress bar", async () => {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, hasTouch: true });
    const problems = [];
    page.on("pageerror", (e) => problems.push("page error: " + e.message));
    // The bundles after the menus' are held back until the test lets them through.
    const release = await holdBundles(page, /\/pack\/(play|category_\d+)-/);
    await page.goto(server.url);
    await waitForLayer(page, "MainMenuScene", 60);
    await tapTexture(page, "mainMenu/bn_play.png");
    await waitFor(page, 'document.getElementById("waiting").classList.contains("shown")', 2);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await read(page, layerExpression), "MainMenuScene");
    release();
    await waitFor(page, allFetched, 60);
    await waitForLayer(page, "SelectionScreen", 10);  // the touch was kept, not lost
    assert.equal(await read(page, 'document.getElementById("waiting").classList.contains("shown")'), false);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("on the strip a touch waits only for the category under the finger", async () => {
  const browser = await launchBrowser();
  try {
    const hold = (page) => holdBundles(page, /\/pack\/category_([2-9]|1[0-9])-/);
    const { page, problems, prepared: release } = await openPage(browser, "", undefined, hold);
    await waitForLayer(page, "MainMenuScene", 60);
    await waitFor(page, 'window.kinderwinkPage.state.done.has("category_1")', 30);
    await tapTexture(page, "mainMenu/bn_play.png");
    await waitForLayer(page, "SelectionScreen", 10);
    await new Promise((r) => setTimeout(r, 1500));
    // The first category is in: its game starts though the others are still on their way.
    await tapTexture(page, "selection/bn_category_1.png");
    await waitFor(page, leftTheStrip, 5);
    assert.equal(await read(page, 'document.getElementById("waiting").classList.contains("shown")'), false);
    await new Promise((r) => setTimeout(r, 1500));
    await page.keyboard.press("Escape");
    await waitForLayer(page, "SelectionScreen", 10);
    await new Promise((r) => setTimeout(r, 1500));
    // The second is not: the touch waits behind the progress bar, then its game starts.
    await tapTexture(page, "selection/bn_category_2.png", 0.2);  // the strip shows its left part
    await waitFor(page, 'document.getElementById("waiting").classList.contains("shown")', 2);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await read(page, layerExpression), "SelectionScreen");
    release();
    await waitFor(page, leftTheStrip, 30);
    await new Promise((r) => setTimeout(r, 2000));
    assert.ok(findTexture(await tree(page), "bg/bg_category_2.png"), "the second category's background is shown");
    assert.equal(await read(page, 'document.getElementById("waiting").classList.contains("shown")'), false);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("a bundle that cannot be had leaves placeholders, each missing file logged once", async () => {
  const browser = await launchBrowser();
  try {
    const refuse = async (page) => {
      await page.setBypassServiceWorker(true);
      await page.setRequestInterception(true);
      page.on("request", (r) => (/\/pack\/category_1-/.test(r.url()) ? r.abort() : r.continue()));
    };
    const { page, problems, log } = await openPage(browser, "", undefined, refuse);
    await waitForLayer(page, "MainMenuScene", 60);
    await waitFor(page, allFetched, 60);
    await tapTexture(page, "mainMenu/bn_play.png");
    await waitForLayer(page, "SelectionScreen", 10);
    for (let visit = 0; visit < 2; visit++) {
      await new Promise((r) => setTimeout(r, 1500));
      await tapTexture(page, "selection/bn_category_1.png");
      await waitFor(page, leftTheStrip, 10);
      await new Promise((r) => setTimeout(r, 2000));
      await page.keyboard.press("Escape");
      await waitForLayer(page, "SelectionScreen", 10);
    }
    const missing = log.filter((l) => l.startsWith("Missing "));
    assert.ok(missing.includes("Missing picture: bg/bg_category_1.png"), log.join("\n"));
    assert.deepEqual(missing, [...new Set(missing)], "a missing file is logged once");
    assert.equal(log.filter((l) => /could not load .*category_1-/.test(l)).length, 1);
    const refused = /(request failed: .*category_1-|console error: Failed to load resource: net::ERR_FAILED)/;
    assert.deepEqual(problems.filter((p) => !refused.test(p)), []);
  } finally {
    await browser.close();
  }
});

test("the counters survive a reload of the page", async () => {
  const browser = await launchBrowser();
  try {
    const { page, problems } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    await waitFor(page, allFetched, 60);
    await tapTexture(page, "mainMenu/bn_play.png");
    await waitForLayer(page, "SelectionScreen", 10);
    await new Promise((r) => setTimeout(r, 1500));
    const syncsBefore = await read(page, syncs);
    await tapTexture(page, "selection/bn_category_1.png");
    await waitFor(page, leftTheStrip, 10);
    await new Promise((r) => setTimeout(r, 1500));
    await page.keyboard.press("Escape");  // leaving the category counts it as left unfinished
    await waitForLayer(page, "SelectionScreen", 10);
    await waitFor(page, `${syncs} > ${syncsBefore} && !window.kinderwinkPage.state.syncing`, 10);
    const settings = 'new TextDecoder().decode(Module.FS.readFile("/data/settings.json"))';
    const saved = await read(page, settings);
    assert.equal(JSON.parse(saved).values["kidozCounter-Aborted"], 1);

    await page.reload();
    await waitForLayer(page, "MainMenuScene");
    const reloaded = await read(page, settings);
    assert.equal(reloaded, saved);
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test("after the first visit the game plays offline", async () => {
  const browser = await launchBrowser();
  try {
    const { page, log } = await openPage(browser);
    await waitForLayer(page, "MainMenuScene");
    await waitFor(page, `${allFetched} && !!navigator.serviceWorker.controller`, 60);
    // Everything the page fetched is in the worker's cache once the fetches have been answered.
    await new Promise((r) => setTimeout(r, 1000));
    await page.setOfflineMode(true);
    await page.reload();
    await waitForLayer(page, "MainMenuScene");
    await waitFor(page, allFetched, 60);
    await tapTexture(page, "mainMenu/bn_play.png");
    await waitForLayer(page, "SelectionScreen", 10);
    await new Promise((r) => setTimeout(r, 1500));
    await tapTexture(page, "selection/bn_category_1.png");
    await waitFor(page, leftTheStrip, 10);
    await new Promise((r) => setTimeout(r, 2000));
    assert.ok(findTexture(await tree(page), "bg/bg_category_1.png"), "the category's background is shown");
    // A file that could not be had is logged (and shown as a placeholder).
    assert.deepEqual(log.filter((l) => /missing|cannot|broken|no sound device|could not/i.test(l)), []);
  } finally {
    await browser.close();
  }
});

// The same moment, drawn by the page's module and by the desktop executable, both offscreen.
test("a screenshot matches the desktop driver's", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kinderwink-shot-"));
  const commands = [
    { cmd: "advance", seconds: 2.5 },
    { cmd: "screenshot", path: path.join(folder, "PLACE.png") },
    { cmd: "quit" },
  ];
  const run = (exe, place, env = {}) =>
    execFileSync(exe, ["--driver", "--seed", "3"], {
      input: commands.map((c) => JSON.stringify(c).replace("PLACE", place)).join("\n") + "\n",
      env: { ...process.env, ...env },
      stdio: ["pipe", "pipe", "ignore"],
    }).toString();
  const desktop = process.env.KINDERWINK_DESKTOP_EXE || path.join(checkout, "build/release/src/kinderwink");
  run(desktop, "desktop");
  run(path.join(checkout, "tests/web/web-driver.mjs"), "web");

  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const load = (name) => "data:image/png;base64," + fs.readFileSync(path.join(folder, name)).toString("base64");
    const difference = await page.evaluate(async (a, b) => {
      const pixels = async (src) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        return { w: image.width, h: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
      };
      const [p, q] = [await pixels(a), await pixels(b)];
      if (p.w !== q.w || p.h !== q.h) return { size: [p.w, p.h, q.w, q.h] };
      let differing = 0;
      for (let i = 0; i < p.data.length; i += 4) {
        let most = 0;
        for (let c = 0; c < 3; c++) most = Math.max(most, Math.abs(p.data[i + c] - q.data[i + c]));
        if (most > 8) differing++;
      }
      return { share: differing / (p.w * p.h) };
    }, load("desktop.png"), load("web.png"));
    assert.equal(difference.size, undefined, "the two screenshots differ in size");
    assert.ok(difference.share < 0.01, `${(difference.share * 100).toFixed(2)} % of the pixels differ`);
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
