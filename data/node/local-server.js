'use strict';
// The local static server of runs in the desktop browser.
// node local-server.js FOLDER PORT: serves FOLDER on 127.0.0.1:PORT (0: any free
// port). The first line written is the port served on, or "X" when PORT cannot
// be had; nothing else goes to standard output.
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.htm': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png', '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg', '.gif': 'image/gif', '.ico': 'image/x-icon', '.webp': 'image/webp', '.woff': 'font/woff',
  '.woff2': 'font/woff2', '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8', '.xml': 'application/xml',
  '.mp3': 'audio/mpeg', '.mp4': 'video/mp4', '.wasm': 'application/wasm',
};

const [folder, portText] = process.argv.slice(2);
const port = /^\d{1,5}$/.test(portText || '') ? Number(portText) : NaN;
if (!folder || !(port >= 0 && port <= 65535)) {
  console.log('X');
  process.exit(2);
}
const root = fs.realpathSync(path.resolve(folder));

function inside(file) {
  return file === root || file.startsWith(root + path.sep);
}

function fail(res, status) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(`${status} ${http.STATUS_CODES[status]}\n`);
}

// Only loopback names: a page of another site that rebinds its name to
// 127.0.0.1 must not read the served files.
function loopbackHost(host) {
  const h = String(host || '').toLowerCase();
  if (h.startsWith('[::1]')) return h.length === 5 || h[5] === ':';
  const name = h.split(':')[0];
  return name === '127.0.0.1' || name === 'localhost';
}

// The real path of `file` when it is a file inside the folder.
function realFile(file, done) {
  fs.realpath(file, (err, real) => {
    if (err || !inside(real)) return done(null);
    fs.stat(real, (err2, st) => done(err2 || !st.isFile() ? null : { real, st }));
  });
}

// A connection that sends nothing, or sends its headers too slowly, is
// dropped: held connections would otherwise pile up for as long as their
// clients like. The header checks run every second.
const IDLE_MS = 10000;
const HEADERS_MS = 10000;

const server = http.createServer({ connectionsCheckingInterval: 1000 }, (req, res) => {
  if (req.method !== 'GET' && req.method !== 'HEAD') return fail(res, 405);
  if (!loopbackHost(req.headers.host)) return fail(res, 403);
  let raw;
  let name;
  try {
    raw = new URL(req.url, 'http://127.0.0.1').pathname;
    name = decodeURIComponent(raw);
  } catch {
    return fail(res, 400);
  }
  if (name.includes('\0') || name.includes('\\')) return fail(res, 400);
  let file = path.resolve(root, '.' + name);
  if (!inside(file)) return fail(res, 403);
  fs.realpath(file, (err, real) => {
    if (err) return fail(res, 404);
    if (!inside(real)) return fail(res, 403);  // a link out of the folder
    fs.stat(real, (err2, st) => {
      if (err2) return fail(res, 404);
      const send = (found) => {
        if (!found) return fail(res, 404);
        // Every load asks again, and a file a run left as it was answers 304
        // to its tag: a reload fetches only what changed.
        const st = found.st;
        const tag = `W/"${st.ino.toString(16)}-${st.size.toString(16)}-${Math.round(st.mtimeMs * 1000).toString(16)}"`;
        const asked = String(req.headers['if-none-match'] || '').split(',').map((t) => t.trim());
        if (asked.includes(tag)) {
          res.writeHead(304, { ETag: tag, 'Cache-Control': 'no-cache' });
          return res.end();
        }
        res.writeHead(200, {
          'Content-Type': TYPES[path.extname(found.real).toLowerCase()] || 'application/octet-stream',
          'Content-Length': st.size,
          'Cache-Control': 'no-cache',
          ETag: tag,
        });
        if (req.method === 'HEAD') return res.end();
        fs.createReadStream(found.real).on('error', () => res.destroy()).pipe(res);
      };
      if (st.isDirectory()) {
        if (!name.endsWith('/')) {
          // Relative to the request, so it can never name another host.
          const last = raw.split('/').pop();
          res.writeHead(301, { Location: './' + last + '/' });
          return res.end();
        }
        // index.html may itself be a link out of the folder: checked again.
        return realFile(path.join(real, 'index.html'), send);
      }
      if (!st.isFile()) return fail(res, 404);
      send({ real, st });
    });
  });
});

server.headersTimeout = HEADERS_MS;
server.requestTimeout = 2 * HEADERS_MS;
server.keepAliveTimeout = 5000;  // idle between requests
// Silent until its request: a response (a paused video, say) has no limit.
server.on('connection', (socket) => socket.setTimeout(IDLE_MS, () => socket.destroy()));
server.on('request', (req) => req.socket.setTimeout(0));

let listening = false;
server.on('error', (err) => {
  if (!listening) {
    console.log('X');
    process.exit(1);
  }
  console.error(err.message);
});
server.listen(port, '127.0.0.1', () => {
  listening = true;
  console.log(String(server.address().port));
});
process.on('SIGTERM', () => process.exit(0));
