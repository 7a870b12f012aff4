// The browser program played in Debian's chromium through puppeteer-core: the
// chooser (compared with the desktop's picture of it), a card tapped, a call
// out, host commands, the store saved after a commit and when the page is
// hidden and kept across a reload, two tabs on one store, the
// content-security policy, a knife level won by the bot and a sandbox weapon used.
//
//   node tests/web/browser_test.cjs WEB_DIR DESKTOP_BINARY
// Chromium: $VT_CHROMIUM, else chromium on PATH.
"use strict";
const { spawn, spawnSync, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const [webDir, desktop, outlinesTool] = process.argv.slice(2);
const root = path.resolve(__dirname, "..", "..");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vt-web-test-"));
let failures = 0;
const started = Date.now();
function check(ok, what, detail) {
  const at = "[" + ((Date.now() - started) / 1000).toFixed(1) + " s] ";
  console.log((ok ? "ok   " : "FAIL ") + at + what + (detail !== undefined ? "  (" + detail + ")" : ""));
  if (!ok) failures++;
}

function findChromium() {
  if (process.env.VT_CHROMIUM) return process.env.VT_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    const r = spawnSync("sh", ["-c", "command -v " + name], { encoding: "utf8" });
    if (r.status === 0 && r.stdout.trim()) return r.stdout.trim();
  }
  throw new Error("no chromium on PATH (set VT_CHROMIUM)");
}

function serve() {
  return new Promise((resolve, reject) => {
    const p = spawn("python3", [path.join(root, "scripts/web/serve.py"), webDir, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
    p.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ proc: p, url: m[0] });
    });
    p.on("exit", (code) => reject(new Error("server ended: " + code)));
  });
}

async function open(browser, url, given) {
  const page = given || await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  const log = [];
  page.on("console", (m) => log.push(m.text()));
  page.on("pageerror", (e) => log.push("pageerror " + e.message));
  page.log = log;
  const t0 = Date.now();
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction("window.vantorel && window.vantorel.firstFrameMs !== null", { timeout: 30000 });
  page.firstFrameMs = await page.evaluate(() => vantorel.firstFrameMs);
  page.openMs = Date.now() - t0;
  return page;
}

async function openSeeded(browser, url, storeB64) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument((b64) => {
    window.vantorelBeforeStart = [(FS, dir) => FS.writeFile(dir + "/prefs.sqlite", Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)))];
  }, storeB64);
  return open(browser, url, page);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function until(page, fn, arg, timeoutMs) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, arg);
    return true;
  } catch (e) {
    return false;
  }
}
const logHas = (page, text) => page.log.some((l) => l.includes(text));
async function waitLog(page, text, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (logHas(page, text)) return true;
    await sleep(100);
  }
  return false;
}

// Runs act in the page, waits for its effect (done, a condition in the page;
// none: the act itself), then for a save that took its copy of the store after
// that (the page's saves are due within 2 s of a change; the wait allows a busy
// machine more).
async function savedAfter(page, act, done) {
  const t0 = Date.now();
  let at = await page.evaluate(() => performance.now());
  await page.evaluate(act);
  const seen = !done || await until(page, done, null, 5000);
  if (done) at = await page.evaluate(() => performance.now());
  const ok = seen && await until(page, (t) => vantorel.savedFrom > t, at, 10000);
  return { ok, ms: Date.now() - t0 };
}

// Pixel difference of two PNGs of the same size, measured in a blank page.
async function comparePngs(browser, a, b) {
  const page = await browser.newPage();
  const result = await page.evaluate(async (a64, b64) => {
    async function pixels(b64) {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
    }
    const pa = await pixels(a64), pb = await pixels(b64);
    if (pa.w !== pb.w || pa.h !== pb.h) return { size: [pa.w, pa.h, pb.w, pb.h] };
    let sum = 0, far = 0;
    for (let i = 0; i < pa.d.length; i += 4) {
      let m = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(pa.d[i + k] - pb.d[i + k]);
        sum += d;
        if (d > m) m = d;
      }
      if (m > 48) far++;
    }
    const n = pa.w * pa.h;
    return { mean: sum / (n * 3), farShare: far / n };
  }, fs.readFileSync(a).toString("base64"), fs.readFileSync(b).toString("base64"));
  await page.close();
  return result;
}

