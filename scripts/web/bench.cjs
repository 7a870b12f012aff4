// Browser figures beside the native headless ones, measured in one run:
// transfer sizes (gzip), the first frame from a local server, and frame times of
// the same scenarios (the knife bot, the sandbox bot with the throwing star) in
// headless chromium and in the desktop program.
//   scripts/web/bench.sh [WEB_DIR] [DESKTOP_BINARY]
"use strict";
const { spawn, spawnSync, execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");

const root = path.resolve(__dirname, "..", "..");
const webDir = process.argv[2] || path.join(root, "build-web/web");
const desktop = process.argv[3] || path.join(root, "build/vantorel");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vt-web-bench-"));
const FRAMES = Number(process.env.VT_WEB_BENCH_FRAMES || 6000);

function chromium() {
  if (process.env.VT_CHROMIUM) return process.env.VT_CHROMIUM;
  const r = spawnSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" });
  return r.stdout.trim();
}
function serve() {
  return new Promise((resolve) => {
    const p = spawn("python3", [path.join(root, "scripts/web/serve.py"), webDir, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
    p.stdout.on("data", (d) => {
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve({ proc: p, url: m[0] });
    });
  });
}
function seededStore(file) {
  execFileSync("python3", ["-c", "import sqlite3,sys; d=sqlite3.connect(sys.argv[1]); d.execute('CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)'); " +
    "d.executemany('INSERT INTO prefs VALUES (?,?)', [('info',1),('info2',1),('my_weapon0',1),('level',1),('coins',100),('weapon',3),('my_weapon3',1)]); d.commit()", file]);
  return file;
}
const scenarios = [
  { name: "knife_bot", args: ["knife", "--bot"] },
  { name: "sandbox_bot_star", args: ["sandbox", "--bot"], seed: true },
];
const common = ["--fixed-dt", "0.0033333333", "--seed", "1", "--frames", String(FRAMES)];

async function browserRun(browser, url, sc) {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960, deviceScaleFactor: 1 });
  if (sc.seed) {
    const b64 = fs.readFileSync(seededStore(path.join(work, sc.name + "-web.sqlite"))).toString("base64");
    await page.evaluateOnNewDocument((b64) => {
      window.vantorelBeforeStart = [(FS, dir) => FS.writeFile(dir + "/prefs.sqlite", Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)))];
    }, b64);
  }
  await page.evaluateOnNewDocument(() => {
    window.vantorelBeforeStart = (window.vantorelBeforeStart || []).concat([(FS) => { window.programEnded = false; }]);
  });
  const args = sc.args.concat(common, ["--stats", "/tmp/stats.json", "--prefs", "/tmp/bench.sqlite"]);
  if (sc.seed) args.splice(args.indexOf("/tmp/bench.sqlite"), 1, "/vantorel/prefs.sqlite");
  await page.goto(url + "?args=" + encodeURIComponent(args.join(" ")), { waitUntil: "load" });
  await page.waitForFunction(() => window.Module && typeof FS !== "undefined" && FS.analyzePath("/tmp/stats.json").exists,
                             { timeout: 600000, polling: 250 });
  const stats = JSON.parse(await page.evaluate(() => FS.readFile("/tmp/stats.json", { encoding: "utf8" })));
  await page.close();
  return stats;
}
function nativeRun(sc) {
  const dir = fs.mkdtempSync(path.join(work, sc.name + "-"));
  const prefs = sc.seed ? seededStore(path.join(dir, "prefs.sqlite")) : path.join(dir, "prefs.sqlite");
  fs.writeFileSync(path.join(dir, "settings.json"), "{}");
  execFileSync(desktop, sc.args.concat(common, ["--headless", "--stats", path.join(dir, "stats.json"), "--prefs", prefs,
    "--settings", path.join(dir, "settings.json"), "--log", path.join(dir, "log.txt")]),
    { env: Object.assign({}, process.env, { ALSOFT_DRIVERS: "null", SDL_VIDEODRIVER: "offscreen" }) });
  return JSON.parse(fs.readFileSync(path.join(dir, "stats.json"), "utf8"));
}

async function main() {
  const rows = [];
  let total = 0;
  for (const f of ["vantorel.wasm", "vantorel.data", "vantorel.js", "page.js", "index.html", "page.css"]) {
    const raw = fs.readFileSync(path.join(webDir, f));
    const gz = zlib.gzipSync(raw, { level: 6 }).length;
    total += gz;
    rows.push([f, (raw.length / 1048576).toFixed(2) + " MB", (gz / 1048576).toFixed(2) + " MB gzip"]);
  }
  rows.push(["transfer", "", (total / 1048576).toFixed(2) + " MB gzip" + (total < 4 * 1048576 ? "  ok (< 4 MB)" : "  OVER 4 MB")]);
  for (const r of rows) console.log(r.join("\t"));

  const server = await serve();
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + path.join(work, "profile")];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args });
  try {
    const firsts = [];
    for (let i = 0; i < 3; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 540, height: 960 });
      await page.goto(server.url, { waitUntil: "load" });
      await page.waitForFunction("window.vantorel && window.vantorel.firstFrameMs !== null", { timeout: 30000 });
      firsts.push(await page.evaluate(() => vantorel.firstFrameMs));
      await page.close();
    }
    firsts.sort((a, b) => a - b);
    console.log("first frame\t" + firsts.map((x) => Math.round(x) + " ms").join(", ") + "\tmedian " + Math.round(firsts[1]) +
                " ms" + (firsts[1] < 3000 ? "  ok (< 3 s)" : "  OVER 3 s"));
    console.log(["scenario", "phase", "native p50", "native p99", "browser p50", "browser p99", "p99 ratio"].join("\t"));
    for (const sc of scenarios) {
      const n = nativeRun(sc), b = await browserRun(browser, server.url, sc);
      for (const phase of ["frame_ms", "update_ms", "physics_ms", "render_ms"]) {
        if (!n[phase] || !b[phase]) continue;
        const ratio = b[phase].p99 / Math.max(n[phase].p99, 1e-6);
        console.log([sc.name, phase, n[phase].p50.toFixed(3), n[phase].p99.toFixed(3), b[phase].p50.toFixed(3),
                     b[phase].p99.toFixed(3), ratio.toFixed(2) + (ratio <= 2 ? "  ok" : "  OVER 2x")].join("\t"));
      }
      // Frames that committed to the store or wrote a log line, against the others (frame_ms).
      for (const mark of ["commit", "log"]) {
        const nm = (n.marked || {})[mark], bm = (b.marked || {})[mark];
        if (!nm && !bm) continue;
        const f = (m) => m ? m.frames + " frames p50 " + m.p50.toFixed(3) + " p99 " + m.p99.toFixed(3) + " others p99 " + m.others_p99.toFixed(3) : "none";
        console.log([sc.name, "frames with " + mark, "native " + f(nm), "browser " + f(bm)].join("\t"));
      }
    }
  } finally {
    await browser.close();
    server.proc.kill();
    fs.rmSync(work, { recursive: true, force: true });
  }
}
main().catch((e) => { console.error(e); process.exit(1); });
