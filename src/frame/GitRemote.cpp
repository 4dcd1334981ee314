/*
 * Finds the origin address in the text of a Git configuration and prepares it for a browser.
 * OriginUrl scans line by line, with one flag telling whether the current section is the wanted
 * one, and uses the small helpers to trim, lower and unquote. RemoteWebAddress rewrites and
 * IsWebAddress judges; neither calls the other, so an SSH remote passes the test only after the
 * rewrite.
 */
#include "frame/GitRemote.h"

#include <cctype>
#include <sstream>

namespace kestrel {

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A value without its trailing comment and surrounding quotes.
std::string Value(std::string v) {
  bool quoted = false;
  std::string out;
  // Quotes are dropped wherever they stand, and a comment sign cuts the value only outside them:
  // "a#b" ; note gives a#b.
  for (char c : v) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (c == '#' || c == ';')) break;
    out += c;
  }
  return Trim(out);
}

}  // namespace

std::optional<std::string> OriginUrl(const std::string& configText) {
  std::istringstream in(configText);
  std::string line;
  bool inOrigin = false;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    if (t[0] == '[') {
      const auto close = t.find(']');
      if (close == std::string::npos) {
        // A header that cannot be the origin section still ends the previous one, so its keys are
        // not taken for origin's.
        inOrigin = false;
        continue;
      }
      // [remote "origin"]: the section name is case-insensitive, the subsection not.
      const std::string inner = t.substr(1, close - 1);
      const auto quote = inner.find('"');
      if (quote == std::string::npos) {
        inOrigin = false;
        continue;
      }
      // For [remote "origin"] the inner text splits at the first quote into "remote", trimmed and
      // lowered, and "origin" once the closing quote is dropped.
      const std::string section = Lower(Trim(inner.substr(0, quote)));
      std::string sub = inner.substr(quote + 1);
      if (!sub.empty() && sub.back() == '"') sub.pop_back();
      inOrigin = section == "remote" && sub == "origin";
      continue;
    }
    if (!inOrigin) continue;
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    // The whole key is compared, so "pushurl" does not match, and the first match ends the scan.
    if (Lower(Trim(t.substr(0, eq))) == "url") return Value(t.substr(eq + 1));
  }
  return std::nullopt;
}

std::string RemoteWebAddress(const std::string& remote) {
  static const std::string ssh = "git@github.com:";
  static const std::string web = "https://github.com/";
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const auto found = remote.find(ssh, at);
    if (found == std::string::npos) break;
    out += remote.substr(at, found - at) + web;
    at = found + ssh.size();
  }
  return out + remote.substr(at);
}

bool IsWebAddress(const std::string& address) {
  const std::string l = Lower(address.substr(0, 8));
  const bool scheme = l.rfind("https://", 0) == 0 || l.rfind("http://", 0) == 0;
  if (!scheme) return false;
  // The cast matters where char is signed: bytes of UTF-8 letters would otherwise be negative and
  // count as control characters.
  for (char c : address)
    if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return false;
  return address.size() > (l.rfind("https://", 0) == 0 ? 8u : 7u);
}

}  // namespace kestrel
