// Plays the web build in headless Chromium as a person would: the page
// loads from the local server, the splash gives way to the privacy screen,
// a click on Accept leads to the main menu; after a reload the save is still
// there, so the game opens on the main menu without the privacy screen.
// Screenshots go to the output folder; the times the page saw are printed.
//
//   node browser_test.mjs PAGE_DIR OUT_DIR [--chromium /usr/bin/chromium]
//
// Exit 0 passed, 1 failed, 77 skipped (no chromium on this machine).
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const WIDTH = 1280, HEIGHT = 720;
// Bounds for a loaded machine on software WebGL; a pass never waits them out.
const LOAD_TIMEOUT = 180_000, ARRIVE_TIMEOUT = 60_000;
const here = dirname(fileURLToPath(import.meta.url));

class Failure extends Error {}

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args.splice(i, 2)[1] : fallback;
};
const chromium = option("--chromium", "/usr/bin/chromium");
const [pageDir, outDir] = args;
if (!pageDir || !outDir) {
  console.error("usage: node browser_test.mjs PAGE_DIR OUT_DIR [--chromium PATH]");
  process.exit(2);
}
if (!existsSync(chromium)) {
  console.log(`skipped: no ${chromium} (Debian package chromium)`);
  process.exit(77);
}
mkdirSync(outDir, { recursive: true });
let puppeteer;
try {
  puppeteer = (await import("puppeteer-core")).default;
} catch {
  console.error(`browser test failed: puppeteer-core is not installed: run npm ci in ${here}`);
  process.exit(1);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, condition, timeout) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Failure(`timed out after ${timeout / 1000} s waiting for ${what}`);
    await sleep(100);
  }
}

// The local server on a free port; resolves to its address.
function serve() {
  const server = spawn("python3", [resolve(here, "../../../web/serve.py"), pageDir, "--port", "0", "--quiet"],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolveUrl, reject) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const found = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (found) resolveUrl({ server, url: found[1] });
    });
    server.on("exit", (code) => reject(new Failure(`web/serve.py ended with ${code} before serving`)));
  });
}

// The game's log lines the page kept, from this load.
const logOf = (page) => page.evaluate(() => (window.busway ? window.busway.log.join("\n") : ""));
const timesOf = (page) => page.evaluate(() => (window.busway ? { ...window.busway.times } : {}));

// The runs of rows where column x of what the page shows is a button's blue
// plate, top first, as [top, end): read from a screenshot, in the page, so
// only the runs come back.
async function plateBands(page, x) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async (data, x, h) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(1, h);
    canvas.getContext("2d").drawImage(image, x, 0, 1, h, 0, 0, 1, h);
    const column = canvas.getContext("2d").getImageData(0, 0, 1, h).data;
    const plate = (y) => Math.abs(column[y * 4] - 33) < 30 && Math.abs(column[y * 4 + 1] - 115) < 30 &&
                         Math.abs(column[y * 4 + 2] - 204) < 30;
    const bands = [];
    let top = null;
    for (let y = 0; y <= h; ++y) {
      const on = y < h && plate(y);
      if (on && top === null) top = y;
      else if (!on && top !== null) {
        if (y - top > 20) bands.push([top, y]);
        top = null;
      }
    }
    return bands;
  }, png, x, HEIGHT);
}

// Main-loop passes and the time between them, over a few seconds.
async function frameCost(page, ms) {
  await page.evaluate(() => { window.busway.passes = []; });
  await sleep(ms);
  return page.evaluate(() => {
    const passes = window.busway.passes;
    const mean = (xs) => (xs.length ? xs.reduce((a, b) => a + b, 0) / xs.length : NaN);
    const gaps = passes.slice(1).map((p, i) => p.start - passes[i].start);
    return { passes: passes.length, passMs: mean(passes.map((p) => p.ms)), intervalMs: mean(gaps) };
  });
}

