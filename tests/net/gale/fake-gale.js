// The hosting service on 127.0.0.1. Accounts and app ids name the answers;
// every request is recorded (GET /_records; POST /_reset clears).
const http = require("http");
const TOKEN = "tok-1";
let records = [];
let next = 1;
const apps = { known: { id: "known", url: "http://127.0.0.1/known/" } };
const json = (res, status, body) => {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify(body));
};
const s = http.createServer((req, res) => {
  if (req.url === "/_records") return json(res, 200, records);
  let size = 0;
  const chunks = [];
  req.on("data", (c) => {
    size += c.length;
    if (chunks.length < 64) chunks.push(c);  // the head only: uploads may be large
  });
  req.on("end", () => {
    if (req.url === "/_reset") {
      records = [];
      return json(res, 200, {});
    }
    const head = Buffer.concat(chunks).toString("latin1").slice(0, 4096);
    const rec = { method: req.method, url: req.url, auth: req.headers.authorization || "",
                  type: req.headers["content-type"] || "", size, head };
    records.push(rec);
    const authed = rec.auth === "Bearer " + TOKEN;
    if (req.method === "POST" && req.url === "/api/auth/login") {
      let b = {};
      try { b = JSON.parse(head); } catch (e) {}
      rec.body = b;
      if (b.grant_type !== "password") return json(res, 400, { type: "BadRequest", message: "grant_type" });
      if (b.username === "good@x" && b.password === "pw") return json(res, 200, { access_token: TOKEN });
      if (b.username === "unconfirmed@x") return json(res, 403, { type: "Forbidden", message: "Account not confirmed" });
      if (b.username === "nonjson@x") { res.writeHead(400); return res.end("<html>oops</html>"); }
      if (b.username === "redirect@x") { res.writeHead(302, { Location: "/elsewhere" }); return res.end(); }
      if (b.username === "plain@x") { res.writeHead(200); return res.end("welcome"); }
      return json(res, 401, { type: "AuthenticationError", message: "Invalid login." });
    }
    if (!authed) return json(res, 401, { type: "AuthenticationError", message: "Invalid login." });
    if (req.method === "POST" && req.url === "/api/app") {
      let b = {};
      try { b = JSON.parse(head); } catch (e) {}
      rec.body = b;
      if (b.suggestion === "Refused") return json(res, 409, { type: "Conflict", message: "no apps for you" });
      const id = "app-" + next++;
      apps[id] = { id, url: "http://127.0.0.1/" + id + "/", suggestion: b.suggestion };
      return json(res, 200, apps[id]);
    }
    let m = req.url.match(/^\/api\/app\/([^/]+)$/);
    if (req.method === "GET" && m) {
      if (m[1] === "forbidden") return json(res, 403, { type: "Forbidden", message: "not yours" });
      const a = apps[m[1]];
      return a ? json(res, 200, a) : json(res, 404, { type: "NotFound", message: "no such app" });
    }
    m = req.url.match(/^\/api\/app\/([^/]+)\/version$/);
    if (req.method === "POST" && m) {
      if (!apps[m[1]]) return json(res, 404, { type: "NotFound", message: "no such app" });
      if (apps[m[1]].suggestion === "FailUpload") return json(res, 500, { type: "ServerError", message: "disk full" });
      return json(res, 200, { ok: true });
    }
    json(res, 404, { type: "NotFound", message: req.url });
  });
});
s.listen(0, "127.0.0.1", () => console.log(s.address().port));
