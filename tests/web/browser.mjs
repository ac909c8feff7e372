// Headless Chromium for the browser tests, driven over the DevTools protocol
// on a pipe (no packages needed): pages, script evaluation, screenshots and
// synthetic touches. Chromium is found on PATH or in MF_CHROMIUM.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

// The longest a single DevTools call may take (an evaluate that awaits frames
// on a loaded machine included).
const SEND_MS = 90_000;

export function chromiumPath() {
  if (process.env.MF_CHROMIUM) return process.env.MF_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no chromium on PATH (set MF_CHROMIUM)");
}

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "mf-chromium-"));
  const args = [
    "--headless=new",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--autoplay-policy=no-user-gesture-required",
    `--user-data-dir=${profile}`,
    "--remote-debugging-pipe",
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const child = spawn(chromiumPath(), args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => {
    stderr = (stderr + d).slice(-4000);
  });
  const toChrome = child.stdio[3];
  const fromChrome = child.stdio[4];
  let nextId = 1;
  const waiting = new Map();
  const listeners = new Set();
  let buffer = Buffer.alloc(0);
  fromChrome.on("data", (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (let end = buffer.indexOf(0); end >= 0; end = buffer.indexOf(0)) {
      const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
      buffer = buffer.subarray(end + 1);
      if (message.id && waiting.has(message.id)) {
        const { ok, fail, method } = waiting.get(message.id);
        waiting.delete(message.id);
        if (message.error) fail(new Error(`${method}: ${message.error.message}`));
        else ok(message.result);
      } else {
        for (const l of listeners) l(message);
      }
    }
  });
  const exited = new Promise((ok) => child.once("exit", ok));
  exited.then(() => {
    for (const { fail } of waiting.values()) fail(new Error(`chromium exited: ${stderr}`));
  });
  const browser = {
    // A call the browser never answers (a hung renderer) fails the test
    // instead of stalling the whole run.
    send(method, params = {}, sessionId, timeoutMs = SEND_MS) {
      const id = nextId++;
      const message = { id, method, params };
      if (sessionId) message.sessionId = sessionId;
      return new Promise((ok, fail) => {
        const timer = setTimeout(() => {
          waiting.delete(id);
          fail(new Error(`${method}: no answer from chromium in ${timeoutMs / 1000} s`));
        }, timeoutMs);
        const settle = (fn) => (value) => {
          clearTimeout(timer);
          fn(value);
        };
        waiting.set(id, { ok: settle(ok), fail: settle(fail), method });
        toChrome.write(JSON.stringify(message) + "\0");
      });
    },
    listen(fn) {
      listeners.add(fn);
      return () => listeners.delete(fn);
    },
    async close() {
      try {
        await Promise.race([browser.send("Browser.close"), new Promise((ok) => setTimeout(ok, 3000))]);
      } catch {
        // already gone
      }
      if (child.exitCode === null) child.kill("SIGKILL");
      await exited;
      // Chromium's helpers may still be writing its profile as it exits; a
      // leftover temporary folder is harmless.
      try {
        rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
      } catch {}
    },
  };
  return browser;
}

// A page of `width` x `height` CSS pixels; `touch` makes it a phone (touch
// events, coarse pointer). Console lines collect in page.console.
export async function openPage(browser, url, { width = 1280, height = 720, touch = false, scale = 1 } = {}) {
  const { targetId } = await browser.send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await browser.send("Target.attachToTarget", { targetId, flatten: true });
  const send = (method, params) => browser.send(method, params, sessionId);
  const page = { console: [], errors: [] };
  const stop = browser.listen((m) => {
    if (m.sessionId !== sessionId) return;
    if (m.method === "Runtime.consoleAPICalled")
      page.console.push(m.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
    if (m.method === "Runtime.exceptionThrown") page.errors.push(m.params.exceptionDetails.text);
  });
  await send("Runtime.enable");
  await send("Page.enable");
  // A page in a background tab is hidden: no animation frames, no game.
  await send("Page.bringToFront");
  await send("Emulation.setFocusEmulationEnabled", { enabled: true });
  await send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: scale, mobile: touch });
  if (touch) {
    await send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    await send("Emulation.setEmitTouchEventsForMouse", { enabled: false });
  }
  await send("Page.navigate", { url });

  page.evaluate = async (expression) => {
    const r = await send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  };
  // Polls until `expression` is truthy; its value, or an error naming what was seen.
  page.waitFor = async (expression, timeoutMs, what = expression) => {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const value = await page.evaluate(expression).catch(() => undefined);
      if (value) return value;
      if (Date.now() > until) {
        const title = await page.evaluate("document.title").catch(() => "?");
        const out = await page.evaluate("document.getElementById('console-out')?.textContent ?? ''").catch(() => "");
        throw new Error(`timed out waiting for ${what}; title '${title}'; console:\n${out.slice(-3000)}`);
      }
      await new Promise((ok) => setTimeout(ok, 100));
    }
  };
  page.reload = () => send("Page.reload", { ignoreCache: false });
  page.screenshot = async (file) => {
    const { data } = await send("Page.captureScreenshot", { format: "png" });
    const png = Buffer.from(data, "base64");
    if (file) writeFileSync(file, png);
    return png;
  };
  // touches: [{x, y, id}] in CSS pixels; type touchStart | touchMove | touchEnd.
  page.touch = (type, touches) =>
    send("Input.dispatchTouchEvent", {
      type,
      touchPoints: touches.map((t) => ({ x: t.x, y: t.y, id: t.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  page.close = async () => {
    stop();
    await browser.send("Target.closeTarget", { targetId });
  };
  return page;
}