// The pixels the outlines are traced from, compared: a pixel inside one mask and
// outside the other must touch the other's inside (the outline moves by at most
// one pixel). Returns, per sprite, the pixels off by more than that.
function compareMasks(desk, web) {
  const rows = [];
  for (const name of Object.keys(desk)) {
    const d = desk[name], w = web[name];
    if (!w || w.w !== d.w || w.h !== d.h) { rows.push({ name, far: Infinity, differ: Infinity }); continue; }
    const inside = (m, x, y) => x >= 0 && y >= 0 && x < d.w && y < d.h && m.mask[y * d.w + x] === "1";
    const near = (m, x, y) => {
      for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) if (inside(m, x + dx, y + dy)) return true;
      return false;
    };
    let far = 0, differ = 0;
    for (let y = 0; y < d.h; y++) for (let x = 0; x < d.w; x++) {
      const a = inside(d, x, y), b = inside(w, x, y);
      if (a === b) continue;
      differ++;
      if (!(a ? near(w, x, y) : near(d, x, y))) far++;
    }
    rows.push({ name, far, differ, pixels: d.w * d.h });
  }
  return rows;
}

async function main() {
  const server = await serve();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + path.join(work, "profile")];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  try {
    // ---- the chooser, beside the desktop's
    let page = await open(browser, server.url);
    console.log("info first frame " + Math.round(page.firstFrameMs) + " ms after the navigation started");
    await sleep(1000);
    await page.evaluate(() => { document.getElementById("fullscreen").style.visibility = "hidden"; });
    const webShot = path.join(work, "chooser_web.png");
    await page.screenshot({ path: webShot });
    await page.evaluate(() => { document.getElementById("fullscreen").style.visibility = ""; });
    const deskShot = path.join(work, "chooser_desktop.png");
    execFileSync(desktop, ["--headless", "--window", "540x960", "--frames", "60", "--prefs", path.join(work, "desk.sqlite"),
                           "--settings", path.join(work, "desk.json"), "--screenshot", "59:" + deskShot],
                 { env: Object.assign({}, process.env, { ALSOFT_DRIVERS: "null" }), stdio: "inherit" });
    const diff = await comparePngs(browser, webShot, deskShot);
    check(diff.mean !== undefined && diff.mean < 4 && diff.farShare < 0.02, "the chooser looks as on the desktop",
          JSON.stringify(diff));

    // ---- collider outlines from the browser's pictures, beside the desktop's
    if (outlinesTool) {
      const desk = JSON.parse(execFileSync(outlinesTool, [path.join(root, "assets")], { maxBuffer: 64 << 20 }).toString());
      const web = JSON.parse(await page.evaluate(() => Module.ccall("vt_test_outlines", "string", [], [])));
      const rows = compareMasks(desk, web).sort((a, b) => b.far - a.far || b.differ - a.differ);
      fs.writeFileSync(path.join(work, "outlines.json"), JSON.stringify(rows, null, 1));
      const differ = rows.reduce((n, r) => n + r.differ, 0), total = rows.reduce((n, r) => n + (r.pixels || 0), 0);
      check(rows.length > 0 && rows[0].far === 0, "collider outlines within a pixel of the desktop's",
            rows.length + " sprites; " + differ + " of " + total + " traced pixels differ, all on the edge; worst " +
            rows[0].name + " (" + rows[0].far + " further, " + rows[0].differ + " on the edge)");
    }

    // ---- the eval the page's policy forbids
    const ran = await page.evaluate(async () => {
      const s = document.createElement("script");
      s.textContent = "window.inlineRan = true;";
      document.head.appendChild(s);
      setTimeout("window.stringRan = true;", 0);
      await new Promise((r) => setTimeout(r, 200));
      return { inline: !!window.inlineRan, string: !!window.stringRan };
    });
    check(!ran.inline && !ran.string, "the page's policy refuses inline script and evaluated strings", JSON.stringify(ran));

    // ---- a tap on the knife card starts the knife game (its sound switch appears in the store)
    check(await page.evaluate(() => vantorel.pref("sound")) === 0, "no sound setting before the knife game");
    const audioBefore = await page.evaluate(() => (typeof AL !== "undefined" && AL.currentCtx) ? AL.currentCtx.audioCtx.state : "none");
    await page.mouse.click(270, 390);
    check(await until(page, () => vantorel.pref("sound") === 1, null, 10000), "a click on the knife card starts the knife game");
    const audioAfter = await page.evaluate(() => (typeof AL !== "undefined" && AL.currentCtx) ? AL.currentCtx.audioCtx.state : "none");
    // Headless chromium lets audio start without a gesture, so this shows the sound runs, not that the tap started it.
    check(audioAfter === "running", "the sound output runs after a tap", audioBefore + " -> " + audioAfter);

    // ---- a call out reaches the page's callNativeFunction with its argument as it stands
    const arg = "it's \"quoted\" <b>\\ \n\u2028 caf\u00e9";
    const got = await page.evaluate((a) => {
      const calls = [];
      window.callNativeFunction = (x) => calls.push(x);
      Module.ccall("vt_test_call_out", "number", ["string"], [a]);
      return calls;
    }, arg);
    check(got.length === 1 && got[0] === arg, "a call out reaches callNativeFunction", JSON.stringify(got));

    // ---- host commands from the page, and the store: saved after a commit, when hidden, across a reload
    await page.evaluate(() => vantorel.command("STOP_SOUND\nPLAY_SOUND"));
    await page.evaluate(() => vantorel.command("X".repeat(1000)));
    check(await waitLog(page, "Host command dropped: it holds bytes", 3000) && await waitLog(page, "Host command dropped: longer than 256", 3000),
          "command lines the desktop would drop are dropped with an error line");
    // The page saves on its own after a commit, while it stays in view: a second
    // tab (read-only, it says so) then reads the value (the knife game sets an
    // absent "sound" to 1, so 0 is the stored value).
    let saved = await savedAfter(page, () => vantorel.command("STOP_SOUND"), () => vantorel.pref("sound") === 0);
    check(saved.ok && await page.evaluate(() => document.visibilityState) === "visible",
          "a commit is saved by itself within a moment", saved.ms + " ms from the command to the end of its save");
    let second = await open(browser, server.url + "?args=knife");
    let seen = await second.evaluate(() => ({ sound: vantorel.pref("sound"), ro: vantorel.readOnly, notice: !document.getElementById("notice").hidden }));
    check(seen.sound === 0 && seen.ro && seen.notice && !(await page.evaluate(() => vantorel.readOnly)),
          "a second tab plays read-only, says so, and reads what the first saved", JSON.stringify(seen));
    await second.close();
    // Hidden: a save starts at once.
    await page.evaluate(() => vantorel.command("PLAY_SOUND"));
    check(await until(page, () => vantorel.pref("sound") === 1, null, 5000), "PLAY_SOUND from the page turns the sound on");
    const startedAtOnce = await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
      document.dispatchEvent(new Event("visibilitychange"));
      return vantorel.saving;
    });
    await until(page, () => !vantorel.saving, null, 10000);
    second = await open(browser, server.url + "?args=knife");
    seen = await second.evaluate(() => vantorel.pref("sound"));
    await second.close();
    check(startedAtOnce && seen === 1, "a hidden page saves at once", "saving " + startedAtOnce + ", then \"sound\" " + seen + " in another tab");
    await page.evaluate(() => { delete document.visibilityState; });
    saved = await savedAfter(page, () => vantorel.command("STOP_SOUND"), () => vantorel.pref("sound") === 0);
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction("window.vantorel && window.vantorel.firstFrameMs !== null", { timeout: 30000 });
    check(saved.ok && await page.evaluate(() => vantorel.pref("sound")) === 0, "\"sound\" is 0 after a reload (the key is stored)");

    // ---- a touch on the sandbox card starts the sandbox (the screen is no longer the chooser)
    await sleep(500);
    await page.touchscreen.tap(270, 730);
    await sleep(1500);
    const touchShot = path.join(work, "after_touch.png");
    await page.evaluate(() => { document.getElementById("fullscreen").style.visibility = "hidden"; });
    await page.screenshot({ path: touchShot });
    await page.evaluate(() => { document.getElementById("fullscreen").style.visibility = ""; });
    const moved = await comparePngs(browser, touchShot, webShot);
    check(moved.mean > 10, "a touch on the sandbox card leaves the chooser", JSON.stringify(moved));

    await page.close();

    // ---- a knife level won by the bot
    page = await open(browser, server.url + "?args=knife%20--bot");
    check(await waitLog(page, "Knife bot won level", 90000), "the knife bot wins a level", page.log.filter((l) => l.includes("bot")).slice(-2).join(" | "));
    await page.close();

    // ---- a sandbox weapon used on the target (the store as after the tutorial, the throwing star chosen)
    const seeded = path.join(work, "seed.sqlite");
    execFileSync("python3", ["-c", "import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); d.execute('CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)'); " +
      "d.executemany('INSERT INTO prefs VALUES (?,?)', [('info',1),('info2',1),('my_weapon0',1),('level',1),('coins',100),('weapon',3),('my_weapon3',1)]); d.commit()", seeded]);
    page = await openSeeded(browser, server.url + "?args=sandbox%20--bot", fs.readFileSync(seeded).toString("base64"));
    const coins0 = await page.evaluate(() => vantorel.pref("coins"));
    check(await until(page, (c) => vantorel.pref("coins") > c, coins0, 30000), "the sandbox weapon pays coins", coins0 + " -> " + await page.evaluate(() => vantorel.pref("coins")));
    const errors = page.log.filter((l) => l.startsWith("error") || l.startsWith("pageerror"));
    check(errors.length === 0, "no error lines in the sandbox", errors.slice(0, 3).join(" | "));
    await page.close();
  } finally {
    await browser.close();
    server.proc.kill();
  }
  if (failures === 0) fs.rmSync(work, { recursive: true, force: true });
  else console.log("pictures and logs kept in " + work);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log("FAIL " + (e && e.stack || e));
  process.exit(1);
});
