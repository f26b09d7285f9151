// A static file server on 127.0.0.1 for the browser tests: the site's files with the types a
// browser needs (application/wasm compiles while it downloads), nothing cached, and a route
// table for what a test serves beside them (a translation sheet, a stalled answer).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.csv': 'text/csv; charset=utf-8',
  '.png': 'image/png',
};

/// Serves `root` on a free port of 127.0.0.1; `route(path, handler)` answers `path` with
/// handler(req, res) instead of a file.
export async function serve(root) {
  const routes = {};
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const route = routes[path];
    if (route) return route(req, res);
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(root) + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    server,
    url: `http://127.0.0.1:${server.address().port}/`,
    route: (path, handler) => { routes[path] = handler; },
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  };
}

// Run by itself: serves a folder (default build-web/site) until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2] || new URL('../../build-web/site', import.meta.url).pathname;
  const { url } = await serve(root);
  console.log(`serving ${root} at ${url}`);
}
