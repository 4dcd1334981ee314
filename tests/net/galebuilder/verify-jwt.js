// Checks an HS256 token with node's crypto: argv token, secret; prints the claims.
const crypto = require("crypto");
const [token, secret] = process.argv.slice(2);
const [h, p, sig] = token.split(".");
const want = crypto.createHmac("sha256", secret).update(h + "." + p).digest("base64url");
if (want !== sig) { console.log("BAD SIGNATURE"); process.exit(1); }
console.log(JSON.stringify({ header: JSON.parse(Buffer.from(h, "base64url")), claims: JSON.parse(Buffer.from(p, "base64url")) }));
