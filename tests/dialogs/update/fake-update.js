// The update server: the first path segment names the reply; every request
// is recorded and GET /_records answers them.
const http = require("http");
const doc = (version, extra) => JSON.stringify(Object.assign({ version, macos: "https://dl.test/k.dmg", windows: "https://dl.test/k.exe" }, extra || {}));
const replies = {
  newer: [200, doc("9.6.0")],
  same: [200, doc("9.5.3.0")],
  candidate: [200, doc("9.5.4rc1")],
  older: [200, doc("9.5.2")],
  redirectish: [302, doc("9.6.0")],
  bad: [400, doc("9.6.0")],
  missing: [404, "not here"],
  array: [200, JSON.stringify([doc("9.6.0")])],
  nomacos: [200, JSON.stringify({ version: "9.6.0", windows: "https://dl.test/k.exe" })],
  numeric: [200, JSON.stringify({ version: 9.6, macos: "m", windows: "w" })],
  leadingzero: [200, doc("9.06")],
  single: [200, doc("9")],
  date: [200, doc("2026.1")],
  big: [200, doc("9.6.0", { padding: "x".repeat(70 * 1024) })],
  hostile: [200, doc("9.6.0", { windows: 'https://dl.test/a"><script>alert(1)</script>', macos: "javascript:alert(1)" })],
};
const records = [];
const s = http.createServer((req, res) => {
  if (req.url === "/_records") {
    res.writeHead(200, { "Content-Type": "application/json" });
    return res.end(JSON.stringify(records));
  }
  records.push({ method: req.method, url: req.url });
  const name = req.url.split("/")[1];
  if (name === "hang") return;  // accepts and never answers
  const r = replies[name];
  if (!r) { res.writeHead(404); return res.end(); }
  res.writeHead(r[0], { "Content-Type": "application/json" });
  res.end(r[1]);
});
s.listen(0, "127.0.0.1", () => console.log(s.address().port));