async function main() {
  const { server, url } = await serve();
  const profile = mkdtempSync(join(tmpdir(), "busway-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=no-user-gesture-required", `--window-size=${WIDTH},${HEIGHT}`],
    defaultViewport: { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1 },
  });
  const figures = {};
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    page.on("console", (m) => { if (/abort|Aborted|RuntimeError/.test(m.text())) problems.push(m.text()); });
    const failIfBroken = () => { if (problems.length) throw new Failure(`the page failed: ${problems.join("; ")}`); };

    // First launch: splash, privacy screen, Accept, main menu.
    await page.goto(url, { waitUntil: "load" });
    if (!(await page.evaluate(() => window.crossOriginIsolated)))
      throw new Failure("the page is not cross-origin isolated: the server's headers are missing");
    await waitFor("the privacy screen", async () => { failIfBroken(); return /scene 'PrivacyPolicy' loaded/.test(await logOf(page)); },
                  LOAD_TIMEOUT);
    // Accept is the lowest plate in the middle; it shows after the screen's ad.
    const deadline = Date.now() + ARRIVE_TIMEOUT;
    let clicks = 0;
    while (!/scene 'MainMenu' loaded/.test(await logOf(page))) {
      failIfBroken();
      if (Date.now() > deadline) throw new Failure(`${clicks} clicks on Accept never led to the main menu`);
      const bands = await plateBands(page, WIDTH / 2);
      if (bands.length >= 2) {
        const [top, end] = bands[bands.length - 1];
        await page.evaluate(() => { window.busway.times.accept ??= performance.now(); });
        await page.mouse.click(WIDTH / 2, (top + end) / 2);
        ++clicks;
        // The menu loads a moment after the press; a click the screen missed is tried again.
        await waitFor("the main menu", async () => /scene 'MainMenu' loaded/.test(await logOf(page)), 10_000).catch(() => {});
      } else {
        await sleep(300);
      }
    }
    Object.assign(figures, { first: await timesOf(page) });
    await sleep(1500);  // the menu's panel in place
    await page.screenshot({ path: join(outDir, "browser-menu.png") });
    figures.frame = await frameCost(page, 4000);

    // The accepted policy is written back to the browser's storage before the reload.
    await waitFor("the saves written back", () => page.evaluate(() => {
      const s = window.Module.buswaySaves;
      return s && s.written > 0 && !s.writing && !s.again;
    }), ARRIVE_TIMEOUT);
    const failed = await page.evaluate(() => window.Module.buswaySaves.failed);
    if (failed) throw new Failure(`${failed} write-backs of the saves failed`);

    await page.reload({ waitUntil: "load" });
    await waitFor("the main menu after the reload", async () => { failIfBroken(); return /scene 'MainMenu' loaded/.test(await logOf(page)); },
                  LOAD_TIMEOUT);
    if (/scene 'PrivacyPolicy' loaded/.test(await logOf(page)))
      throw new Failure("after the reload the privacy screen came again: the save was not kept");
    figures.reload = await timesOf(page);
    await sleep(1500);
    await page.screenshot({ path: join(outDir, "browser-reload.png") });
    failIfBroken();
  } finally {
    await browser.close();
    server.kill();
    rmSync(profile, { recursive: true, force: true });
  }
  const round = (o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Math.round(v * 10) / 10]));
  const report = { first: round(figures.first), reload: round(figures.reload), frame: round(figures.frame) };
  writeFileSync(join(outDir, "browser-figures.json"), JSON.stringify(report, null, 2) + "\n");
  console.log(`first load (ms from navigation): ${JSON.stringify(report.first)}`);
  console.log(`reload: ${JSON.stringify(report.reload)}`);
  console.log(`main menu frames: ${JSON.stringify(report.frame)}`);
  console.log("browser test passed");
}

main().catch((e) => {
  console.error(`browser test failed: ${e instanceof Failure ? e.message : e.stack}`);
  process.exit(1);
});
