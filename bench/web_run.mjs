// The browser half of bench/web-run: the time to the first menu frame and
// the mission frame time, each measured on a fresh page and profile.
import { serve } from "../scripts/serve-web.mjs";
import { launch, openPage } from "../tests/web/browser.mjs";

const [script, nativeLine] = process.argv.slice(2);
const { server, url } = await serve("build/web");
const browser = await launch();
try {
  const runs = [];
  for (let i = 0; i < 3; ++i) {
    const page = await openPage(browser, `${url}index.html?profile=bench-menu-${i}`);
    const ms = await page.waitFor("performance.getEntriesByName('first-menu-frame')[0]?.startTime", 120_000);
    runs.push(ms);
    await page.close();
  }
  runs.sort((a, b) => a - b);
  console.log(`first menu frame: ${(runs[1] / 1000).toFixed(2)} s after navigation (median of 3: ${runs.map((r) => (r / 1000).toFixed(2)).join(", ")})`);

  const page = await openPage(browser, `${url}index.html?profile=bench-mission&exec=${encodeURIComponent(script)}`,
                              { width: 1280, height: 720 });
  await page.waitFor("document.title === 'done' || document.title.startsWith('failed')", 300_000);
  const out = await page.evaluate("document.getElementById('console-out').textContent");
  const web = JSON.parse(out.split("\n").filter((l) => l.includes('"mean_ms"')).pop());
  const native = JSON.parse(nativeLine);
  const ratio = web.mean_ms / native.mean_ms;
  console.log(`mission frame (simulation, 300 frames): browser ${web.mean_ms.toFixed(3)} ms (slowest ${web.max_ms.toFixed(2)}), ` +
              `native headless ${native.mean_ms.toFixed(3)} ms (slowest ${native.max_ms.toFixed(2)}): ${ratio.toFixed(2)}x (target <= 2x)`);
  await page.close();
} finally {
  await browser.close();
  server.close();
}
