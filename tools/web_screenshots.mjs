// Screenshots of the browser build from headless Chromium: the menu and a
// mission with the touch layout, at 19.5:9 and 16:9 phone screens drawn at
// twice their CSS size (the page's default pixel-ratio cap).
//   node tools/web_screenshots.mjs [OUT_DIR]      (default docs/; needs make web)
import { join } from "node:path";

import { serve } from "../scripts/serve-web.mjs";
import { launch, openPage } from "../tests/web/browser.mjs";

const out = process.argv[2] ?? "docs";
const shapes = [["19x9", 1170, 540], ["16x9", 960, 540]];
const shots = [["menu", "frames 30"], ["mission", "mission 1; wait 3"]];
const { server, url } = await serve("build/web");
const browser = await launch();
try {
  for (const [shape, width, height] of shapes)
    for (const [name, script] of shots) {
      const params = new URLSearchParams({ profile: `shot-${shape}-${name}`, exec: script });
      const page = await openPage(browser, `${url}index.html?${params}`, { width, height, touch: true, scale: 2 });
      await page.waitFor("document.title === 'done' || document.title.startsWith('failed')", 180_000);
      const file = join(out, `web_${name}_${shape}.png`);
      await page.screenshot(file);
      console.log(`${file}: ${await page.evaluate("document.title")}`);
      await page.close();
    }
} finally {
  await browser.close();
  server.close();
}
