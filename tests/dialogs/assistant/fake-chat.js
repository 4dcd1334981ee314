// The chat completions service: the first path segment names the behaviour;
// every request is recorded and GET /_records answers them.
const http = require("http");
const records = [];
const json = (res, status, value) => {
  res.writeHead(status, { "Content-Type": "application/json" });
  res.end(JSON.stringify(value));
};
const reply = (res, content) => json(res, 200, { choices: [{ index: 0, message: { role: "assistant", content } }] });
const fail = (res, status, message) => json(res, status, { error: { message, type: "invalid_request_error" } });
const s = http.createServer((req, res) => {
  let body = "";
  req.on("data", (c) => (body += c));
  req.on("end", () => {
    if (req.url === "/_records") return json(res, 200, records);
    const auth = req.headers.authorization || "";
    records.push({ method: req.method, url: req.url, auth, body });
    switch (req.url.split("/")[1]) {
      case "reply": return reply(res, `Answer ${records.length}`);
      case "empty": return reply(res, null);
      case "table": return reply(res, "Here:\n\n| Name | Value |\n|---|---|\n| width | 100 |\n");
      case "script":
        return reply(res, "<script>alert(1)</script> [run](javascript:alert(1)) [docs](https://docs.test/x) ![p](https://img.test/p.png)");
      case "bad": return fail(res, 400, "This model's maximum context length is exceeded.");
      case "auth": return fail(res, 401, `Incorrect API key provided: ${auth.replace(/^Bearer /, "")}.`);
      case "server": return fail(res, 500, "The server had an error while processing your request.");
      case "notjson": res.writeHead(200, { "Content-Type": "text/html" }); return res.end("<html>busy</html>");
      case "hang": return;  // accepts and never answers
      case "huge": return reply(res, "x".repeat(5 << 20));
      case "localimage": return reply(res, "See ![hosts](/etc/hosts) and ![near](icon.png).");
    }
    res.writeHead(404);
    res.end();
  });
});
s.listen(0, "127.0.0.1", () => console.log(s.address().port));
