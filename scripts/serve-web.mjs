// Serves the browser build (a folder of static files) over HTTP.
//   node scripts/serve-web.mjs DIR [ADDRESS] [PORT]     (default 127.0.0.1 8000)
// Also imported by the browser tests, which start it on a free port.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
};

// Resolves with { server, url } once listening; port 0 picks a free one.
export function serve(dir, address = "127.0.0.1", port = 0) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    let size = -1;
    if (file === root || file.startsWith(root + sep)) {
      try {
        const st = statSync(file);
        if (st.isFile()) size = st.size;
      } catch {
        size = -1;
      }
    }
    if (size < 0) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    res.writeHead(200, {
      "Content-Type": types[extname(file)] || "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-cache",
    });
    createReadStream(file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, address, () => {
      const { port: bound } = server.address();
      ok({ server, url: `http://${address.includes(":") ? `[${address}]` : address}:${bound}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir = "build/web", address = "127.0.0.1", port = "8000"] = process.argv.slice(2);
  const { url } = await serve(dir, address, Number(port));
  console.log(`serving ${resolve(dir)} at ${url} (Ctrl+C stops)`);
}
