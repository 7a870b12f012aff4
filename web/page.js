// The page that hosts the game. It loads the program (vantorel.js, .wasm, .data),
// keeps the preference store, settings and consent answer in the browser's
// persistent storage, and is the host of the program's commands and calls out.
//
// The page's API (on window):
//   vantorel.command(text)   delivers a host command, exactly as one line of
//                            --commands on the desktop: printable ASCII, at most
//                            256 bytes, no line break; anything else is dropped by
//                            the program with one error line. Commands sent while
//                            the program loads wait for it.
//   vantorel.ready           a Promise, resolved once the first frame is drawn
//   vantorel.readOnly        true when another tab holds the store (this one plays
//                            on without saving)
//   vantorel.save()          copies the store to persistent storage now (a Promise,
//                            resolved once what was committed before the call is
//                            stored); the page itself saves within 2 s of every
//                            change and when it is hidden
//   vantorel.saving          true while a save is in flight
//   vantorel.saves           how many saves to persistent storage have completed
//   vantorel.savedFrom       the page's clock (performance.now()) when the last
//                            completed save took its copy of the store
//   vantorel.pref(key)       the stored integer of a preference key (0 when unset)
//   callNativeFunction(arg)  called with the argument of each call out of the game
//                            (a host may set its own before or after the page loads;
//                            the default logs it and fires a "vantorel-call" event)
//
// The URL may add program arguments: ?args=knife%20--bot (space-separated).
// A host or a test may set window.vantorelBeforeStart to a list of functions
// called with (FS, storeFolder) once the store is read, before the program starts.
(function () {
  "use strict";
  const STORE = "/vantorel";
  const LAST_DATA_FILE = "/assets/fonts/DejaVuSans-Bold.ttf";  // the data package's last file
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("loading-fill");
  const loadingText = document.getElementById("loading-text");
  const notice = document.getElementById("notice");

  const pending = [];
  let started = false;
  let resolveReady;
  const api = {
    readOnly: false,
    get saving() { return saving !== null; },
    saves: 0,
    savedFrom: -1,
    ready: new Promise((r) => { resolveReady = r; }),
    firstFrameMs: null,
    command(text) {
      text = String(text);
      // Past the limit the program drops the line anyway; a bounded copy keeps the
      // hand-over small (it stays over the limit, so the same error line follows).
      if (text.length > 300) text = text.slice(0, 300);
      if (!started) { pending.push(text); return; }
      Module.ccall("vt_host_command", null, ["string"], [text]);
    },
    save() { return syncStore(); },
    pref(key) { return started ? Module.ccall("vt_pref_get", "number", ["string"], [String(key)]) : 0; },
  };
  window.vantorel = api;
  if (typeof window.callNativeFunction !== "function") {
    window.callNativeFunction = function (arg) {
      console.log("callNativeFunction " + arg);
      window.dispatchEvent(new CustomEvent("vantorel-call", { detail: arg }));
    };
  }

  // The program's log lines reach the console in a batch after each frame; the
  // page's own lines follow those already written.
  function flushLog() {
    const q = Module.logQueue;
    if (q) for (const line of q.splice(0)) Module.printErr(line);
  }
  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }
  function progress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
    if (text) loadingText.textContent = text;
  }

  // ---- the store: IDBFS under /vantorel. A change (a commit to the preference
  // store, a settings or consent file replaced) asks for a save; the saves of the
  // changes of the next moment are one, started SAVE_DELAY_MS after the first of
  // them, so every change is stored within 2 s (a save takes milliseconds; one in
  // flight when the next is due is followed by it). Saves run between frames and
  // the browser's storage works on its own: a frame never waits for one.
  const SAVE_DELAY_MS = 500;
  let holder = false;
  let saveTimer = null;
  let saving = null;   // the save in flight (a Promise)
  let next = null;     // the save that follows it, with its Promise
  let writing = false;
  function scheduleSave() {
    if (!holder || saveTimer || next) return;
    saveTimer = setTimeout(() => { saveTimer = null; syncStore(); }, SAVE_DELAY_MS);
  }
  function syncStore() {
    if (!holder) return Promise.resolve();
    if (!Module.calledRun) { scheduleSave(); return Promise.resolve(); }
    if (saving) {
      if (!next) {
        let resolveNext;
        next = { promise: new Promise((r) => { resolveNext = r; }), resolve: null };
        next.resolve = resolveNext;
      }
      return next.promise;
    }
    if (saveTimer) { clearTimeout(saveTimer); saveTimer = null; }
    // The preference store's database, kept in memory by the program, to its file first.
    writing = true;
    let written = 1;
    try { written = Module._vt_store_write(); } finally { writing = false; }
    if (!written) scheduleSave();  // the program said why; tried again shortly
    const from = performance.now();
    saving = new Promise((resolve) => {
      FS.syncfs(false, (err) => {
        if (err) console.log("error Store not saved to the browser's storage: " + err);
        saving = null;
        api.saves++;
        api.savedFrom = from;
        resolve();
        if (next) {
          const n = next;
          next = null;
          syncStore().then(n.resolve);
        }
      });
    });
    return saving;
  }
  // The settings and consent files are replaced whole (a new file renamed over the
  // old): a rename into the store's folder is a change.
  function watchRenames() {
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const r = rename.apply(this, arguments);
      if (!writing && String(to).startsWith(STORE + "/")) scheduleSave();
      return r;
    };
  }

  function takeStoreLock() {
    if (!navigator.locks) return Promise.resolve(true);
    return new Promise((resolve) => {
      navigator.locks.request("vantorel-store", { ifAvailable: true }, (lock) => {
        if (!lock) { resolve(false); return undefined; }
        resolve(true);
        return new Promise(() => {});  // held for the life of the page
      });
    });
  }

  function mountStore() {
    FS.mkdir(STORE);
    FS.mount(IDBFS, {}, STORE);
    addRunDependency("vantorel-store");
    FS.syncfs(true, (err) => {
      if (err) console.log("error Stored progress could not be read from the browser's storage: " + err);
      if (!holder) {
        // Another tab holds the store: read what it saved, write nothing.
        for (const name of FS.readdir(STORE)) {
          if (name !== "." && name !== "..") FS.chmod(STORE + "/" + name, 0o444);
        }
        FS.chmod(STORE, 0o555);
      }
      for (const f of window.vantorelBeforeStart || []) f(FS, STORE);
      removeRunDependency("vantorel-store");
    });
  }

  // ---- pictures: every SVG of the assets decoded by the browser before the start
  const svgImages = new Map();
  let decoding = false;
  function svgFiles(dir, out) {
    for (const name of FS.readdir(dir)) {
      if (name === "." || name === "..") continue;
      const path = dir + "/" + name;
      if (FS.isDir(FS.stat(path).mode)) svgFiles(path, out);
      else if (name.endsWith(".svg")) out.push(path);
    }
    return out;
  }
  function decodePictures() {
    decoding = true;
    const files = svgFiles("/assets", []);
    let done = 0;
    return Promise.all(files.map((path) => {
      const url = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(FS.readFile(path, { encoding: "utf8" }));
      const img = new Image();
      // Loaded is enough: the canvas draws it at the size asked for when the program asks.
      const loaded = new Promise((resolve, reject) => { img.onload = resolve; img.onerror = reject; });
      img.src = url;
      return loaded.then(() => { svgImages.set(path, img); }, () => {
        console.log("error Picture " + path + " could not be read by the browser");
      }).finally(() => {
        progress(0.8 + 0.2 * (++done / files.length), "Preparing pictures");
      });
    }));
  }

  // ---- the program
  const params = new URLSearchParams(location.search);
  const extra = (params.get("args") || "").split(" ").filter((a) => a.length > 0);
  const args = extra.slice();
  args.push("--assets", "/assets", "--prefs", STORE + "/prefs.sqlite", "--settings", STORE + "/settings.json",
            "--window", Math.max(1, innerWidth) + "x" + Math.max(1, innerHeight));

  const Module = {
    canvas,
    arguments: args,
    svgImages,
    preRun: [() => {
      mountStore();
      watchRenames();
      addRunDependency("vantorel-pictures");
    }],
    postRun: [() => {
      started = true;
      for (const text of pending.splice(0)) api.command(text);
      requestAnimationFrame(() => {
        api.firstFrameMs = performance.now();
        loading.classList.add("done");
        canvas.focus();
        resolveReady();
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) progress(0.8 * Number(m[1]) / Math.max(1, Number(m[2])), "Loading " + Math.round(Number(m[2]) / 1024) + " kB");
    },
    monitorRunDependencies: (left) => {
      // The data package is all in the file system once its last file is (the bold font).
      if (!decoding && typeof FS !== "undefined" && FS.analyzePath(LAST_DATA_FILE).exists) {
        decodePictures().then(() => removeRunDependency("vantorel-pictures"));
      }
    },
    onCallOut: (name, arg) => {
      if (name !== "callNativeFunction") {
        console.log("error Call out to an unknown page function " + name + " refused");
        return;
      }
      if (typeof window.callNativeFunction === "function") window.callNativeFunction(arg);
    },
    onStoreChange: scheduleSave,
    onProgramEnd: (code) => {
      syncStore();
      flushLog();
      console.log("info Program ended with status " + code);
    },
    onAbort: (what) => showNotice("The game stopped: " + what),
  };
  window.Module = Module;

  document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") syncStore(); });
  window.addEventListener("pagehide", () => { syncStore(); });

  document.getElementById("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
    canvas.focus();
  });
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  progress(0, "Loading");
  takeStoreLock().then((got) => {
    holder = got;
    api.readOnly = !got;
    if (!got) showNotice("The game is open in another tab: this one plays without saving progress.");
    const s = document.createElement("script");
    s.src = "vantorel.js";
    s.onerror = () => showNotice("The game could not be loaded.");
    document.body.appendChild(s);
  });
})();
