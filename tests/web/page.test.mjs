// The browser build in headless Chromium (software WebGL2): the page starts
// and draws, a scripted mission runs across animation frames, touches reach
// the on-screen controls, the HUD fits phone and tablet shapes, and the
// profile outlives a reload. Needs `make web` (build/web) first.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

import { serve } from "../../scripts/serve-web.mjs";
import { chromiumPath, launch, openPage } from "./browser.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "../..");
const site = process.env.MF_WEB_DIR ?? join(root, "build/web");
// Start-up compiles 4 MB of WebAssembly and draws on the CPU: generous, for a loaded 2-core machine.
const START_MS = 120_000;

let server;
let base;
let browser;
let profiles = 0;
const freshProfile = () => `t${process.pid}-${++profiles}`;

before(async () => {
  assert.ok(existsSync(join(site, "marrowfall.wasm")), `no browser build in ${site} (make web)`);
  ({ server, url: base } = await serve(site));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

function pageUrl(params) {
  return `${base}index.html?${new URLSearchParams(params)}`;
}

// Opens the page with a console script and waits for it to finish; the page
// and the script's output. Pages are small: SwiftShader draws on the CPU.
async function run(params, view = { width: 640, height: 360 }) {
  const page = await openPage(browser, pageUrl(params), view);
  const title = await page.waitFor(
    "document.title === 'done' || document.title.startsWith('failed') ? document.title : ''",
    START_MS,
    `the script ${params.exec}`,
  );
  const out = await page.evaluate("document.getElementById('console-out').textContent");
  return { page, title, out };
}

// The last line of output that parses as a JSON object.
function lastJson(out) {
  const lines = out.split("\n").filter((l) => l.startsWith("{"));
  assert.ok(lines.length > 0, `no JSON line in:\n${out}`);
  return JSON.parse(lines[lines.length - 1]);
}

// Colour statistics of a PNG, decoded by the page itself.
async function pixelStats(page, png) {
  return page.evaluate(`(async () => {
    const img = new Image();
    img.src = "data:image/png;base64,${png.toString("base64")}";
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const counts = new Map();
    let samples = 0;
    for (let y = 0; y < img.height; y += 8)
      for (let x = 0; x < img.width; x += 8) {
        const i = 4 * (y * img.width + x);
        const key = (d[i] >> 3) + "," + (d[i + 1] >> 3) + "," + (d[i + 2] >> 3);
        counts.set(key, (counts.get(key) || 0) + 1);
        ++samples;
      }
    // Colours that cover at least 0.5% of the samples: a flat or blank canvas has one.
    const visible = [...counts.values()].filter((n) => n >= samples * 0.005).length;
    return { colours: counts.size, visible, width: img.width };
  })()`);
}

describe("the browser build", () => {
  test("the menu loads and draws", async () => {
    const { page, title, out } = await run({ profile: freshProfile(), exec: "frames 30" });
    assert.equal(title, "done", out);
    const stats = await pixelStats(page, await page.screenshot());
    assert.equal(stats.width, 640);
    // A blank or single-colour canvas fails; a drawn menu shows a background,
    // a title and a button at least.
    assert.ok(stats.visible >= 3, `the canvas looks blank: ${JSON.stringify(stats)}`);
    await page.close();
  });

  test("a scripted mission runs 300 frames and the player stands somewhere real", async () => {
    const { page, title, out } = await run({ profile: freshProfile(), exec: "mission 1; frames 300; player" });
    assert.equal(title, "done", out);
    const player = lastJson(out);
    assert.equal(player.position.length, 3);
    for (const v of player.position) assert.ok(Number.isFinite(v), `position ${player.position}`);
    assert.equal(player.dead, false);
    // A failing line names itself in the title.
    const bad = await run({ profile: freshProfile(), exec: "frames 1; no_such_command" });
    assert.match(bad.title, /^failed: unknown command 'no_such_command'/);
    await bad.page.close();
    await page.close();
  });

  test("touches on the move stick, jump and fire change the player", async () => {
    // A 19.5:9 phone in landscape: touch events, a coarse pointer, the phone layout.
    const view = { width: 844, height: 390, touch: true };
    const { page, title, out } = await run({ profile: freshProfile(), exec: "mission 1; wait 2.5" }, view);
    assert.equal(title, "done", out);
    const layout = JSON.parse(await page.evaluate("marrowfall.exec('layout')"));
    const ratio = await page.evaluate("document.getElementById('canvas').width / innerWidth");
    const centre = (name) => {
      const c = layout.controls.find((w) => w.name === name);
      assert.ok(c, `no control '${name}' in ${layout.controls.map((w) => w.name)}`);
      return { x: (c.rect[0] + c.rect[2]) / 2 / ratio, y: (c.rect[1] + c.rect[3]) / 2 / ratio,
               radius: (c.rect[2] - c.rect[0]) / 2 / ratio };
    };
    const state = async () => lastJson(await page.evaluate("marrowfall.exec('player')"));
    const weapon = async () => await page.evaluate("marrowfall.exec('weapon')");
    const frames = (n) => page.evaluate(`new Promise(ok => { let k = ${n}; const f = () => --k > 0 ? requestAnimationFrame(f) : ok(); requestAnimationFrame(f); })`);

    // Push the move stick forward with one finger, then press jump with another.
    const start = await state();
    const stick = centre("Joystick Move X");
    // Half way: walking (at the rim the stick sprints).
    const pushed = { id: 1, x: stick.x, y: stick.y - stick.radius / 2 };
    await page.touch("touchStart", [{ id: 1, x: stick.x, y: stick.y }]);
    await page.touch("touchMove", [pushed]);
    await frames(5);
    const jump = centre("Jump");
    await page.touch("touchStart", [pushed, { id: 2, x: jump.x, y: jump.y }]);
    // A loaded machine draws slowly and a jump is short: look at every frame.
    const seen = [];
    for (let i = 0; i < 12 && !seen.some((p) => p.jumping || !p.grounded); ++i) {
      await frames(1);
      seen.push(await state());
    }
    await page.touch("touchEnd", [{ id: 2, x: jump.x, y: jump.y }]);
    await page.touch("touchEnd", [pushed]);
    const last = seen[seen.length - 1];
    const moved = Math.hypot(last.position[0] - start.position[0], last.position[2] - start.position[2]);
    assert.ok(moved > 0.05, `the stick moved the player ${moved} m`);
    assert.ok(seen.some((p) => p.jumping || !p.grounded), `jump did not lift the player: ${JSON.stringify(last)}`);

    // Fire spends a cartridge.
    await frames(60);
    const before = await weapon();
    const fire = centre("Fire");
    await page.touch("touchStart", [{ id: 3, x: fire.x, y: fire.y }]);
    await frames(10);
    await page.touch("touchEnd", [{ id: 3, x: fire.x, y: fire.y }]);
    await frames(5);
    const afterFire = await weapon();
    assert.notEqual(afterFire, before, "the fire button changed nothing");
    await page.close();
  });

  // The phone draws at twice its CSS size: the game must lay out and draw
  // the whole canvas, not the CSS-sized corner of it.
  for (const [shape, width, height, scale] of [["19.5:9", 844, 390, 2], ["4:3", 640, 480, 1]]) {
    test(`the mission HUD and touch layout fit a ${shape} screen`, async () => {
      const { page, title, out } = await run({ profile: freshProfile(), touch: "1", exec: "mission 1; frames 5; layout" },
                                             { width, height, scale });
      assert.equal(title, "done", out);
      const layout = lastJson(out);
      assert.deepEqual(layout.screen, [width * scale, height * scale]);
      assert.ok(layout.controls.length >= 16, `only ${layout.controls.length} controls on screen`);
      assert.deepEqual(layout.problems, []);
      await page.close();
    });
  }

  test("a finished mission's reward survives a reload", async () => {
    const profile = freshProfile();
    // Ten kills finish mission 1; the reward is paid two seconds later.
    const first = await run({ profile, exec: "mission 1; kill 10; wait 3; pref TotalDoller" });
    assert.equal(first.title, "done", first.out);
    const balance = Number(first.out.trim().split("\n").pop());
    assert.ok(balance > 0, `no reward in ${first.out}`);
    // The batch reaches IndexedDB within half a second.
    await new Promise((ok) => setTimeout(ok, 1000));
    await first.page.waitFor("!Module.mfStorage.busy && !Module.mfStorage.again", 10_000, "the flush");
    await first.page.close();
    const second = await run({ profile, exec: "pref TotalDoller" });
    assert.equal(second.title, "done", second.out);
    assert.equal(Number(second.out.trim().split("\n").pop()), balance);
    // Another profile starts from nothing.
    const other = await run({ profile: freshProfile(), exec: "pref TotalDoller" });
    assert.notEqual(Number(other.out.trim().split("\n").pop()), balance);
    await second.page.close();
    await other.page.close();
  });

  test("a headless dump of the page holds the scripted run's output", async () => {
    const args = ["--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  `--user-data-dir=${mkdtempSync(join(tmpdir(), "mf-dump-"))}`, "--virtual-time-budget=60000",
                  "--dump-dom", pageUrl({ profile: "dump", exec: "mission 1; frames 120; player" })];
    if (process.getuid?.() === 0) args.unshift("--no-sandbox");
    const { stdout } = await promisify(execFile)(chromiumPath(), args, { timeout: START_MS, maxBuffer: 1 << 24 });
    const pre = /<pre id="console-out"[^>]*>([\s\S]*?)<\/pre>/.exec(stdout);
    assert.ok(pre, "no console-out in the dump");
    const player = lastJson(pre[1].replaceAll("&quot;", '"'));
    for (const v of player.position) assert.ok(Number.isFinite(v));
  });
});
