// The build service on 127.0.0.1. The client id names the authenticate
// answer, the platform names the submit answer; GET /v1/app/ answers the
// status set by POST /_status. Requests are recorded (GET /_records).
const http = require("http");
let records = [];
let status = { status: "Queueing" };
const s = http.createServer((req, res) => {
  const chunks = [];
  let size = 0;
  req.on("data", (c) => { size += c.length; if (chunks.length < 64) chunks.push(c); });
  req.on("end", () => {
    const body = Buffer.concat(chunks).toString("latin1");
    if (req.url === "/_records") { res.writeHead(200); return res.end(JSON.stringify(records)); }
    if (req.url === "/_reset") { records = []; status = { status: "Queueing" }; res.writeHead(200); return res.end("{}"); }
    if (req.url === "/_status") { status = JSON.parse(body); res.writeHead(200); return res.end("{}"); }
    records.push({ method: req.method, url: req.url, auth: req.headers.authorization || "", type: req.headers["content-type"] || "", body: body.slice(0, 4096), size });
    if (req.url === "/v1/authenticate/") {
      const f = new URLSearchParams(body);
      if (f.get("client_id") === "good") { res.writeHead(200); return res.end(JSON.stringify({ access_token: "api-token" })); }
      res.writeHead(401); return res.end("no");
    }
    if (req.url === "/v1/app/" && req.method === "POST") {
      const m = body.match(/name="platform"\r\n\r\n([^\r]*)/);
      const platform = m ? m[1] : "";
      if (platform === "silent") return;  // never answers
      const code = { Android: 202, created: 201, ok: 200, broken: 500 }[platform] || 400;
      res.writeHead(code); return res.end("answer-" + platform);
    }
    if (req.url === "/v1/app/" && req.method === "GET") {
      if (status === "notjson") { res.writeHead(200); return res.end("<html>"); }
      res.writeHead(200, { "Content-Type": "application/json" }); return res.end(JSON.stringify(status));
    }
    if (req.method === "GET") {
      const name = decodeURIComponent(req.url.split("/").pop());
      if (name === "missing.apk") { res.writeHead(404); return res.end("not found"); }
      const headers = name.startsWith("named") ? { "Content-Disposition": "attachment; filename*=UTF-8''My%20App.apk" } : {};
      res.writeHead(200, headers); return res.end("bytes of " + name);
    }
    res.writeHead(404); res.end();
  });
});
s.listen(0, "127.0.0.1", () => console.log(s.address().port));
