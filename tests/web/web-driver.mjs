#!/usr/bin/env node
// `kinderwink --driver` played in the browser: the same arguments, one command per line on
// standard input, one reply per line on standard output. Lets the driver tests' player play
// the web edition unchanged.
//   web-driver.mjs --driver [--seed N] [--frame WxH] [--sound-off]
//       each line goes to the page's window.kinderwinkDriver (the game on its virtual clock); a
//       screenshot is written by the page into its own file system and copied out here
//   web-driver.mjs --real-clock --driver [...]
//       the game as a child meets it: touches are real touch events sent to the browser, and
//       `advance` waits that long on the browser's own clock; tree, events and store are read
//       from the running game
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { launchBrowser, servePage } from "./browser.mjs";

const args = process.argv.slice(2);
const realClock = args.includes("--real-clock") || process.env.KINDERWINK_WEB_REAL_CLOCK === "1";
const query = [];
let frame = "1280x720";
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--seed") query.push("seed=" + encodeURIComponent(args[++i]));
  else if (args[i] === "--frame") frame = args[++i];
  else if (args[i] === "--sound-off") query.push("sound-off");
  else if (args[i] === "--data-dir" || args[i] === "--resources") i++;  // the page has its own
}
query.push(realClock ? "inspect" : "driver");
if (!realClock) query.push("frame=" + frame);

const server = await servePage();
const browser = await launchBrowser();
const page = await browser.newPage();
const [width, height] = frame.split("x").map(Number);
await page.setViewport({ width, height, hasTouch: realClock, isMobile: false });
page.on("console", (m) => process.stderr.write(m.text() + "\n"));
page.on("pageerror", (e) => process.stderr.write("page error: " + e.message + "\n"));
await page.goto(server.url + "?" + query.join("&"));
await page.waitForFunction(() => window.kinderwinkPage && window.kinderwinkPage.ready(), { timeout: 120000 });
const session = await page.createCDPSession();

const sleep = (seconds) => new Promise((r) => setTimeout(r, seconds * 1000));
const started = Date.now();
const fingers = new Map();  // the driver's touch ids → the browser's, with their last points

async function pagePoint(x, y) {
  const [px, py] = await page.evaluate((a, b) => window.kinderwinkPagePoint(a, b), x, y);
  return { x: px, y: py };
}

async function touch(phase, x, y, id = 0) {
  const at = await pagePoint(x, y);
  if (phase === "began") fingers.set(id, { id: fingers.size + 1, ...at });
  const finger = fingers.get(id);
  if (!finger) return;
  Object.assign(finger, at);
  if (phase === "ended" || phase === "cancelled") fingers.delete(id);
  const type = { began: "touchStart", moved: "touchMove", ended: "touchEnd", cancelled: "touchCancel" }[phase];
  const points = [...fingers.values()].map((f) => ({ x: f.x, y: f.y, id: f.id }));
  await session.send("Input.dispatchTouchEvent", { type, touchPoints: phase === "ended" || phase === "cancelled" ? points : points });
}

async function realCommand(line) {
  let c;
  try { c = JSON.parse(line); } catch { return { ok: false, error: "not a JSON object: " + line.slice(0, 200) }; }
  switch (c.cmd) {
    case "advance": await sleep(c.seconds || 0); return { ok: true, time: (Date.now() - started) / 1000 };
    case "touch": await touch(c.phase, c.x, c.y, c.id || 0); return { ok: true };
    case "tap": await touch("began", c.x, c.y); await touch("ended", c.x, c.y); return { ok: true };
    case "drag": {
      const seconds = c.seconds ?? 0.2, steps = Math.max(1, Math.round(seconds * 60));
      await touch("began", c.from[0], c.from[1]);
      for (let i = 1; i <= steps; i++) {
        await sleep(seconds / steps);
        const p = i / steps;
        await touch("moved", c.from[0] + (c.to[0] - c.from[0]) * p, c.from[1] + (c.to[1] - c.from[1]) * p);
      }
      await touch("ended", c.to[0], c.to[1]);
      return { ok: true };
    }
    case "key":
      if (c.code !== 6) return { ok: true };
      await page.keyboard.press("Escape");
      return { ok: true };
    case "tree": return page.evaluate(() => window.kinderwinkTree());
    case "events": return page.evaluate(() => window.kinderwinkEvents());
    case "store": return page.evaluate(() => window.kinderwinkStore());
    case "quit": return { ok: true };
    default: return { ok: false, error: "not available on the real clock: " + c.cmd };
  }
}

async function driverCommand(line) {
  let command = null;
  try { command = JSON.parse(line); } catch {}
  const shot = command && command.cmd === "screenshot" && typeof command.path === "string" ? path.resolve(command.path) : null;
  if (shot) await page.evaluate((p) => Module.FS.mkdirTree(p.substring(0, p.lastIndexOf("/")) || "/"), shot);
  const reply = await page.evaluate((l) => window.kinderwinkDriver(l), line);
  if (shot && JSON.parse(reply).ok) {
    const bytes = await page.evaluate((p) => {
      const data = Module.FS.readFile(p);
      let text = "";
      for (let i = 0; i < data.length; i += 8192) text += String.fromCharCode(...data.subarray(i, i + 8192));
      return btoa(text);
    }, shot);
    fs.writeFileSync(shot, Buffer.from(bytes, "base64"));
  }
  return reply;
}

// For the benchmarks: how long the frames took and how large the module's memory grew, kept
// up to date as the game goes (a test may end this program at any moment).
async function writeStats() {
  if (!realClock || !process.env.KINDERWINK_WEB_STATS) return;
  const stats = await page.evaluate(() => ({ frames: window.kinderwinkFrameTimes(), heapBytes: Module.HEAP8.length }));
  fs.writeFileSync(process.env.KINDERWINK_WEB_STATS, JSON.stringify(stats));
}

let handled = 0;
const lines = readline.createInterface({ input: process.stdin });
for await (const line of lines) {
  if (!line.trim()) continue;
  if (realClock) {
    const reply = await realCommand(line);
    if (++handled % 20 === 0) await writeStats();
    process.stdout.write(JSON.stringify(reply) + "\n");
    if (JSON.parse(line).cmd === "quit") break;
  } else {
    process.stdout.write((await driverCommand(line)) + "\n");
    if (await page.evaluate(() => window.kinderwinkDriverFinished())) break;
  }
}
await writeStats();
await browser.close();
server.stop();
process.exit(0);
