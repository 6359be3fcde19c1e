// Shared by the browser tests: the page served on a free port of 127.0.0.1 and Debian's
// Chromium, headless, driven by puppeteer-core (never a downloaded browser).
import { spawn, execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = path.dirname(fileURLToPath(import.meta.url));
export const checkout = path.resolve(here, "../..");
// Installed by scripts/test-web from npm into the build folder.
const modules = process.env.KINDERWINK_WEB_TEST_MODULES || path.join(checkout, "build/web-tests");
const puppeteer = createRequire(path.join(modules, "package.json"))("puppeteer-core");
export const pageDir = process.env.KINDERWINK_WEB_PAGE || path.join(checkout, "build/web/page");

export function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (scripts/setup web installs it)");
}

// The page's server; resolves with its address once it listens.
export function servePage(folder = pageDir) {
  return new Promise((resolve, reject) => {
    // Its standard input is ours: it ends with this process, however this process ends.
    const server = spawn("python3", [path.join(checkout, "web/serve.py"), folder, "0", "--until-input-ends"],
                         { stdio: ["pipe", "pipe", "inherit"] });
    server.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(d.toString());
      if (m) resolve({ url: m[0], stop: () => server.kill() });
    });
    server.on("exit", (code) => reject(new Error("the page's server ended with " + code)));
  });
}

export async function launchBrowser(options = {}) {
  // The default autoplay policy: Web Audio stays locked until a gesture, as on a tablet.
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--autoplay-policy=document-user-activation-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // Over a pipe, the browser ends with this process, however this process ends.
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, pipe: true, args, ...options });
}
